// The keyboards the program ships (generated into the staged asset folder),
// read by the real keyboard: every file they name decodes, every character
// of the lesson alphabet presses its key with the table's shift key and puts
// the table's finger on it, the rows follow the X keyboard data of the US
// layout, the caps lie inside their faces and stand out from them, the hands
// stay inside the window, and each keyboard is drawn at rest and pressed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "render/animated_texture.h"
#include "render/texture.h"
#include "screens/lesson/keyboard/key_rows.h"
#include "screens/lesson/keyboard/key_text.h"
#include "screens/lesson/keyboard/keyboard_base.h"
#include "tests/assets/staged_content.h"
#include "tests/platform/raster_test_util.h"
#include "tests/screens/lesson/keyboard/keyboard_checker.h"
#include "tests/screens/lesson/keyboard/keyboard_test_support.h"
#include "tests/tutor/key_tables_xkb.h"
#include "tests/tutor/tutor_document_fake.h"
#include "tutor/key_tables.h"
#include "ui/font_cache.h"

namespace {

using keyboard_test::Style;

// A picture of the hands and its typing finger's tip.
struct HandPicture {
    int finger = -1;
    float tipX = 0;
    float tipY = 0;
};

struct ModeCase {
    int32_t mode;
    const char* attribute;
    const char* name;
    const char* handsList;  // the fingers of its hand pictures
};

const ModeCase kModes[] = {
    {BKeyboardBase::kModeStandard, "", "standard", "keyboards/standard/hands/fingers.txt"},
    {BKeyboardBase::kModeErgonomic, "ergonomic", "ergonomic", "keyboards/ergonomic/hands/fingers.txt"},
    {BKeyboardBase::kModeNumeric, "numeric", "numeric", "keyboards/numeric/hands/fingers.txt"},
    {BKeyboardBase::kModeUndersea, "undersea", "undersea", "keyboards/standard/hands/fingers.txt"},
    {BKeyboardBase::kModeReport, "reportkey", "report", "keyboards/standard/hands/fingers.txt"},
};

// The table whose fingers a keyboard shows: style 1 for the standard
// keyboard, the other styles' (6 and ^ on the left hand) for the ergonomic
// one, the ten-key pad's, where "/" (the left hand's, which the numeric
// keyboard never shows) is typed by the right middle finger.
int TableFinger(int32_t mode, int code, bool& rightHand)
{
    const CKeyTable& table = mode == BKeyboardBase::kModeNumeric     ? GetTenKeyTable()
                             : mode == BKeyboardBase::kModeErgonomic ? GetOtherStylesKeyTable()
                                                                     : GetStyle1KeyTable();
    if (mode == BKeyboardBase::kModeNumeric && (code == '/' || code == 32 || code == 10)) {
        rightHand = true;
        return code == '/' ? 6 : 8;
    }
    const CKeyEntry& entry = LookupKey(table, code == 10 ? 13 : code);
    rightHand = entry.IsRightHand();
    return entry.StoredFinger();
}

// The characters a lesson of the mode types.
std::string Alphabet(int32_t mode)
{
    std::string text;
    if (mode == BKeyboardBase::kModeNumeric)
        return std::string("0123456789./*-+") + "\n\r ";
    for (int c = 32; c < 127; ++c)
        text += static_cast<char>(c);
    return text + "\b\t\n\r";
}

std::string Describe(char c)
{
    return c > 32 && c < 127 ? std::string("'") + c + "'" : "code " + std::to_string(static_cast<int>(c));
}

// The WCAG contrast of two colours 0xRRGGBB.
double Luminance(uint32_t rgb)
{
    auto channel = [](uint32_t v) {
        const double c = v / 255.0;
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel((rgb >> 16) & 0xFF) + 0.7152 * channel((rgb >> 8) & 0xFF) + 0.0722 * channel(rgb & 0xFF);
}
double Contrast(uint32_t a, uint32_t b)
{
    const double la = Luminance(a);
    const double lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}
// A colour of alpha a over another.
uint32_t Over(uint32_t top, double alpha, uint32_t under)
{
    uint32_t out = 0;
    for (int shift : {0, 8, 16}) {
        const double t = (top >> shift) & 0xFF;
        const double u = (under >> shift) & 0xFF;
        out |= static_cast<uint32_t>(std::lround(t * alpha + u * (1 - alpha))) << shift;
    }
    return out;
}

// A user typing in the ten-key mode or the standard one.
struct ModeUser {
    explicit ModeUser(bool tenKey)
    {
        document.profile.SetMode(tenKey ? 1 : 0);
        document.settings.SetMode(tenKey ? 1 : 0);
    }
    tutor_test::FakeDocument document;
};

// The window a keyboard is drawn in: its mode's size; the report's keeps
// the window's own, as large as the standard keyboard's here.
std::pair<int, int> WindowSize(int32_t mode)
{
    const BKeyboardBase::ModeInfo& info = BKeyboardBase::GetModeInfo(
        mode == BKeyboardBase::kModeReport ? BKeyboardBase::kModeStandard : mode);
    return {info.width, info.height};
}

class ShippedKeyboardsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!FileExists("keyboards/standard/standard.xml"))
            GTEST_SKIP() << "no keyboard staged in " << staged_content::kStaged;
    }

    BKeyboardBase& Make(const ModeCase& mode)
    {
        keyboards.push_back(std::make_unique<BKeyboardBase>());
        // The report's keyboard is drawn in report mode, as the key report has it.
        keyboards.back()->PostInit(
            Style({{"mode", mode.attribute}}, {{"forceGhostHands", true},
                                               {"DefaultPos", true},
                                               {"ReportMode", mode.mode == BKeyboardBase::kModeReport}}));
        return *keyboards.back();
    }

    // The hand pictures of a hands folder by name.
    static std::map<std::string, HandPicture> HandPictures(const std::string& list)
    {
        std::map<std::string, HandPicture> pictures;
        std::istringstream in(file_test::ReadBytes(staged_content::kStaged + "/" + list));
        std::string name;
        HandPicture picture;
        while (in >> name >> picture.finger >> picture.tipX >> picture.tipY)
            pictures[name] = picture;
        return pictures;
    }

    // Keeps every hand picture of the keyboard loaded (the asset cache holds
    // none by itself), so that the poses do not read them again and again.
    void HoldHandPictures(const BKeyboardBase& keyboard)
    {
        for (const auto& [id, pose] : keyboard.GetHandPoses()) {
            held.push_back(TTexture::Get(pose->leftImagePath));
            held.push_back(TTexture::Get(pose->rightImagePath));
        }
        for (const char* shift : {"lleftshift", "rrightshift"})
            held.push_back(TTexture::Get(keyboard.GetHandImageFolder() + shift));
    }

    static std::string PictureOf(const std::shared_ptr<TSprite>& hand) { return keyboard_test::PictureName(hand); }

    static uint32_t PixelAt(const std::shared_ptr<TTexture>& texture, int x, int y)
    {
        uint32_t* pixels = nullptr;
        int pitch = 0;
        if (!texture || !texture->Lock(pixels, pitch))
            return 0;
        const uint32_t pixel = pixels[static_cast<size_t>(y) * static_cast<size_t>(pitch) + static_cast<size_t>(x)];
        texture->Unlock();
        return pixel;
    }

    staged_content::StagedFiles staged;
    text_test::Screen screen{980, 590};
    TAssetManager manager;
    std::vector<std::unique_ptr<BKeyboardBase>> keyboards;
    std::vector<std::shared_ptr<TTexture>> held;
};

TEST_F(ShippedKeyboardsTest, EveryFileTheyNameDecodes)
{
    ASSERT_NE(GetFont(BKeyText::kFont), nullptr) << BKeyText::kFont;
    for (const ModeCase& mode : kModes) {
        SCOPED_TRACE(mode.name);
        BKeyboardBase& keyboard = Make(mode);
        ASSERT_NE(keyboard.GetRoot(), nullptr);
        EXPECT_NE(keyboard.GetRoot()->GetTexture(), nullptr) << keyboard.GetBackgroundImage().CStr();
        EXPECT_GT(keyboard.GetKeys().size(), 15u);
        for (const auto& [code, key] : keyboard.GetKeys()) {
            const std::shared_ptr<TTexture> up = key->upImage->GetTexture();
            ASSERT_NE(up, nullptr) << key->upImageName.CStr();
            EXPECT_NE(key->downImage->GetTexture(), nullptr) << key->downImageName.CStr();
            // Clear outside the face: a picture's corners hit no key.
            const int right = static_cast<int>(up->GetWidth()) - 1;
            const int bottom = static_cast<int>(up->GetHeight()) - 1;
            for (const auto& [x, y] : {std::pair{0, 0}, {right, 0}, {0, bottom}, {right, bottom}})
                EXPECT_EQ(PixelAt(up, x, y) >> 24, 0u) << key->upImageName.CStr() << " at " << x << ", " << y;
        }
        ASSERT_FALSE(keyboard.GetHandPoses().empty());
        for (const auto& [id, pose] : keyboard.GetHandPoses()) {
            for (const TSharedString* picture : {&pose->leftImagePath, &pose->rightImagePath}) {
                held.push_back(TTexture::Get(*picture));
                EXPECT_NE(held.back(), nullptr) << picture->CStr();
            }
        }
        if (mode.mode != BKeyboardBase::kModeNumeric) {
            for (const char* shift : {"lleftshift", "rrightshift"})
                EXPECT_NE(TTexture::Get(keyboard.GetHandImageFolder() + shift), nullptr) << shift;
            EXPECT_NE(keyboard.GetLeftShiftKey(), nullptr);
            EXPECT_NE(keyboard.GetRightShiftKey(), nullptr);
        }
    }
}

// The named pictures of the art manifest: the start button's glow (an
// animation the keyboard panel replays with "DoAnim"), the list icons and
// the results panel's picture.
TEST_F(ShippedKeyboardsTest, NamedPicturesDecode)
{
    const std::shared_ptr<TAnimatedTexture> glow = TAnimatedTexture::Get("buttons/greenbutton", "", "");
    ASSERT_NE(glow, nullptr);
    EXPECT_GE(glow->GetFrameCount(), 8);
    EXPECT_NE(std::string(glow->GetScript().CStr()).find("function DoAnim()"), std::string::npos);
    for (const char* name : {"ui/back_arrow", "ui/folder", "ui/folder2", "ui/disk", "images/lesson/goodjob"}) {
        const std::shared_ptr<TTexture> picture = TTexture::Get(name);
        ASSERT_NE(picture, nullptr) << name;
        EXPECT_GT(picture->GetWidth(), 16u) << name;
    }
}

TEST_F(ShippedKeyboardsTest, EveryCharacterPutsTheTablesFingerOnItsKey)
{
    for (const ModeCase& mode : kModes) {
        SCOPED_TRACE(mode.name);
        const bool tenKey = mode.mode == BKeyboardBase::kModeNumeric;
        ModeUser user(tenKey);
        BKeyboardBase& keyboard = Make(mode);
        HoldHandPictures(keyboard);
        const std::map<std::string, HandPicture> pictures = HandPictures(mode.handsList);
        ASSERT_FALSE(pictures.empty()) << mode.handsList;
        const TDrawParams params = keyboard.GetHandDrawParams();
        const float rootX = params.transform.m[2].x;
        const float rootY = params.transform.m[2].y;
        // The key under a hand's typing fingertip.
        auto keyUnder = [&](const std::shared_ptr<TSprite>& hand) -> std::shared_ptr<BKeyboardKey> {
            const auto picture = pictures.find(PictureOf(hand));
            if (picture == pictures.end() || picture->second.finger < 0)
                return nullptr;
            // Sprites are placed by their centres.
            const auto [x, y] = keyboard_test::Position(*hand);
            const float left = rootX + x - static_cast<float>(hand->GetTexture()->GetWidth()) / 2;
            const float top = rootY + y - static_cast<float>(hand->GetTexture()->GetHeight()) / 2;
            return keyboard.GetKeyAt(left + picture->second.tipX, top + picture->second.tipY);
        };
        for (const char c : Alphabet(mode.mode)) {
            const int code = static_cast<unsigned char>(c);
            ASSERT_TRUE(keyboard.PressChar(c)) << Describe(c) << ": no key or no pose";
            const std::shared_ptr<BKeyboardKey> pressed = keyboard.GetLastKey();
            ASSERT_NE(pressed, nullptr);
            EXPECT_EQ(pressed->current, pressed->downImage) << Describe(c);

            // The shift key the hand table names, with the other hand on it.
            const CKeyEntry& entry = LookupKey(user.document.GetHandTable(), code);
            const bool shift = entry.IsShifted();
            EXPECT_EQ(keyboard.IsLeftShiftDown(), shift && entry.IsRightHand()) << Describe(c);
            EXPECT_EQ(keyboard.IsRightShiftDown(), shift && !entry.IsRightHand()) << Describe(c);

            // The typing hand's finger is the table's, its tip on the key.
            const int unshifted = tenKey ? code : static_cast<unsigned char>(ToUnshiftedChar(c));
            const int lookup = unshifted == 13 ? 10 : unshifted >= 'A' && unshifted <= 'Z' ? unshifted + 32 : unshifted;
            bool rightHand = false;
            const int finger = TableFinger(mode.mode, lookup, rightHand);
            const std::shared_ptr<TSprite>& typing = rightHand ? keyboard.GetRightHand() : keyboard.GetLeftHand();
            const auto picture = pictures.find(PictureOf(typing));
            ASSERT_NE(picture, pictures.end()) << Describe(c) << ": " << PictureOf(typing);
            EXPECT_EQ(picture->second.finger, finger) << Describe(c) << ": " << picture->first;
            const std::shared_ptr<BKeyboardKey> under = keyUnder(typing);
            EXPECT_TRUE(under == pressed || (under != nullptr && under->x == pressed->x && under->y == pressed->y))
                << Describe(c) << ": the fingertip of " << picture->first << " is on "
                << (under ? under->name.CStr() : "no key") << ", not " << pressed->name.CStr();
            if (shift) {
                const std::shared_ptr<TSprite>& holding = rightHand ? keyboard.GetLeftHand() : keyboard.GetRightHand();
                const std::shared_ptr<BKeyboardKey> held = keyUnder(holding);
                EXPECT_EQ(held, rightHand ? keyboard.GetLeftShiftKey() : keyboard.GetRightShiftKey())
                    << Describe(c) << ": " << PictureOf(holding) << " holds " << (held ? held->name.CStr() : "no key");
            }
        }
        keyboard.ReleaseLastKey();
    }
}

TEST_F(ShippedKeyboardsTest, HandsAndKeysStayInsideTheWindow)
{
    for (const ModeCase& mode : kModes) {
        SCOPED_TRACE(mode.name);
        const auto [width, height] = WindowSize(mode.mode);
        BKeyboardBase& keyboard = Make(mode);
        // Sprites are placed by their centres, the hands from the
        // background's.
        const int rootX = keyboard.GetBackgroundX();
        const int rootY = keyboard.GetBackgroundY();
        auto inside = [&](const std::shared_ptr<TTexture>& texture, int x, int y, const std::string& what) {
            ASSERT_NE(texture, nullptr) << what;
            const int w = static_cast<int>(texture->GetWidth());
            const int h = static_cast<int>(texture->GetHeight());
            EXPECT_GE(rootX + x - w / 2, 0) << what;
            EXPECT_GE(rootY + y - h / 2, 0) << what;
            EXPECT_LE(rootX + x + (w + 1) / 2, width) << what;
            EXPECT_LE(rootY + y + (h + 1) / 2, height) << what;
        };
        HoldHandPictures(keyboard);
        inside(keyboard.GetRoot()->GetTexture(), 0, 0, "background");
        for (const auto& [id, pose] : keyboard.GetHandPoses()) {
            if (mode.mode != BKeyboardBase::kModeNumeric)
                inside(TTexture::Get(pose->leftImagePath), pose->leftX, pose->leftY,
                       "left hand of " + std::string(pose->name.CStr()));
            inside(TTexture::Get(pose->rightImagePath), pose->rightX, pose->rightY,
                   "right hand of " + std::string(pose->name.CStr()));
        }
    }
}

// The standard and ergonomic keys of each row of letters, by x, type the
// first two levels of the US layout's keys of that row, in order.
TEST_F(ShippedKeyboardsTest, RowsFollowTheUsLayout)
{
    const std::map<std::string, int> keysyms = key_tables_xkb::Latin1Keysyms();
    const std::vector<key_tables_xkb::XkbKey> xkb = key_tables_xkb::XkbSection("us", "basic");
    ASSERT_EQ(xkb.size(), 47u) << "xkb-data is installed";
    std::map<int, std::vector<std::pair<int, int>>> expected;  // by row
    for (const key_tables_xkb::XkbKey& key : xkb) {
        const int row = key_tables_xkb::RowOf(key.name);
        expected[row].push_back({keysyms.at(key.levels[0]), keysyms.at(key.levels[1])});
    }
    for (const ModeCase& mode : {kModes[0], kModes[1]}) {
        SCOPED_TRACE(mode.name);
        BKeyboardBase& keyboard = Make(mode);
        std::map<int, std::vector<std::pair<float, std::pair<int, int>>>> rows;
        for (const auto& [code, key] : keyboard.GetKeys()) {
            const CKeyEntry& entry = LookupKey(GetStyle1KeyTable(), key->id);
            if (code != key->id || key->id <= 32 || key->id >= 127 || entry.bits == 0)
                continue;
            rows[entry.StoredRow()].push_back({static_cast<float>(key->x), {key->id, key->id2}});
        }
        for (auto& [row, keys] : rows) {
            std::sort(keys.begin(), keys.end());
            std::vector<std::pair<int, int>> found;
            for (const auto& key : keys)
                found.push_back(key.second);
            EXPECT_EQ(found, expected[row]) << "row " << row;
        }
        EXPECT_EQ(rows.size(), 4u);
    }
}

// Every cap, laid out with the caps' font, draws inside the face of its
// key, and stands out from the face: white on the finger colours, black on
// the undersea keyboard's light keys, black on the report's pale keys drawn
// at alpha 0.2 over white.
TEST_F(ShippedKeyboardsTest, CapsLieInsideTheirFacesAndStandOut)
{
    for (const ModeCase& mode : kModes) {
        SCOPED_TRACE(mode.name);
        BKeyboardBase& keyboard = Make(mode);
        const bool report = mode.mode == BKeyboardBase::kModeReport;
        const bool undersea = mode.mode == BKeyboardBase::kModeUndersea;
        // Frames without the hands: once with the caps, once without.
        keyboard.ShowRestHands();
        keyboard.GetLeftHand()->SetVisible(false);
        keyboard.GetRightHand()->SetVisible(false);
        const platform::Surface& withCaps = screen.Frame([&] { keyboard.Draw(); }, 0xFFFF00FFu);
        const platform::Surface capsShown = withCaps;
        for (const auto& [code, key] : keyboard.GetKeys()) {
            for (const auto& cap : key->upTexts)
                cap->SetVisible(false);
        }
        const platform::Surface& bare = screen.Frame([&] { keyboard.Draw(); }, 0xFFFF00FFu);
        const TDrawParams params = keyboard.GetHandDrawParams();
        const int32_t threshold = static_cast<int32_t>(245 * params.alpha);
        int capPixels = 0;
        int outside = 0;
        for (int y = 0; y < bare.Height(); ++y) {
            for (int x = 0; x < bare.Width(); ++x) {
                if (bare.Pixel(x, y) == capsShown.Pixel(x, y))
                    continue;
                ++capPixels;
                const std::shared_ptr<BKeyboardKey> key = keyboard.GetKeyAt(static_cast<float>(x) + 0.5f,
                                                                            static_cast<float>(y) + 0.5f);
                // Well inside the face: nearly opaque where drawn (at the
                // keyboard's alpha).
                if (!key || !key->current->HitTestPixel(x, y, params, 0, threshold))
                    ++outside;
            }
        }
        EXPECT_GT(capPixels, 1000);
        EXPECT_EQ(outside, 0) << "cap pixels off their key's face";

        for (const auto& [code, key] : keyboard.GetKeys()) {
            if (key->upTexts.empty() || code != key->id)
                continue;
            const std::shared_ptr<TTexture> up = key->upImage->GetTexture();
            const std::shared_ptr<TTexture> down = key->downImage->GetTexture();
            const int cx = static_cast<int>(up->GetWidth() / 2);
            const int cy = static_cast<int>(up->GetHeight() / 2);
            const uint32_t upFace = PixelAt(up, cx, cy) & 0xFFFFFF;
            const uint32_t downFace = PixelAt(down, cx, cy) & 0xFFFFFF;
            double upContrast = 0;
            double downContrast = 0;
            // Half-faded black (the undersea keyboard's up caps) reaches
            // 3.98:1 at best, on white.
            double upMinimum = 4.5;
            if (report) {
                const uint32_t faded = Over(upFace, BKeyboardBase::kReportAlpha, 0xFFFFFF);
                upContrast = downContrast = Contrast(0x000000, faded);
            } else if (undersea) {
                upContrast = Contrast(Over(0x000000, 0.5, upFace), upFace);
                upMinimum = 3.9;
                downContrast = Contrast(0x000000, downFace);
            } else {
                upContrast = Contrast(0xFFFFFF, upFace);
                downContrast = Contrast(0xFFFFFF, downFace);
            }
            EXPECT_GE(upContrast, upMinimum) << key->name.CStr();
            EXPECT_GE(downContrast, 4.5) << key->name.CStr();
        }
    }
}

// The keyboards as the window draws them: at rest, and pressing "A", "!" and
// Enter (the ten-key pad "5" and "+").
TEST_F(ShippedKeyboardsTest, KeyboardFrames)
{
    for (const ModeCase& mode : kModes) {
        SCOPED_TRACE(mode.name);
        const bool tenKey = mode.mode == BKeyboardBase::kModeNumeric;
        ModeUser user(tenKey);
        const auto [width, height] = WindowSize(mode.mode);
        BKeyboardBase& keyboard = Make(mode);
        const std::vector<std::pair<std::string, char>> presses =
            tenKey ? std::vector<std::pair<std::string, char>>{{"rest", 0}, {"5", '5'}, {"0", '0'}, {"plus", '+'}}
                   : std::vector<std::pair<std::string, char>>{{"rest", 0}, {"a", 'A'}, {"bang", '!'}, {"enter", '\r'}};
        const uint32_t background = mode.mode == BKeyboardBase::kModeUndersea ? 0xFF0E3B4Cu : 0xFFFFFFFFu;
        for (const auto& [name, c] : presses) {
            if (c != 0) {
                ASSERT_TRUE(keyboard.PressChar(c)) << name;
            }
            const std::string golden = std::string("keyboard_shipped_") + mode.name + "_" + name;
            // The window's own size, from the screen's corner.
            const platform::Surface& whole = screen.Frame([&] { keyboard.Draw(); }, background);
            platform::Surface window(width, height);
            window.CopyRect(whole, platform::Rect{0, 0, width, height}, 0, 0);
            EXPECT_TRUE(raster_test::MatchesGolden(window, golden, "screens")) << golden;
        }
    }
}

}  // namespace
