// The on-screen keyboard at run time, on the fixture layouts: pressing keys
// for characters with their shift keys and hands, releasing them, the poses
// of characters, the key under a point, glows and their silhouettes, and
// replaced caps. The user's typing mode and keyboard style come from a fake
// document where a case sets them.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "render/sprite.h"
#include "render/texture.h"
#include "screens/lesson/keyboard/key_text.h"
#include "screens/lesson/keyboard/keyboard_base.h"
#include "screens/lesson/keyboard/silhouette.h"
#include "tests/framework/file_test_support.h"
#include "tests/screens/lesson/keyboard/keyboard_test_support.h"
#include "tests/tutor/tutor_document_fake.h"
#include "ui/text_layout.h"

namespace {

using keyboard_test::KeyboardRig;
using keyboard_test::PictureName;
using keyboard_test::Position;
using keyboard_test::Style;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// The user a case types as: none, or a typing mode (0 standard, 1 ten-key)
// and a keyboard style.
struct User {
    int typingMode = -1;  // -1: no user
    int style = 1;
};

// A fake document for the user, installed while it lives.
std::unique_ptr<tutor_test::FakeDocument> MakeUser(const User& user)
{
    std::unique_ptr<tutor_test::FakeDocument> document;
    if (user.typingMode >= 0) {
        document = std::make_unique<tutor_test::FakeDocument>();
        document->profile.SetMode(user.typingMode);
        document->profile.SetKeyboardStyle(user.style);
        document->settings.SetMode(user.typingMode);
    }
    return document;
}

// The names of the keys shown down, in code order, each once.
std::vector<std::string> KeysDown(const BKeyboardBase& keyboard)
{
    std::vector<std::string> names;
    std::set<const BKeyboardKey*> seen;
    for (const auto& [code, key] : keyboard.GetKeys()) {
        if (key->current == key->downImage && seen.insert(key.get()).second)
            names.push_back(key->name.CStr());
    }
    return names;
}

// Whether every key of the table shows its current picture under the root,
// and no other picture of it but a shift key's up picture under a down one.
void ExpectTreeHoldsCurrentPictures(const BKeyboardBase& keyboard, const std::string& what)
{
    const TSprite* root = keyboard.GetRoot().get();
    for (const auto& [code, key] : keyboard.GetKeys()) {
        EXPECT_EQ(key->current->GetParent(), root) << what << " " << key->name.CStr();
        const bool shiftHeld = (key->isLeftShift || key->isRightShift) && key->current == key->downImage;
        const std::shared_ptr<TSprite>& other = key->current == key->upImage ? key->downImage : key->upImage;
        EXPECT_EQ(other->GetParent() == root, shiftHeld) << what << " " << key->name.CStr();
    }
}

std::string KeyName(const std::shared_ptr<BKeyboardKey>& key)
{
    return key ? key->name.CStr() : "-";
}

class KeyboardRuntimeTest : public ::testing::Test {
protected:
    // A keyboard of the mode ("" standard, "current" the user's) with hands.
    BKeyboardBase& Make(const char* mode, double scale = 1.0)
    {
        return rig.Make(Style({{"mode", mode}}, {{"forceGhostHands", true}}, {{"scale", scale}}));
    }

    KeyboardRig rig;
};

// --- Pressing keys -------------------------------------------------------------

TEST_F(KeyboardRuntimeTest, PressCharShowsTheKeyItsShiftKeyAndTheHands)
{
    struct Case {
        const char* what;
        std::string typed;  // pressed in order
        User user;
        const char* layout;  // null: the standard fixture without its right shift key
        std::vector<std::string> down;
        bool leftShift;
        bool rightShift;
        const char* lastKey;
        const char* leftHand;
        const char* rightHand;
        bool result;  // of the last press
    };
    const Case cases[] = {
        // A capital's key is its small letter's; typed by the left hand, so
        // the right hand holds its shift key.
        {"A", "A", {}, "", {"right_shift", "a"}, false, true, "a", "ltype", "rrightshift", true},
        {"J", "J", {}, "", {"left_shift", "j"}, true, false, "j", "lleftshift", "rtype", true},
        // Style 1 types "^" with the right hand; style 2 with the left one,
        // whatever the hand table says (the fake's is style 1's).
        {"^ style 1", "^", {0, 1}, "", {"left_shift", "6"}, true, false, "6", "lleftshift", "rtype", true},
        {"^ style 2", "^", {0, 2}, "current", {"right_shift", "6"}, false, true, "6", "ltype", "rrightshift", true},
        // One key at a time.
        {"a then j", "aj", {}, "", {"j"}, false, false, "j", "lrest", "rtype", true},
        // No key: the previous one is released, the hands stay.
        {"a then s", "as", {}, "", {}, false, false, "-", "ltype", "rrest", false},
        {"A then s", "As", {}, "", {}, false, false, "-", "ltype", "rrightshift", false},
        // A carriage return shows Enter's pose (10).
        {"CR", "\r", {}, "", {"enter"}, false, false, "enter", "lrest", "rtype", true},
        // Bytes from 128 are codes of their own: 0x9C is not the left shift
        // key's -100, 132 is the fixture's caps key (no pose for it).
        {"0x9C", "\x9C", {}, "", {}, false, false, "-", "lrest", "rrest", false},
        {"132", "\x84", {}, "", {"caps"}, false, false, "caps", "lrest", "rrest", false},
        // The ten-key pad: no shift key; "*" has its own pose.
        {"ten-key *", "*", {1, 1}, "current", {"star"}, false, false, "star", "-", "rtype", true},
        // Last: a standard layout without the shift key the character asks
        // for.
        {"A without right shift", "A", {}, nullptr, {"a"}, false, false, "a", "ltype", "rrightshift", true},
    };
    for (const Case& c : cases) {
        if (c.layout == nullptr) {
            const std::string fixture = file_test::ReadBytes(keyboard_test::kFixtureFolder + "/standard/standard.xml");
            const size_t from = fixture.find("<key>\n    <name>right_shift</name>");
            ASSERT_NE(from, std::string::npos);
            const size_t to = fixture.find("</key>", from) + 6;
            rig.AddFile("keyboards/standard/standard.xml", fixture.substr(0, from) + fixture.substr(to));
        }
        const auto document = MakeUser(c.user);
        BKeyboardBase& keyboard = rig.Make(
            Style({{"mode", c.layout != nullptr ? c.layout : ""}}, {{"forceGhostHands", true}}));
        bool result = false;
        for (char typed : c.typed)
            result = keyboard.PressChar(typed);
        EXPECT_EQ(KeysDown(keyboard), c.down) << c.what;
        EXPECT_EQ(keyboard.IsLeftShiftDown(), c.leftShift) << c.what;
        EXPECT_EQ(keyboard.IsRightShiftDown(), c.rightShift) << c.what;
        EXPECT_EQ(KeyName(keyboard.GetLastKey()), c.lastKey) << c.what;
        EXPECT_EQ(PictureName(keyboard.GetLeftHand()), c.leftHand) << c.what;
        EXPECT_EQ(PictureName(keyboard.GetRightHand()), c.rightHand) << c.what;
        EXPECT_EQ(result, c.result) << c.what;
        ExpectTreeHoldsCurrentPictures(keyboard, c.what);
    }
}

TEST_F(KeyboardRuntimeTest, ReleasingKeys)
{
    BKeyboardBase& keyboard = Make("");
    const std::shared_ptr<BKeyboardKey> a = keyboard.GetKey('a');

    // Twice in a row: the same key, released again, known still.
    ASSERT_TRUE(keyboard.PressChar('A'));
    for (int i = 0; i < 2; ++i) {
        EXPECT_TRUE(keyboard.ReleaseLastKey()) << i;
        EXPECT_EQ(KeysDown(keyboard), std::vector<std::string>()) << i;
        EXPECT_FALSE(keyboard.IsRightShiftDown()) << i;
        EXPECT_EQ(keyboard.GetLastKey(), a) << i;
        ExpectTreeHoldsCurrentPictures(keyboard, "ReleaseLastKey");
    }
    // The hands keep the pressed pose.
    EXPECT_EQ(PictureName(keyboard.GetRightHand()), "rrightshift");

    // A character's key, with the rest pose; none without a key.
    ASSERT_TRUE(keyboard.PressChar('J'));
    EXPECT_TRUE(keyboard.ReleaseChar('j'));
    EXPECT_EQ(KeysDown(keyboard), std::vector<std::string>());
    EXPECT_FALSE(keyboard.IsLeftShiftDown());
    EXPECT_EQ(PictureName(keyboard.GetLeftHand()), "lrest");
    EXPECT_EQ(PictureName(keyboard.GetRightHand()), "rrest");
    EXPECT_FALSE(keyboard.ReleaseChar('s'));

    // Everything, with the rest pose; the last key stays known.
    ASSERT_TRUE(keyboard.PressChar('!'));
    EXPECT_EQ(KeysDown(keyboard), std::vector<std::string>({"right_shift", "1"}));
    EXPECT_TRUE(keyboard.ReleaseAllKeys());
    EXPECT_EQ(KeysDown(keyboard), std::vector<std::string>());
    EXPECT_FALSE(keyboard.IsRightShiftDown());
    EXPECT_EQ(KeyName(keyboard.GetLastKey()), "1");
    EXPECT_EQ(PictureName(keyboard.GetRightHand()), "rrest");
    ExpectTreeHoldsCurrentPictures(keyboard, "ReleaseAllKeys");

    // Without poses every release still releases; the rest pose is missing.
    BKeyboardBase& bare = rig.Make(Style({}, {{"showHands", false}}));
    ASSERT_TRUE(bare.GetHandPoses().empty());
    EXPECT_FALSE(bare.PressChar('a'));
    EXPECT_EQ(KeysDown(bare), std::vector<std::string>({"a"}));
    EXPECT_FALSE(bare.ReleaseChar('a'));
    EXPECT_EQ(KeysDown(bare), std::vector<std::string>());
    EXPECT_FALSE(bare.ReleaseAllKeys());
}

TEST_F(KeyboardRuntimeTest, PosesOfCharacters)
{
    struct Case {
        const char* what;
        char c;
        User user;
        const char* layout;
        bool result;
        const char* leftHand;
        std::pair<float, float> leftAt;
        const char* rightHand;
        std::pair<float, float> rightAt;
    };
    // Fixture positions, less the layouts' offset (-100, -50).
    const Case cases[] = {
        // "!" shows "1" shifted: the resting right hand holds its shift key
        // at the right shift pose.
        {"!", '!', {}, "", true, "ltype", {-67, -20}, "rrightshift", {76, 40}},
        {"1", '1', {}, "", true, "ltype", {-67, -20}, "rrest", {40, 30}},
        // Outside the ten-key pad "*" is "8", which has no pose here.
        {"* standard", '*', {0, 1}, "", false, "lrest", {-38, 30}, "rrest", {40, 30}},
        // On the ten-key pad the pose of "*" itself; the numeric keyboard
        // never moves a left hand.
        {"* ten-key", '*', {1, 1}, "current", true, "-", {0, 0}, "rtype", {12, -30}},
        {"CR", '\r', {}, "", true, "lrest", {-38, 30}, "rtype", {80, 20}},
        {"no pose", 'x', {}, "", false, "lrest", {-38, 30}, "rrest", {40, 30}},
    };
    for (const Case& c : cases) {
        const auto document = MakeUser(c.user);
        BKeyboardBase& keyboard = Make(c.layout);
        EXPECT_EQ(keyboard.ShowHandsForChar(c.c), c.result) << c.what;
        EXPECT_EQ(PictureName(keyboard.GetLeftHand()), c.leftHand) << c.what;
        EXPECT_EQ(Position(*keyboard.GetLeftHand()), c.leftAt) << c.what;
        EXPECT_EQ(PictureName(keyboard.GetRightHand()), c.rightHand) << c.what;
        EXPECT_EQ(Position(*keyboard.GetRightHand()), c.rightAt) << c.what;
    }
}

// --- The key under a point -----------------------------------------------------

TEST_F(KeyboardRuntimeTest, GetKeyAtFindsTheKeyPictureUnderThePoint)
{
    // Where a key's picture is centred on the screen: its place under the
    // background's, times the keyboard's scale.
    auto centre = [](const BKeyboardBase& keyboard, int32_t code) {
        const auto [rx, ry] = Position(*keyboard.GetRoot());
        const auto [kx, ky] = Position(*keyboard.GetKey(code)->current);
        const float s = static_cast<float>(keyboard.GetScale());
        return std::make_pair((rx + kx) * s, (ry + ky) * s);
    };
    BKeyboardBase& standard = Make("");
    const auto [ax, ay] = centre(standard, 'a');
    struct Case {
        const char* what;
        float x;
        float y;
        const char* key;
    };
    // Keys are 18 x 18 with transparent corner pixels.
    const Case cases[] = {
        {"centre", ax, ay, "a"},
        {"inside the border", ax - 8.5f, ay, "a"},
        {"top-left corner", ax - 9.0f, ay - 9.0f, "-"},
        {"corner, truncated", ax - 8.1f, ay + 8.9f, "-"},
        {"beside", ax - 9.5f, ay, "-"},
        {"not a number", kNaN, ay, "-"},
        {"not a number either", ax, kNaN, "-"},
        {"beyond the integers", 1e20f, -1e20f, "-"},
        {"infinite", std::numeric_limits<float>::infinity(), ay, "-"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(KeyName(standard.GetKeyAt(c.x, c.y)), c.key) << c.what;

    // A key shown down is hit on its down picture.
    ASSERT_TRUE(standard.PressChar('a'));
    EXPECT_EQ(KeyName(standard.GetKeyAt(ax, ay)), "a");

    // Keys on one place: the lowest code wins (Enter under 10, its space
    // twin under 32).
    BKeyboardBase& numeric = Make("numeric");
    const auto [ex, ey] = centre(numeric, 32);
    EXPECT_EQ(centre(numeric, 10), centre(numeric, 32));
    EXPECT_EQ(KeyName(numeric.GetKeyAt(ex, ey)), "enter");

    // Scaled: the key is found at twice its place, not at its place.
    BKeyboardBase& doubled = Make("", 2.0);
    const auto [dx, dy] = centre(doubled, 'a');
    EXPECT_EQ(dx, 2.0f * ax);
    EXPECT_EQ(KeyName(doubled.GetKeyAt(dx, dy)), "a");
    EXPECT_EQ(KeyName(doubled.GetKeyAt(dx + 16.0f, dy)), "a");
    EXPECT_EQ(KeyName(doubled.GetKeyAt(ax, ay)), "-");

    // No layout, no keys.
    BKeyboardBase empty;
    EXPECT_EQ(KeyName(empty.GetKeyAt(ax, ay)), "-");
}

// --- Glows ---------------------------------------------------------------------

// The glows hanging on a picture.
std::vector<std::shared_ptr<TSprite>> Glows(const std::shared_ptr<TSprite>& picture)
{
    std::vector<std::shared_ptr<TSprite>> glows;
    for (const std::shared_ptr<TSprite>& child : picture->GetChildren()) {
        if (!child->IsKindOf(BKeyText::ClassId()))
            glows.push_back(child);
    }
    return glows;
}

TEST_F(KeyboardRuntimeTest, HighlightsGlowOverTheirPictureUntilReplaced)
{
    const TColorF red(1.0f, 0.0f, 0.0f, 0.5f);
    const TColorF green(0.0f, 1.0f, 0.0f, 1.0f);
    BKeyboardBase& keyboard = Make("");
    const std::shared_ptr<BKeyboardKey> a = keyboard.GetKey('a');

    // Twice on one key: one glow, in the second colour, additive.
    EXPECT_TRUE(keyboard.HighlightChar('a', red));
    EXPECT_TRUE(keyboard.HighlightChar('a', green));
    ASSERT_EQ(Glows(a->upImage).size(), 1u);
    EXPECT_EQ(Glows(a->upImage)[0], a->highlight);
    const TDrawParams& params = a->highlight->GetDrawParams();
    EXPECT_EQ(params.tint.g, 1.0f);
    EXPECT_EQ(params.tint.r, 0.0f);
    EXPECT_EQ(params.blendMode, 2);
    EXPECT_EQ(Position(*a->highlight), std::make_pair(0.0f, 0.0f));
    // No case folding: "A" is the same key (its second code), "s" none.
    EXPECT_TRUE(keyboard.HighlightChar('A', red));
    EXPECT_EQ(Glows(a->upImage).size(), 1u);
    EXPECT_FALSE(keyboard.HighlightChar('s', red));

    // Highlighted, pressed, highlighted again: the old glow leaves the up
    // picture it hung on, the new one hangs on the down picture.
    ASSERT_TRUE(keyboard.PressChar('a'));
    EXPECT_EQ(Glows(a->upImage).size(), 1u);
    EXPECT_TRUE(Glows(a->downImage).empty());
    EXPECT_TRUE(keyboard.HighlightChar('a', green));
    EXPECT_TRUE(Glows(a->upImage).empty());
    ASSERT_EQ(Glows(a->downImage).size(), 1u);
    // Released, the key shows its up picture without a glow.
    EXPECT_TRUE(keyboard.ReleaseLastKey());
    EXPECT_TRUE(Glows(a->upImage).empty());

    // Cleared after a press: gone from the picture that held it.
    const std::shared_ptr<BKeyboardKey> j = keyboard.GetKey('j');
    EXPECT_TRUE(keyboard.HighlightChar('j', red));
    ASSERT_TRUE(keyboard.PressChar('j'));
    j->ClearHighlight();
    EXPECT_EQ(j->highlight, nullptr);
    EXPECT_TRUE(Glows(j->upImage).empty());
    EXPECT_TRUE(Glows(j->downImage).empty());
    j->ClearHighlight();

    // Keys of one picture share one silhouette; each glow its own tint.
    EXPECT_TRUE(keyboard.HighlightChar('q', red));
    EXPECT_TRUE(keyboard.HighlightChar('z', green));
    const std::shared_ptr<BKeyboardKey> q = keyboard.GetKey('q');
    const std::shared_ptr<BKeyboardKey> z = keyboard.GetKey('z');
    EXPECT_EQ(q->highlight->GetTexture(), z->highlight->GetTexture());
    EXPECT_NE(q->highlight->GetTexture(), q->upImage->GetTexture());
    EXPECT_EQ(q->highlight->GetDrawParams().tint.r, 1.0f);
    EXPECT_EQ(z->highlight->GetDrawParams().tint.r, 0.0f);
}

TEST_F(KeyboardRuntimeTest, KeysWithoutAnUpPictureGetNoGlow)
{
    rig.AddFile("keyboards/standard/standard.xml",
                "<keyboard><background><directory>keyboards/fixture/</directory></background>"
                "<key><name>lost</name><up>missing</up><down>keydown</down><id>97</id><x>0</x><y>0</y></key>"
                "<key><name>bare</name><id>98</id><x>0</x><y>0</y></key></keyboard>");
    BKeyboardBase& keyboard = Make("");
    for (char c : {'a', 'b'}) {
        EXPECT_TRUE(keyboard.HighlightChar(c, TColorF(1.0f, 1.0f, 1.0f, 1.0f))) << c;
        const std::shared_ptr<BKeyboardKey> key = keyboard.GetKey(c);
        EXPECT_EQ(key->highlight, nullptr) << c;
        EXPECT_TRUE(key->upImage->GetChildren().empty()) << c;
    }
    EXPECT_EQ(MakeWhiteSilhouette(nullptr), nullptr);
    EXPECT_EQ(GetWhiteSilhouette(nullptr), nullptr);
}

TEST_F(KeyboardRuntimeTest, SilhouettesAreWhiteWithThePicturesAlpha)
{
    struct Case {
        uint32_t width;
        uint32_t height;
    };
    // Pictures smaller than their padded surfaces, and one that fills it.
    for (const Case& c : {Case{3, 5}, Case{64, 64}, Case{37, 2}}) {
        const std::string what = std::to_string(c.width) + " x " + std::to_string(c.height);
        std::vector<uint32_t> pixels(static_cast<size_t>(c.width) * c.height);
        for (size_t i = 0; i < pixels.size(); ++i)
            pixels[i] = (static_cast<uint32_t>((i * 37) % 256) << 24) | static_cast<uint32_t>(i * 7919 % 0xFFFFFF);
        const std::string name = "picture" + std::to_string(c.width) + "x" + std::to_string(c.height) + ".png";
        rig.AddFile(name, image_test::WriteRgbaPng(c.width, c.height, pixels));
        const std::shared_ptr<TTexture> picture = TTexture::Get(name.c_str());
        ASSERT_NE(picture, nullptr) << what;
        const std::shared_ptr<TTexture> silhouette = MakeWhiteSilhouette(picture);
        ASSERT_NE(silhouette, nullptr) << what;
        EXPECT_EQ(silhouette->GetWidth(), c.width) << what;
        EXPECT_EQ(silhouette->GetHeight(), c.height) << what;
        EXPECT_TRUE(silhouette->HasAlpha()) << what;
        uint32_t* out = nullptr;
        int pitch = 0;
        ASSERT_TRUE(silhouette->Lock(out, pitch)) << what;
        int wrong = 0;
        for (uint32_t y = 0; y < c.height; ++y) {
            for (uint32_t x = 0; x < c.width; ++x) {
                const uint32_t expected = (pixels[y * c.width + x] & 0xFF000000u) | 0x00FFFFFFu;
                wrong += out[static_cast<size_t>(y) * static_cast<size_t>(pitch) + x] != expected;
            }
        }
        silhouette->Unlock();
        EXPECT_EQ(wrong, 0) << what;
        // Made once while held.
        EXPECT_EQ(GetWhiteSilhouette(picture), GetWhiteSilhouette(picture)) << what;
    }
}

// --- Caps ----------------------------------------------------------------------

TEST_F(KeyboardRuntimeTest, SetKeyCapReplacesTheUpCaps)
{
    const TColorF red(1.0f, 0.0f, 0.0f, 1.0f);
    rig.AddFile("keyboards/standard/standard.xml",
                "<keyboard><background><directory>keyboards/fixture/</directory></background>"
                "<key><name>a</name><up>key</up><down>keydown</down><id>97</id><id2>65</id2><x>0</x><y>0</y>"
                "<text><x>9</x><y>9</y><t>A</t><rotate>90</rotate><fontsize>10</fontsize></text>"
                "<offset>1</offset></key>"
                "<key><name>1</name><up>key</up><down>keydown</down><id>49</id><id2>33</id2><x>0</x><y>0</y>"
                "<text><x>9</x><y>5</y><t>!</t></text><text><x>9</x><y>13</y><t>1</t></text></key>"
                "<key><name>bar</name><up>key</up><down>keydown</down><id>92</id><id2>124</id2><x>0</x><y>0</y>"
                "<text><t>|</t></text><text><t>\\</t></text></key>"
                "<key><name>blank</name><up>key</up><down>keydown</down><id>59</id><x>0</x><y>0</y>"
                "<text><t></t></text></key>"
                "<key><name>space</name><up>space</up><down>spacedown</down><id>32</id><x>0</x><y>0</y></key>"
                "</keyboard>");
    struct Case {
        char c;
        bool shifted;
        bool result;
        const char* text;
        int32_t y;  // of the template used
    };
    const Case cases[] = {
        {'a', false, true, "a", 9}, {'a', true, true, "A", 9},  {'A', false, true, "a", 9}, {'1', true, true, "!", 13},
        {'1', false, true, "1", 5}, {'!', true, true, "!", 13}, {'\\', false, true, "", 0}, {'|', true, true, "", 0},
        {';', false, true, "", 0},  {' ', false, false, "", 0}, {'x', false, false, "", 0},
    };
    for (const Case& c : cases) {
        BKeyboardBase& keyboard = Make("");
        const std::string what = std::string(1, c.c) + (c.shifted ? " shifted" : "");
        const std::shared_ptr<BKeyboardKey> key = keyboard.GetKey(static_cast<unsigned char>(c.c));
        std::vector<BKeyText*> downBefore;
        std::vector<std::shared_ptr<BKeyText>> upBefore;
        if (key) {
            for (const auto& cap : key->downTexts)
                downBefore.push_back(cap.get());
            upBefore = key->upTexts;
        }
        EXPECT_EQ(keyboard.SetKeyCap(c.c, c.shifted, red), c.result) << what;
        if (!key)
            continue;
        if (!c.result) {
            EXPECT_EQ(key->upTexts, upBefore) << what;
            continue;
        }
        ASSERT_EQ(key->upTexts.size(), 1u) << what;
        const BKeyText& cap = *key->upTexts[0];
        EXPECT_EQ(cap.GetText(), c.text) << what;
        EXPECT_EQ(cap.GetY(), c.y) << what;
        EXPECT_EQ(cap.GetWidth(), 18) << what;
        EXPECT_EQ(cap.GetLayout()->GetColor().r, 1.0f) << what;
        EXPECT_EQ(cap.GetLayout()->GetColor().g, 0.0f) << what;
        EXPECT_FLOAT_EQ(cap.GetDrawParams().alpha, 1.0f) << what;
        // The cap alone on the up picture; the down caps as they were.
        ASSERT_EQ(key->upImage->GetChildren().size(), 1u) << what;
        EXPECT_EQ(key->upImage->GetChildren()[0].get(), &cap) << what;
        std::vector<BKeyText*> downAfter;
        for (const auto& down : key->downTexts)
            downAfter.push_back(down.get());
        EXPECT_EQ(downAfter, downBefore) << what;
        EXPECT_EQ(key->downImage->GetChildren().size(), downBefore.size()) << what;
    }

    // Place, size, font size and rotation come from the template.
    BKeyboardBase& keyboard = Make("");
    ASSERT_TRUE(keyboard.HighlightChar('a', red));
    ASSERT_TRUE(keyboard.SetKeyCap('a', true, red));
    const BKeyText& cap = *keyboard.GetKey('a')->upTexts[0];
    EXPECT_EQ(cap.GetX(), 9);
    EXPECT_EQ(cap.GetFontSize(), 10);
    EXPECT_EQ(cap.GetRotation(), 90);
    EXPECT_NEAR(cap.GetLayout()->GetRotationSin(), 1.0f, 1e-6f);
    // The up picture's children went with the caps, the glow among them.
    EXPECT_TRUE(Glows(keyboard.GetKey('a')->upImage).empty());
}

TEST_F(KeyboardRuntimeTest, SetKeyCapOnTheKeypadKeepsTheKeysOwnCharacters)
{
    // "*" and "+" are keys of their own there, not the shifted "8" and "=".
    BKeyboardBase& keyboard = Make("numeric");
    for (const char c : {'*', '+', '8', '/', '.'}) {
        ASSERT_TRUE(keyboard.SetKeyCap(c, false, TColorF(1.0f, 1.0f, 1.0f, 1.0f))) << c;
        EXPECT_EQ(keyboard.GetKey(static_cast<unsigned char>(c))->upTexts[0]->GetText(), std::string(1, c).c_str());
    }
}

TEST_F(KeyboardRuntimeTest, SetKeyCapInReportModeIsOpaqueBlack)
{
    BKeyboardBase& keyboard = rig.Make(Style({{"mode", "reportkey"}}, {{"ReportMode", true}}, {{"scale", 2.0}}));
    ASSERT_TRUE(keyboard.SetKeyCap('q', false, TColorF(1.0f, 1.0f, 1.0f, 1.0f)));
    const BKeyText& cap = *keyboard.GetKey('q')->upTexts[0];
    EXPECT_EQ(cap.GetText(), "q");
    const TColorF colour = cap.GetLayout()->GetColor();
    EXPECT_EQ(colour.r, 0.0f);
    EXPECT_EQ(colour.g, 0.0f);
    EXPECT_EQ(colour.b, 0.0f);
    EXPECT_EQ(colour.a, 1.0f);
    EXPECT_FLOAT_EQ(cap.GetDrawParams().alpha, 5.0f);
    // The font size is scaled with the keyboard.
    EXPECT_EQ(cap.GetLayout()->GetFontSize(), 20);
}

}  // namespace
