// The on-screen keyboard's construction: the creator and kind test, the
// choice of mode and files, the window attributes, the layout and hands
// files read into the sprite tree (the fixtures of tests/data/keyboards and
// small layouts written here), bad files, a packed copy, and keyboards made
// by a script.
#include "screens/lesson/keyboard/keyboard_base.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cmath>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "render/animated_sprite.h"
#include "render/animated_texture.h"
#include "render/sprite.h"
#include "screens/app/screen_hooks.h"
#include "screens/lesson/keyboard/key_text.h"
#include "tests/screens/lesson/keyboard/keyboard_test_support.h"
#include "tests/tutor/tutor_document_fake.h"
#include "tests/ui/widget_test_support.h"
#include "ui/image.h"
#include "ui/text_layout.h"

namespace {

using keyboard_test::KeyboardRig;
using keyboard_test::PictureName;
using keyboard_test::Position;
using keyboard_test::Style;

// Path that rig.Make reads for the standard mode. Adding a file under it, as the scale test does,
// makes Make build from that layout instead of the fixture's.
const char kStandardLayout[] = "keyboards/standard/standard.xml";
const char kStandardHands[] = "keyboards/standard/hands.xml";

// A layout file of a background as the fixtures have it and these keys.
std::string Layout(const std::string& keys)
{
    // The background's regx and regy, -100 and -50, are added to every key and pose position. A
    // key at (20, 30) therefore sits at (-80, -20), the value the tests expect. The directory
    // element gives the folder where the "key" and "keydown" pictures are looked up.
    return "<keyboard><background><image>bg_standard</image><x>110</x><y>60</y><regx>-100</regx>"
           "<regy>-50</regy><directory>keyboards/fixture/</directory></background>" +
           keys + "</keyboard>";
}

// A key element of the fixtures' key pictures.
std::string Key(const std::string& name, const std::string& id, const std::string& more = "")
{
    // Every key uses the fixture pictures "key" for up and "keydown" for down. Both resolve only
    // once a background has given the folder.
    std::string key = "<key><name>" + name + "</name><up>key</up><down>keydown</down>";
    // An empty id leaves the id element out. The codes test shows such a key lands at code -1, and
    // a later one replaces an earlier one there.
    if (!id.empty())
        key += "<id>" + id + "</id>";
    // Extra elements (caps, offset, graphic) follow the position, so each key always has x 20 and
    // y 30 before them.
    return key + "<x>20</x><y>30</y>" + more + "</key>";
}

// The name of the key whose current picture the sprite is; "?" for none.
std::string KeyOf(const BKeyboardBase& keyboard, const TSprite* sprite)
{
    // Linear scan over the key table. It matches the sprite pointer against each key's current
    // picture, up or down.
    for (const auto& [code, key] : keyboard.GetKeys()) {
        if (key->current.get() == sprite)
            return key->name.CStr();
    }
    // Reached for a drawn child that is no key's current picture.
    return "?";
}

// The names of the keys drawn, in drawing order.
std::vector<std::string> DrawnKeys(const BKeyboardBase& keyboard)
{
    std::vector<std::string> names;
    // Children of the root sprite in their stored order, which is the order they are drawn.
    for (const std::shared_ptr<TSprite>& child : keyboard.GetRoot()->GetChildren())
        names.push_back(KeyOf(keyboard, child.get()));
    return names;
}

// The keys by code, as names.
std::map<int32_t, std::string> KeyTable(const BKeyboardBase& keyboard)
{
    // Ordered by code. A key listed under both its id and its id2 appears twice.
    std::map<int32_t, std::string> table;
    for (const auto& [code, key] : keyboard.GetKeys())
        table[code] = key->name.CStr();
    return table;
}

// Compares each channel with gtest's float tolerance, labelling failures with the case text.
void ExpectColour(const TColorF& actual, const TColorF& expected, const std::string& what)
{
    EXPECT_FLOAT_EQ(actual.r, expected.r) << what;
    EXPECT_FLOAT_EQ(actual.g, expected.g) << what;
    EXPECT_FLOAT_EQ(actual.b, expected.b) << what;
    EXPECT_FLOAT_EQ(actual.a, expected.a) << what;
}

// Each test gets a fresh rig. Keyboards it makes stay in rig.keyboards, so references returned by
// Make and Load remain valid for the whole test.
class KeyboardTest : public ::testing::Test {
protected:
    KeyboardRig rig;
};

TEST_F(KeyboardTest, CreatorKindAndAnEmptyKeyboard)
{
    // Built through the creator only, with no attributes and no files read.
    std::unique_ptr<TWindow> window = BKeyboardBase::Create();
    ASSERT_NE(window, nullptr);
    // The class id is the address of the creator itself, cast to the id type.
    EXPECT_EQ(BKeyboardBase::GetClassId(), reinterpret_cast<TClassId>(&BKeyboardBase::Create));
    EXPECT_STREQ(window->GetClassName(), "BKeyboardBase");
    EXPECT_TRUE(window->IsKindOf(BKeyboardBase::GetClassId()));
    EXPECT_TRUE(window->IsKindOf(TWindow::GetClassId()));
    EXPECT_FALSE(window->IsKindOf(TImage::GetClassId()));
    // The IsKindOf check above backs this downcast to the keyboard type.
    const auto& keyboard = static_cast<const BKeyboardBase&>(*window);
    // Without a layout: standard mode, scale 1, full alpha, blend mode -1, no keys, no poses, no
    // root and no hands.
    EXPECT_EQ(keyboard.GetMode(), BKeyboardBase::kModeStandard);
    EXPECT_EQ(keyboard.GetScale(), 1.0);
    EXPECT_EQ(keyboard.GetTextAlphaFactor(), 1.0f);
    EXPECT_EQ(keyboard.GetDrawParams().alpha, 1.0f);
    EXPECT_EQ(keyboard.GetDrawParams().blendMode, -1);
    EXPECT_TRUE(keyboard.GetKeys().empty());
    EXPECT_TRUE(keyboard.GetHandPoses().empty());
    EXPECT_EQ(keyboard.GetRoot(), nullptr);
    EXPECT_FALSE(keyboard.IsShowingHands());
}

TEST_F(KeyboardTest, ModeChoosesTheLayoutAndHandsFiles)
{
    // Marks a case with no fake document, so no user profile is in effect.
    constexpr int kNoUser = -1;
    struct Case {
        const char* mode;  // null: no attribute
        int typingMode;    // kNoUser: no document
        int style;
        int32_t expected;
    };
    // The mode attribute maps "" or no attribute to 0, and ergonomic, numeric, undersea and
    // reportkey to 1 to 4. Only "current" consults the profile. With typing mode 1 it gives
    // numeric (2) for styles 1 and 2. With typing mode 0, style 2 gives ergonomic, style 3
    // numeric, and styles 0, 1 and 4 standard. With no document it gives standard.
    const Case cases[] = {
        {nullptr, kNoUser, 0, 0},
        {"", kNoUser, 0, 0},
        {"ergonomic", kNoUser, 0, 1},
        {"numeric", kNoUser, 0, 2},
        {"undersea", kNoUser, 0, 3},
        {"reportkey", kNoUser, 0, 4},
        // Values compare exactly.
        {"Numeric", kNoUser, 0, 0},
        {"ERGONOMIC", kNoUser, 0, 0},
        {"numeric ", kNoUser, 0, 0},
        {"report", kNoUser, 0, 0},
        {"Current", 1, 1, 0},
        // The user's keyboard.
        {"current", kNoUser, 0, 0},
        {"current", 0, 1, 0},
        {"current", 0, 0, 0},
        {"current", 0, 2, 1},
        {"current", 0, 3, 2},
        {"current", 0, 4, 0},
        {"current", 1, 1, 2},
        {"current", 1, 2, 2},
        // Other modes ignore the user.
        {"undersea", 1, 2, 3},
    };
    // Per mode: the background of its layout, the number of poses of its
    // hands file and the left picture of the pose of "6".
    struct Files {
        const char* background;
        size_t poses;
        const char* sixLeft;
    };
    // Indexed by the expected mode number, so the rows must stay in the order standard, ergonomic,
    // numeric, undersea, report.
    const Files files[] = {{"bg_standard", 13, "lrest"},
                           {"bg_ergonomic", 13, "ltype"},
                           {"bg_numeric", 18, "lrest"},
                           {"bg_undersea", 13, "lrest"},
                           {"bg_report", 13, "lrest"}};
    // The optional document lives for one iteration only. Each keyboard made inside it sees only
    // that case's profile, and the next case starts without it.
    for (const Case& c : cases) {
        std::optional<tutor_test::FakeDocument> document;
        if (c.typingMode != kNoUser) {
            document.emplace();
            document->profile.SetMode(c.typingMode);
            document->profile.SetKeyboardStyle(c.style);
        }
        // Forcing the hands makes every case load its hands file, so the pose counts can be
        // checked whatever the guide setting.
        MapStyle style = Style({}, {{"forceGhostHands", true}});
        if (c.mode != nullptr)
            style.strings["mode"] = c.mode;
        const BKeyboardBase& keyboard = rig.Make(style);
        // Label such as "current 1/2" that ties a failure to its case.
        const std::string what = std::string(c.mode ? c.mode : "(none)") + " " + std::to_string(c.typingMode) + "/" +
                                 std::to_string(c.style);
        // Asserted first, because the mode indexes files below.
        ASSERT_EQ(keyboard.GetMode(), c.expected) << what;
        const Files& f = files[c.expected];
        EXPECT_EQ(keyboard.GetBackgroundImage(), f.background) << what;
        EXPECT_EQ(PictureName(keyboard.GetRoot()), f.background) << what;
        EXPECT_EQ(keyboard.GetHandPoses().size(), f.poses) << what;
        // Every fixture hands file has a pose for "6". Its left picture tells the files apart, for
        // example "ltype" only in the ergonomic one.
        ASSERT_EQ(keyboard.GetHandPoses().count('6'), 1u) << what;
        EXPECT_EQ(keyboard.GetHandPoses().at('6')->leftImagePath,
                  TSharedString(("keyboards/fixture/hands/" + std::string(f.sixLeft)).c_str()))
            << what;
    }
}

// With DefaultPos each mode replaces the given rectangle with its own. Report mode, and any
// keyboard without DefaultPos, keeps x 5, y 6, w 70, h 80. That gives the rectangle (5, 6, 75,
// 86), since the right is 5 + 70 and the bottom is 6 + 80.
TEST_F(KeyboardTest, DefaultPosPlacesTheWindowByMode)
{
    struct Case {
        const char* mode;
        bool defaultPos;
        TRect rect;
    };
    const Case cases[] = {
        {"", true, {0, 21, 950, 466}},        {"ergonomic", true, {-10, 21, 970, 611}},
        {"numeric", true, {0, 18, 950, 463}}, {"undersea", true, {0, 328, 950, 773}},
        {"reportkey", true, {5, 6, 75, 86}},  {"", false, {5, 6, 75, 86}},
        {"numeric", false, {5, 6, 75, 86}},
    };
    for (const Case& c : cases) {
        // The three maps of Style are string, boolean and number attributes.
        MapStyle style = Style({{"mode", c.mode}}, {{"DefaultPos", c.defaultPos}},
                               {{"x", 5}, {"y", 6}, {"w", 70}, {"h", 80}});
        const BKeyboardBase& keyboard = rig.Make(style);
        EXPECT_EQ(keyboard.GetRect(), c.rect) << c.mode << " " << c.defaultPos;
    }
}

// Report mode makes caps black and the keyboard's alpha 0.2, in any mode. Outside it, undersea has
// half-transparent black up caps and black down caps. Every other mode, reportkey included, has
// white caps at full alpha.
TEST_F(KeyboardTest, CapColoursAndAlphaByModeAndReportMode)
{
    const TColorF white(1.0f, 1.0f, 1.0f, 1.0f);
    const TColorF black(0.0f, 0.0f, 0.0f, 1.0f);
    const TColorF faded(0.0f, 0.0f, 0.0f, 0.5f);
    struct Case {
        const char* mode;
        bool report;
        // The same colour is expected for up caps and for the cap templates.
        TColorF a;  // up caps and templates
        TColorF b;  // down caps
        float alpha;
    };
    const Case cases[] = {
        {"", false, white, white, 1.0f},         {"numeric", false, white, white, 1.0f},
        {"undersea", false, faded, black, 1.0f}, {"undersea", true, black, black, 0.2f},
        {"", true, black, black, 0.2f},          {"reportkey", false, white, white, 1.0f},
        {"reportkey", true, black, black, 0.2f},
    };
    for (const Case& c : cases) {
        const BKeyboardBase& keyboard = rig.Make(Style({{"mode", c.mode}}, {{"ReportMode", c.report}}));
        const std::string what = std::string(c.mode) + (c.report ? " report" : "");
        EXPECT_EQ(keyboard.IsInReportMode(), c.report) << what;
        EXPECT_FLOAT_EQ(keyboard.GetTextAlphaFactor(), c.alpha) << what;
        EXPECT_FLOAT_EQ(keyboard.GetDrawParams().alpha, c.alpha) << what;
        // Every fixture layout of these modes has a key of code '1' with at least one cap.
        ASSERT_EQ(keyboard.GetKeys().count('1'), 1u) << what;
        const BKeyboardKey& key = *keyboard.GetKeys().at('1');
        ASSERT_FALSE(key.upTexts.empty()) << what;
        ExpectColour(key.upTexts[0]->GetLayout()->GetColor(), c.a, what + " up");
        ExpectColour(key.capTemplates[0]->GetLayout()->GetColor(), c.a, what + " template");
        ExpectColour(key.downTexts[0]->GetLayout()->GetColor(), c.b, what + " down");
        // Caps carry the inverse of the keyboard's alpha, unclamped, so that
        // the keyboard's own alpha brings them back to 1.
        EXPECT_FLOAT_EQ(key.upTexts[0]->GetDrawParams().alpha, 1.0f / c.alpha) << what;
        // In report mode a cap's alpha is 1 / 0.2 = 5.
        EXPECT_FLOAT_EQ(key.downTexts[0]->GetDrawParams().alpha, 1.0f / c.alpha) << what;
        // Combining the cap's 5 with the keyboard's 0.2 gives 1. The caps stay fully opaque while
        // the key pictures fade.
        EXPECT_FLOAT_EQ(key.upTexts[0]->GetDrawParams().Combine(keyboard.GetDrawParams()).alpha, 1.0f) << what;
    }
}

TEST_F(KeyboardTest, LayoutStructureAndTheBackgroundBeforeItsKeys)
{
    // Only keys inside a keyboard element are read. The key before the first keyboard element (id
    // 120) and the one under the other element (id 121) must be absent. Both keyboard elements add
    // keys, and an unknown background element is ignored.
    rig.AddFile("keyboards/test/order.xml",
                "<?xml version=\"1.0\"?><key><name>outside</name><id>120</id><x>1</x><y>1</y></key>"
                "<keyboard>" +
                    Key("early", "97") +
                    "<background><image>bg_standard</image><x>110</x><y>60</y><regx>-100</regx><regy>-50</regy>"
                    "<directory>keyboards/fixture/</directory><unknown>7</unknown></background>" +
                    Key("late", "98") +
                    "</keyboard><other><key><name>other</name><id>121</id></key></other>"
                    "<keyboard><background><image>bg_report</image><y>61</y></background>" +
                    Key("second", "99") + "</keyboard>");
    // rig.Load reads only this layout and builds its sprites.
    const BKeyboardBase& keyboard = rig.Load("keyboards/test/order.xml");
    // No entry for 120 or 121.
    EXPECT_EQ(KeyTable(keyboard), (std::map<int32_t, std::string>{{97, "early"}, {98, "late"}, {99, "second"}}));
    const BKeyboardKey& early = *keyboard.GetKeys().at(97);
    const BKeyboardKey& late = *keyboard.GetKeys().at(98);
    // Before the background: no offset and no folder for the pictures.
    EXPECT_EQ(Position(*early.upImage), std::make_pair(20.0f, 30.0f));
    EXPECT_EQ(PictureName(early.upImage), "-");
    // 20 - 100 = -80 and 30 - 50 = -20. Up and down pictures share the position.
    EXPECT_EQ(Position(*late.upImage), std::make_pair(-80.0f, -20.0f));
    EXPECT_EQ(Position(*late.downImage), std::make_pair(-80.0f, -20.0f));
    EXPECT_EQ(PictureName(late.upImage), "key");
    EXPECT_EQ(PictureName(late.downImage), "keydown");
    // Key pictures draw with blend mode 0, unlike the keyboard's default of -1.
    EXPECT_EQ(late.upImage->GetDrawParams().blendMode, 0);
    EXPECT_EQ(late.downImage->GetDrawParams().blendMode, 0);
    // A new key shows its up picture.
    EXPECT_EQ(late.current, late.upImage);
    // Half the diagonal of the 18 x 18 "key" picture: hypot(9, 9).
    EXPECT_FLOAT_EQ(late.radius, std::hypot(9.0f, 9.0f));
    // A later background replaces what it gives and keeps the rest.
    EXPECT_EQ(keyboard.GetBackgroundImage(), "bg_report");
    // The second background gives only an image and y. The x of 110, regx, and folder come from
    // the first.
    EXPECT_EQ(keyboard.GetBackgroundX(), 110);
    EXPECT_EQ(keyboard.GetBackgroundY(), 61);
    EXPECT_EQ(keyboard.GetRegX(), -100);
    EXPECT_EQ(keyboard.GetKeyImageFolder(), "keyboards/fixture/");
    EXPECT_EQ(PictureName(keyboard.GetRoot()), "bg_report");
    // The root sprite is the background picture, placed at the background's x and y.
    EXPECT_EQ(Position(*keyboard.GetRoot()), std::make_pair(110.0f, 61.0f));
}

TEST_F(KeyboardTest, CodesOfTheKeyTable)
{
    // Codes read like integers. Leading spaces and a plus sign are accepted, and trailing letters
    // end the number ("-3x" reads -3, "x9" reads 0). Values beyond 32 bits saturate, and a missing
    // id reads -1. A positive id2 adds a second entry, while 0 and -5 add none. A later key at a
    // code replaces the earlier one, so "A" takes 65 from "a", and "replacing" takes 101 from
    // "replaced".
    rig.AddFile("keyboards/test/codes.xml",
                Layout(Key("a", "97", "<id2>65</id2>") + Key("A", "65") + Key("zero id2", "99", "<id2>0</id2>") +
                       Key("negative id2", "100", "<id2>-5</id2>") + Key("replaced", "101") +
                       Key("replacing", "101", "<id2>102</id2>") + Key("same twice", "103", "<id2>103</id2>") +
                       Key("left_shift", "-100") + Key("right_shift", "-101") + Key("no id", "") +
                       Key("no id again", "") + Key("blank", "  42") + Key("plus", "+5") + Key("letters", "x9") +
                       Key("trailing", "-3x") + Key("huge", "99999999999") + Key("huge negative", "-99999999999")));
    const BKeyboardBase& keyboard = rig.Load("keyboards/test/codes.xml");
    const std::map<int32_t, std::string> expected = {
        {-2147483647 - 1, "huge negative"},
        {-101, "right_shift"},
        {-100, "left_shift"},
        {-3, "trailing"},
        {-1, "no id again"},
        {0, "letters"},
        {5, "plus"},
        {42, "blank"},
        {65, "A"},
        {97, "a"},
        {99, "zero id2"},
        {100, "negative id2"},
        {101, "replacing"},
        {102, "replacing"},
        {103, "same twice"},
        {2147483647, "huge"},
    };
    EXPECT_EQ(KeyTable(keyboard), expected);
    // Keys left out of the table are not drawn; the rest once each, in
    // ascending code order.
    EXPECT_EQ(DrawnKeys(keyboard),
              (std::vector<std::string>{"huge negative", "right_shift", "left_shift", "trailing", "no id again",
                                        "letters", "plus", "blank", "A", "a", "zero id2", "negative id2", "replacing",
                                        "same twice", "huge"}));
    // The layout's left_shift and right_shift keys, at codes -100 and -101, are the ones found as
    // shift keys.
    ASSERT_NE(keyboard.GetLeftShiftKey(), nullptr);
    ASSERT_NE(keyboard.GetRightShiftKey(), nullptr);
    EXPECT_EQ(keyboard.GetLeftShiftKey()->name, "left_shift");
    EXPECT_TRUE(keyboard.GetLeftShiftKey()->isLeftShift);
    EXPECT_EQ(keyboard.GetRightShiftKey()->name, "right_shift");
    EXPECT_TRUE(keyboard.GetRightShiftKey()->isRightShift);
    EXPECT_FALSE(keyboard.GetKeys().at(97)->isLeftShift);
    // id2 is kept as given even though code 65 now belongs to "A". Without an id2 element it reads
    // -1.
    EXPECT_EQ(keyboard.GetKeys().at(97)->id2, 65);
    EXPECT_EQ(keyboard.GetKeys().at(42)->id2, -1);
}

TEST_F(KeyboardTest, OneTwoAndThreeCaps)
{
    // A cap with every field given: position, text, a 90 degree rotation and font size 11.
    const std::string cap = "<text><x>4</x><y>5</y><t>one</t><rotate>90</rotate><fontsize>11</fontsize></text>";
    const std::string second = "<text><y>7</y><t>two</t></text>";
    const std::string third = "<text><t>three</t></text>";
    // The last key has no name, an up picture that is no fixture file, no down picture, and only
    // the third cap.
    rig.AddFile("keyboards/test/caps.xml",
                Layout(Key("none", "1") + Key("one", "2", cap) + Key("two", "3", cap + second) +
                       Key("three", "4", cap + second + third) + "<key><id>5</id><up>missing</up><x>0</x><y>0</y>" +
                       third + "</key>"));
    const BKeyboardBase& keyboard = rig.Load("keyboards/test/caps.xml");
    struct Case {
        int32_t code;
        std::vector<std::string> texts;
    };
    // Keys 2 and 3 keep one and two caps. Key 4, given three, keeps only the first. Key 5's lone
    // record is kept whatever its text.
    const Case cases[] = {{1, {}}, {2, {"one"}}, {3, {"one", "two"}}, {4, {"one"}}, {5, {"three"}}};
    for (const Case& c : cases) {
        const BKeyboardKey& key = *keyboard.GetKeys().at(c.code);
        // Up caps, down caps and cap templates hold the same texts in the same order.
        for (const auto* list : {&key.upTexts, &key.downTexts, &key.capTemplates}) {
            std::vector<std::string> texts;
            for (const auto& text : *list)
                texts.push_back(text->GetText().CStr());
            EXPECT_EQ(texts, c.texts) << c.code;
        }
        // Each up and down cap is a child sprite of its picture, so it moves and draws with it.
        EXPECT_EQ(key.upImage->GetChildren().size(), c.texts.size()) << c.code;
        EXPECT_EQ(key.downImage->GetChildren().size(), c.texts.size()) << c.code;
    }
    // The first record as given; the second with the defaults.
    const BKeyboardKey& two = *keyboard.GetKeys().at(3);
    const BKeyText& first = *two.upTexts[0];
    EXPECT_EQ(first.GetX(), 4);
    EXPECT_EQ(first.GetY(), 5);
    EXPECT_EQ(first.GetRotation(), 90);
    EXPECT_EQ(first.GetFontSize(), 11);
    // The cap's box is the key picture's size, 18 x 18.
    EXPECT_EQ(first.GetWidth(), 18);
    EXPECT_EQ(first.GetHeight(), 18);
    EXPECT_EQ(first.GetLayout()->GetFontSize(), 11);
    EXPECT_EQ(first.GetLayout()->GetFace(), BKeyText::kFont);
    // Layout flags 5 on a cap.
    EXPECT_EQ(first.GetLayout()->GetFlags(), 5);
    // The rotation pivots about x 9, half the 18-wide box. Its sine for 90 degrees is 1.
    EXPECT_EQ(first.GetLayout()->GetRotationOriginX(), 9);
    EXPECT_NEAR(first.GetLayout()->GetRotationSin(), 1.0f, 1e-6f);
    const BKeyText& defaults = *two.upTexts[1];
    // The second record gives only y 7. x and rotation read 0, and the font size reads 13.
    EXPECT_EQ(defaults.GetX(), 0);
    EXPECT_EQ(defaults.GetY(), 7);
    EXPECT_EQ(defaults.GetRotation(), 0);
    EXPECT_EQ(defaults.GetFontSize(), 13);
    // A key without an up picture: a box of 0 x 0 and no radius.
    const BKeyboardKey& bare = *keyboard.GetKeys().at(5);
    EXPECT_EQ(bare.upTexts[0]->GetWidth(), 0);
    EXPECT_EQ(bare.upTexts[0]->GetHeight(), 0);
    // Without an up picture the key has no size, so both the cap box and the radius are zero.
    EXPECT_EQ(bare.radius, 0.0f);
    EXPECT_EQ(PictureName(bare.upImage), "-");
    EXPECT_EQ(PictureName(bare.downImage), "-");
}

TEST_F(KeyboardTest, OffsetMovesTheDownCapsOnly)
{
    // The offset moves down caps to the right: 9 + 2 = 11 for the first key. The second key gives
    // its offset before its cap and still gets 9 - 3 = 6, so element order inside a key does not
    // matter.
    rig.AddFile("keyboards/test/offset.xml",
                Layout(Key("offset", "1", "<text><x>9</x><y>9</y><t>A</t></text><offset>2</offset>") +
                       Key("before", "2", "<offset>-3</offset><text><x>9</x><y>9</y><t>B</t></text>")));
    const BKeyboardBase& keyboard = rig.Load("keyboards/test/offset.xml");
    const BKeyboardKey& key = *keyboard.GetKeys().at(1);
    EXPECT_EQ(key.upTexts[0]->GetX(), 9);
    EXPECT_EQ(key.capTemplates[0]->GetX(), 9);
    EXPECT_EQ(key.downTexts[0]->GetX(), 11);
    EXPECT_EQ(key.downTexts[0]->GetY(), 9);
    EXPECT_EQ(keyboard.GetKeys().at(2)->downTexts[0]->GetX(), 6);
}

TEST_F(KeyboardTest, GraphicKeysLoadedAndMissing)
{
    // Two frames of 20 x 16 side by side.
    std::vector<uint32_t> atlas(40 * 16, 0xFF40A040u);
    // Columns 20 to 39 take the second colour, so each 20 x 16 frame has a single colour.
    for (size_t i = 0; i < atlas.size(); ++i) {
        if (i % 40 >= 20)
            atlas[i] = 0xFFA04040u;
    }
    // The graphic's file attribute "anim/glow" is resolved against the key folder
    // keyboards/fixture/, which places these two files under anim/.
    rig.AddFile("keyboards/fixture/anim/glow.png", image_test::WriteRgbaPng(40, 16, atlas));
    std::vector<sprite_test::AnmFrame> frames(2);
    for (int i = 0; i < 2; ++i) {
        frames[static_cast<size_t>(i)].x = 20 * i;
        frames[static_cast<size_t>(i)].w = 20;
        frames[static_cast<size_t>(i)].h = 16;
    }
    // The animation file names its atlas "glow.png" beside it. Its two frames are x 0 and x 20 of
    // the atlas.
    rig.AddFile("keyboards/fixture/anim/glow.anm", sprite_test::MakeAnm(2, "glow.png", frames));
    const std::string cap = "<text><x>9</x><y>9</y><t>G</t></text>";
    // Key 1 loads the animation with up on frame 1 and down on frame 0. Key 2 names an animation
    // that does not exist, and key 3 names no file. Key 4 gives no frames.
    rig.AddFile("keyboards/test/graphic.xml",
                Layout(Key("loaded", "1", cap + "<graphic file=\"anim/glow\" up=\"1\" down=\"0\"/>") +
                       Key("missing", "2", cap + "<graphic file=\"anim/none\" up=\"1\" down=\"0\"/>") +
                       Key("no file", "3", "<graphic up=\"1\"/>") +
                       Key("default frames", "4", "<graphic file=\"anim/glow\"/>")));
    const BKeyboardBase& keyboard = rig.Load("keyboards/test/graphic.xml");

    const BKeyboardKey& loaded = *keyboard.GetKeys().at(1);
    // A loaded graphic replaces both pictures with animated sprites, at the same layout-offset
    // position as ordinary key pictures.
    ASSERT_TRUE(loaded.upImage->IsKindOf(TAnimatedSprite::ClassId()));
    ASSERT_TRUE(loaded.downImage->IsKindOf(TAnimatedSprite::ClassId()));
    EXPECT_EQ(static_cast<const TAnimatedSprite&>(*loaded.upImage).GetCurrentFrame(), 1);
    EXPECT_EQ(static_cast<const TAnimatedSprite&>(*loaded.downImage).GetCurrentFrame(), 0);
    EXPECT_EQ(Position(*loaded.upImage), std::make_pair(-80.0f, -20.0f));
    EXPECT_EQ(Position(*loaded.downImage), std::make_pair(-80.0f, -20.0f));
    EXPECT_EQ(loaded.upImage->GetDrawParams().blendMode, 0);
    // The cap box and the radius follow the 20 x 16 frame: hypot(10, 8).
    EXPECT_EQ(loaded.upTexts[0]->GetWidth(), 20);
    EXPECT_EQ(loaded.upTexts[0]->GetHeight(), 16);
    EXPECT_FLOAT_EQ(loaded.radius, std::hypot(10.0f, 8.0f));
    EXPECT_EQ(loaded.current, loaded.upImage);

    const BKeyboardKey& defaults = *keyboard.GetKeys().at(4);
    ASSERT_TRUE(defaults.upImage->IsKindOf(TAnimatedSprite::ClassId()));
    // Frames not given read 0 for both up and down.
    EXPECT_EQ(static_cast<const TAnimatedSprite&>(*defaults.upImage).GetCurrentFrame(), 0);
    EXPECT_EQ(static_cast<const TAnimatedSprite&>(*defaults.downImage).GetCurrentFrame(), 0);

    // A missing or unnamed graphic leaves the ordinary "key" and "keydown" pictures.
    for (int32_t code : {2, 3}) {
        const BKeyboardKey& plain = *keyboard.GetKeys().at(code);
        EXPECT_FALSE(plain.upImage->IsKindOf(TAnimatedSprite::ClassId())) << code;
        EXPECT_EQ(PictureName(plain.upImage), "key") << code;
        EXPECT_EQ(PictureName(plain.downImage), "keydown") << code;
    }
    // The fallback key's cap box is again the 18-wide key picture.
    EXPECT_EQ(keyboard.GetKeys().at(2)->upTexts[0]->GetWidth(), 18);
}

TEST_F(KeyboardTest, ScaleDoublesTheDrawingAndTheFontSizesOnly)
{
    // The standard mode reads this one-key layout when the rig makes the keyboard.
    rig.AddFile(kStandardLayout, Layout(Key("a", "97", "<text><x>9</x><y>8</y><t>A</t></text>")));
    BKeyboardBase& keyboard = rig.Make(Style({}, {}, {{"scale", 2.0}}));
    EXPECT_EQ(keyboard.GetScale(), 2.0);
    // Scale 2 is a pure scaling of the keyboard's transform, with no shear and no translation.
    const TMat3& transform = keyboard.GetDrawParams().transform;
    EXPECT_EQ(transform.m[0].x, 2.0f);
    EXPECT_EQ(transform.m[1].y, 2.0f);
    EXPECT_EQ(transform.m[0].y, 0.0f);
    EXPECT_EQ(transform.m[2].x, 0.0f);
    EXPECT_EQ(transform.m[2].y, 0.0f);
    const BKeyboardKey& key = *keyboard.GetKeys().at(97);
    // Sprite positions stay in unscaled layout units.
    EXPECT_EQ(Position(*key.upImage), std::make_pair(-80.0f, -20.0f));
    for (const auto* list : {&key.upTexts, &key.downTexts, &key.capTemplates}) {
        const BKeyText& cap = *list->at(0);
        EXPECT_EQ(cap.GetFontSize(), 13);
        // Only the cap layout's font doubles, from 13 to 26. The cap's own size and position
        // fields are unchanged.
        EXPECT_EQ(cap.GetLayout()->GetFontSize(), 26);
        EXPECT_EQ(cap.GetX(), 9);
        EXPECT_EQ(cap.GetY(), 8);
        EXPECT_EQ(cap.GetWidth(), 18);
        // The text's box grows with its font, about the same centre, so
        // that a doubled "A" still fits it.
        EXPECT_EQ(cap.GetBoxWidth(), 36);
        EXPECT_EQ(cap.GetBoxHeight(), 36);
        EXPECT_EQ(cap.GetLayout()->GetWidth(), 36);
    }
    // Drawn: the key is centred at (60, 80); white strokes of its cap show.
    const platform::Surface& frame = rig.DrawFrame(keyboard, 0xFF000000u);
    int white = 0;
    for (int y = 62; y < 98; ++y) {
        for (int x = 42; x < 78; ++x)
            white += (frame.Pixel(x, y) & 0xFFFFFFu) == 0xFFFFFFu;
    }
    EXPECT_GT(white, 10);
    // Smaller keyboards keep the key-sized box.
    const BKeyboardBase& half = rig.Make(Style({}, {}, {{"scale", 0.5}}));
    // At scale 0.5 the box does not shrink to 9. It stays 18.
    EXPECT_EQ(half.GetKeys().at(97)->upTexts[0]->GetBoxWidth(), 18);
    EXPECT_EQ(half.GetKeys().at(97)->upTexts[0]->GetLayout()->GetHeight(), 18);

    // Values that are not finite, or too large for the drawing, read 1.
    for (double bad :
         {std::nan(""), std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(), 1e39}) {
        const BKeyboardBase& plain = rig.Make(Style({}, {}, {{"scale", bad}}));
        EXPECT_EQ(plain.GetScale(), 1.0) << bad;
        EXPECT_EQ(plain.GetDrawParams().transform.m[0].x, 1.0f) << bad;
        // A replaced scale also leaves the layout's font size unscaled at 13.
        EXPECT_EQ(plain.GetKeys().at(97)->upTexts[0]->GetLayout()->GetFontSize(), 13) << bad;
    }
}

TEST_F(KeyboardTest, HugeNumbersSaturateWhereTheyAreAdded)
{
    // regx beyond 32 bits saturates to the largest int. The x of 100 added to it stays there, and
    // the y of -100 added to the smallest int stays at the smallest. The offset added to the cap's
    // 5 saturates, and a huge font size is held to 4096 in the layout.
    rig.AddFile("keyboards/test/huge.xml",
                "<keyboard><background><regx>99999999999</regx><regy>-2147483648</regy>"
                "<directory>keyboards/fixture/</directory></background>"
                "<key><name>far</name><up>key</up><id>97</id><x>100</x><y>-100</y><offset>2147483647</offset>"
                "<text><x>5</x><y>9</y><t>A</t><fontsize>2147483647</fontsize></text></key></keyboard>");
    // Id -10 is the rest pose. Its 10 and -10 are added to the saturated regx and regy.
    rig.AddFile("keyboards/test/huge_hands.xml",
                "<hands><key><id>-10</id><left><image>lrest</image><x>10</x><y>-10</y></left></key></hands>");
    BKeyboardBase& keyboard = rig.Load("keyboards/test/huge.xml");
    // Hands are loaded by hand here after the layout, because the offsets they add come from the
    // background just read.
    keyboard.LoadHands("keyboards/test/huge_hands.xml");
    keyboard.CreateHandSprites();
    const BKeyboardKey& key = *keyboard.GetKeys().at(97);
    EXPECT_EQ(Position(*key.upImage), std::make_pair(2147483647.0f, -2147483648.0f));
    EXPECT_EQ(key.downTexts[0]->GetX(), std::numeric_limits<int32_t>::max());
    EXPECT_EQ(key.upTexts[0]->GetLayout()->GetFontSize(), 4096);
    const BHandPose& rest = *keyboard.GetHandPoses().at(BKeyboardBase::kRestPose);
    EXPECT_EQ(rest.leftX, std::numeric_limits<int32_t>::max());
    EXPECT_EQ(rest.leftY, std::numeric_limits<int32_t>::min());
    // Far off the screen: nothing of it is drawn.
    const platform::Surface& frame = rig.DrawFrame(keyboard, 0xFF000000u);
    EXPECT_EQ(frame.Pixel(0, 0), 0xFF000000u);
}

TEST(KeyTextTest, ScaledFontSizes)
{
    struct Case {
        int32_t size;
        double scale;
        int32_t expected;
    };
    // Products halfway between integers round up: 7 x 1.5 = 10.5 gives 11, and 10 x 0.25 = 2.5
    // gives 3. Products beyond 32 bits saturate, and NaN gives 0.
    const Case cases[] = {
        {13, 1.0, 13},
        {13, 2.0, 26},
        {7, 1.5, 11},
        {10, 0.25, 3},
        {-3, 1.0, -2},
        {13, 1e12, std::numeric_limits<int32_t>::max()},
        {13, -1e12, std::numeric_limits<int32_t>::min()},
        {std::numeric_limits<int32_t>::max(), 2.0, std::numeric_limits<int32_t>::max()},
        {13, std::nan(""), 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BKeyText::ScaledFontSize(c.size, c.scale), c.expected) << c.size << " x " << c.scale;
}

TEST_F(KeyboardTest, UnreadableAndEmptyFilesGiveAnEmptyTree)
{
    rig.AddFile("keyboards/test/empty.xml", "");
    // The length is passed because the literal holds bytes that C string functions would misread.
    rig.AddFile("keyboards/test/garbage.xml", std::string("\x01\xFF<<<>>>=\"", 10));
    rig.AddFile("keyboards/test/wrong_root.xml", "<keys><key><id>97</id></key></keys>");
    // A packed header followed by bytes that are no zlib stream. The explicit length keeps its
    // zero bytes in the string.
    rig.AddFile("keyboards/test/broken_pack.xml", std::string("ZXML\x10\x00\x00\x00\x40\x00\x00\x00garbage!", 20));
    // The first name has no file at all.
    for (const char* name : {"keyboards/test/none.xml", "keyboards/test/empty.xml", "keyboards/test/garbage.xml",
                             "keyboards/test/wrong_root.xml", "keyboards/test/broken_pack.xml"}) {
        // Built without the rig's Make so that each loading step runs directly, in order, on the
        // bad file. Pushed into rig.keyboards so the rig owns it.
        rig.keyboards.push_back(std::make_unique<BKeyboardBase>());
        BKeyboardBase& keyboard = *rig.keyboards.back();
        keyboard.LoadLayout(name);
        keyboard.BuildSprites();
        keyboard.LoadHands(name);
        keyboard.CreateHandSprites();
        EXPECT_TRUE(keyboard.GetKeys().empty()) << name;
        // Even after a failed read the root and both hand sprites exist. They just have no
        // picture, and there are no keys or poses.
        ASSERT_NE(keyboard.GetRoot(), nullptr) << name;
        EXPECT_EQ(keyboard.GetRoot()->GetTexture(), nullptr) << name;
        EXPECT_TRUE(keyboard.GetRoot()->GetChildren().empty()) << name;
        EXPECT_TRUE(keyboard.GetHandPoses().empty()) << name;
        ASSERT_NE(keyboard.GetLeftHand(), nullptr) << name;
        EXPECT_EQ(keyboard.GetLeftHand()->GetTexture(), nullptr) << name;
        EXPECT_EQ(keyboard.GetRightHand()->GetTexture(), nullptr) << name;
        // With no poses, the rest hands cannot be shown.
        EXPECT_FALSE(keyboard.ShowRestHands()) << name;
    }
}

TEST_F(KeyboardTest, HandsFollowTheAttributeTheGuideAndTheForce)
{
    enum Guide { kNoUser, kGuideOn, kGuideOff };
    struct Case {
        int showHands;  // -1: not given
        Guide guide;
        bool force;
        bool shown;
    };
    // Forcing always shows the hands. Otherwise they show only if showHands is not false and the
    // keyboard guide is not switched off, with no document counting as on.
    const Case cases[] = {
        {-1, kNoUser, false, true},  {-1, kGuideOn, false, true},  {-1, kGuideOff, false, false},
        {1, kGuideOn, false, true},  {1, kGuideOff, false, false}, {0, kNoUser, false, false},
        {0, kGuideOn, false, false}, {0, kGuideOff, true, true},   {-1, kGuideOff, true, true},
        {1, kNoUser, true, true},
    };
    for (const Case& c : cases) {
        std::optional<tutor_test::FakeDocument> document;
        if (c.guide != kNoUser) {
            document.emplace();
            document->settings.SetKeyboardGuideShown(c.guide == kGuideOn);
        }
        MapStyle style = Style({}, {{"forceGhostHands", c.force}});
        if (c.showHands >= 0)
            style.bools["showHands"] = c.showHands == 1;
        const BKeyboardBase& keyboard = rig.Make(style);
        const std::string what = std::to_string(c.showHands) + " " + std::to_string(c.guide) + " " +
                                 std::to_string(c.force);
        EXPECT_EQ(keyboard.IsShowingHands(), c.shown) << what;
        // Hidden hands load no poses and create no hand sprites.
        EXPECT_EQ(keyboard.GetHandPoses().empty(), !c.shown) << what;
        EXPECT_EQ(keyboard.GetLeftHand() != nullptr, c.shown) << what;
        EXPECT_EQ(keyboard.GetRightHand() != nullptr, c.shown) << what;
        if (c.shown) {
            // Shown hands start in the rest pose.
            EXPECT_EQ(PictureName(keyboard.GetLeftHand()), "lrest") << what;
            EXPECT_EQ(PictureName(keyboard.GetRightHand()), "rrest") << what;
        }
    }
}

TEST_F(KeyboardTest, PosesAreOffsetByTheLayoutAndTheRestPoseShows)
{
    const BKeyboardBase& keyboard = rig.Make(Style({}, {{"forceGhostHands", true}}));
    // The fixture hands file names this folder, and each pose's picture path is the folder plus
    // the picture's name.
    EXPECT_EQ(keyboard.GetHandImageFolder(), "keyboards/fixture/hands/");
    const auto& poses = keyboard.GetHandPoses();
    ASSERT_EQ(poses.count(BKeyboardBase::kRestPose), 1u);
    ASSERT_EQ(poses.count(BKeyboardBase::kLeftShiftPose), 1u);
    ASSERT_EQ(poses.count(BKeyboardBase::kRightShiftPose), 1u);
    const BHandPose& shift = *poses.at(BKeyboardBase::kLeftShiftPose);
    // The left shift pose has id -100, the same code as the left shift key.
    EXPECT_EQ(shift.id, -100);
    EXPECT_EQ(shift.name, "left shift");
    // Each pose position gets the layout's regx and regy: 26 - 100, 90 - 50, and so on.
    EXPECT_EQ(shift.leftX, 26 - 100);
    EXPECT_EQ(shift.leftY, 90 - 50);
    EXPECT_EQ(shift.rightX, 140 - 100);
    EXPECT_EQ(shift.rightY, 80 - 50);
    EXPECT_EQ(shift.leftImagePath, "keyboards/fixture/hands/lleftshift");
    EXPECT_EQ(shift.rightImagePath, "keyboards/fixture/hands/rrest");
    EXPECT_EQ(poses.at(10)->name, "enter");

    // The rest pose, translucent, in the background's coordinates.
    const TSprite& left = *keyboard.GetLeftHand();
    const TSprite& right = *keyboard.GetRightHand();
    EXPECT_EQ(Position(left), std::make_pair(-38.0f, 30.0f));
    EXPECT_EQ(Position(right), std::make_pair(40.0f, 30.0f));
    // Hands draw at 0.6 alpha.
    EXPECT_FLOAT_EQ(left.GetDrawParams().alpha, 0.6f);
    EXPECT_FLOAT_EQ(right.GetDrawParams().alpha, 0.6f);
    EXPECT_EQ(left.GetLayer(), 0);
}

TEST_F(KeyboardTest, LaterPosesReplaceEarlierOnesAndMissingPartsReadZero)
{
    // Poses with the same id replace earlier ones, so "late" wins at 97. The directory element
    // given after the first key still applies to "late". A key without an id reads 0, not -1 as
    // for layout keys, and a second hands element is read too. That gives four poses: 97, 0, -10
    // and 98.
    rig.AddFile(kStandardHands, "<hands><key><name>early</name><id>97</id><left><image>ltype</image></left></key>"
                                "<directory>keyboards/fixture/hands/</directory>"
                                "<key><name>late</name><id>97</id><left><image>lrest</image><x>1</x><y>2</y></left>"
                                "<right><image>rtype</image><x>-3</x><y>4</y></right></key>"
                                "<key><name>no id</name></key>"
                                "<key><name>rest</name><id>-10</id><left><image>LRest</image></left></key></hands>"
                                "<hands><key><name>second file part</name><id>98</id></key></hands>");
    const BKeyboardBase& keyboard = rig.Make(Style({}, {{"forceGhostHands", true}}));
    const auto& poses = keyboard.GetHandPoses();
    ASSERT_EQ(poses.size(), 4u);
    const BHandPose& late = *poses.at(97);
    EXPECT_EQ(late.name, "late");
    EXPECT_EQ(late.leftX, 1 - 100);
    EXPECT_EQ(late.leftY, 2 - 50);
    EXPECT_EQ(late.rightX, -3 - 100);
    EXPECT_EQ(late.rightY, 4 - 50);
    EXPECT_EQ(late.rightImagePath, "keyboards/fixture/hands/rtype");
    const BHandPose& noId = *poses.at(0);
    EXPECT_EQ(noId.name, "no id");
    // Missing x and y read 0, leaving only the offset, and a missing picture leaves the path as
    // the bare folder.
    EXPECT_EQ(noId.leftX, -100);
    EXPECT_EQ(noId.leftImagePath, "keyboards/fixture/hands/");
    EXPECT_EQ(poses.at(98)->name, "second file part");
    // The rest pose's picture is found whatever the case of its name; its
    // right hand has none.
    EXPECT_EQ(PictureName(keyboard.GetLeftHand()), "LRest");
    EXPECT_EQ(keyboard.GetRightHand()->GetTexture(), nullptr);
}

TEST_F(KeyboardTest, ShiftedPosesHoldTheShiftKeyWithTheRestingHand)
{
    struct Case {
        const char* mode;
        int32_t pose;
        bool shifted;
        const char* left;
        std::pair<float, float> leftAt;
        const char* right;
        std::pair<float, float> rightAt;
    };
    // Fixture poses, less the layout's offset (-100, -50).
    const Case cases[] = {
        // "a": the left hand types, the right one rests.
        {"", 'a', false, "ltype", {-49, 20}, "rrest", {40, 30}},
        {"", 'a', true, "ltype", {-49, 20}, "rrightshift", {76, 40}},
        // "j": the other way round.
        {"", 'j', true, "lleftshift", {-74, 40}, "rtype", {38, 20}},
        // The rest pose shifted: both hands on their shift keys.
        {"", BKeyboardBase::kRestPose, true, "lleftshift", {-74, 40}, "rrightshift", {76, 40}},
        // The numeric keyboard moves no left hand (it never had one).
        {"numeric", '5', true, "-", {0, 0}, "rtype", {-10, 14}},
        // Without a right shift pose the shift picture stays where the pose is.
        {"numeric", BKeyboardBase::kRestPose, true, "-", {0, 0}, "rrightshift", {0, 45}},
    };
    // Forcing the hands makes each mode's fixture poses load.
    for (const Case& c : cases) {
        BKeyboardBase& keyboard = rig.Make(Style({{"mode", c.mode}}, {{"forceGhostHands", true}}));
        // A shifted pose moves the resting hand to its shift pose, taking that pose's picture and
        // position. The hand that types keeps its own.
        keyboard.ShowHandPose(*keyboard.GetHandPoses().at(c.pose), c.shifted);
        const std::string what = std::string(c.mode) + " " + std::to_string(c.pose) + (c.shifted ? " shifted" : "");
        EXPECT_EQ(PictureName(keyboard.GetLeftHand()), c.left) << what;
        EXPECT_EQ(Position(*keyboard.GetLeftHand()), c.leftAt) << what;
        EXPECT_EQ(PictureName(keyboard.GetRightHand()), c.right) << what;
        EXPECT_EQ(Position(*keyboard.GetRightHand()), c.rightAt) << what;
        // Showing a pose does not change the 0.6 alpha.
        EXPECT_FLOAT_EQ(keyboard.GetRightHand()->GetDrawParams().alpha, 0.6f) << what;
    }
}

TEST_F(KeyboardTest, AHandPictureIsReadOnceWhileTheKeyboardLives)
{
    // Each key typed swaps the hands' pictures; one shown before is kept,
    // not read and decoded again when its pose comes back.
    BKeyboardBase& keyboard = rig.Make(Style({}, {{"forceGhostHands", true}}));
    // "a" shows the left hand typing.
    keyboard.ShowHandPose(*keyboard.GetHandPoses().at('a'), false);
    ASSERT_EQ(PictureName(keyboard.GetLeftHand()), "ltype");
    // Held weakly, so this handle alone does not keep the picture alive.
    const std::weak_ptr<TTexture> typing = keyboard.GetLeftHand()->GetTexture();
    keyboard.ShowHandPose(*keyboard.GetHandPoses().at('j'), false);
    ASSERT_EQ(PictureName(keyboard.GetLeftHand()), "lrest");
    // After "j" has replaced the left picture, something else still holds the typing picture.
    EXPECT_FALSE(typing.expired());
    keyboard.ShowHandPose(*keyboard.GetHandPoses().at('a'), false);
    // Going back to "a" reuses that same texture object.
    EXPECT_EQ(keyboard.GetLeftHand()->GetTexture(), typing.lock());
}

TEST_F(KeyboardTest, EveryHandPictureIsReadWithTheHands)
{
    // The pictures are read with the hands, not when a key first shows them:
    // the keyboard already holds the picture of every pose.
    BKeyboardBase& keyboard = rig.Make(Style({}, {{"forceGhostHands", true}}));
    ASSERT_FALSE(keyboard.GetHandPoses().empty());
    // Every pose's non-empty picture path must already be held by the time the keyboard is made.
    for (const auto& [id, pose] : keyboard.GetHandPoses()) {
        for (const TSharedString& path : {pose->leftImagePath, pose->rightImagePath}) {
            if (path.IsEmpty())
                continue;
            // Lookup by path. An expired handle would mean nothing holds that picture.
            std::weak_ptr<TTexture> held = TTexture::Get(path);
            EXPECT_FALSE(held.expired()) << path.CStr() << " of pose " << id;
        }
    }
    keyboard.ShowHandPose(*keyboard.GetHandPoses().at('a'), false);
    EXPECT_EQ(PictureName(keyboard.GetLeftHand()), "ltype");
}

TEST_F(KeyboardTest, RestingHandsAreFoundAfterTheFirstCharacterInAnyCase)
{
    // No folder: a name that starts with "rrest" is no resting hand; the
    // shift poses are missing, so the shift pictures stay where the pose is.
    rig.AddFile(kStandardHands, "<hands><key><id>1</id><left><image>x/LREST</image><x>5</x></left>"
                                "<right><image>rrest</image><x>7</x></right></key></hands>");
    // With no folder, the shift picture is looked up at the top level, where this small file
    // provides it.
    rig.AddFile("lleftshift.png", image_test::WriteRgbaPng(2, 2, std::vector<uint32_t>(4, 0xFF000000u)));
    BKeyboardBase& keyboard = rig.Make(Style({}, {{"forceGhostHands", true}}));
    keyboard.ShowHandPose(*keyboard.GetHandPoses().at(1), true);
    EXPECT_EQ(PictureName(keyboard.GetLeftHand()), "lleftshift");
    EXPECT_EQ(Position(*keyboard.GetLeftHand()), std::make_pair(-95.0f, -50.0f));
    EXPECT_EQ(PictureName(keyboard.GetRightHand()), "-");
    EXPECT_EQ(Position(*keyboard.GetRightHand()), std::make_pair(-93.0f, -50.0f));
}

// A packed ("ZXML") copy of a file: the magic, the compressed and the plain
// length (little-endian), a zlib stream.
std::string Packed(const std::string& plain)
{
    // compressBound gives the largest size compress2 can produce. compress2 then sets size to the
    // bytes actually written, at level 9.
    uLongf size = compressBound(static_cast<uLong>(plain.size()));
    std::string stream(size, '\0');
    EXPECT_EQ(compress2(reinterpret_cast<Bytef*>(stream.data()), &size, reinterpret_cast<const Bytef*>(plain.data()),
                        static_cast<uLong>(plain.size()), 9),
              Z_OK);
    stream.resize(size);
    std::string packed = "ZXML";
    // Each length is written lowest byte first. A length of 300 gives the bytes 0x2C, 0x01, 0, 0.
    for (uint32_t value : {static_cast<uint32_t>(stream.size()), static_cast<uint32_t>(plain.size())}) {
        for (int i = 0; i < 4; ++i)
            packed += static_cast<char>((value >> (8 * i)) & 0xFF);
    }
    return packed + stream;
}

TEST_F(KeyboardTest, PackedFilesReadAsPlainOnes)
{
    // The fixtures are read from disk and repacked under another folder. Their background
    // directory still points at keyboards/fixture/, so pictures resolve as for the plain copies.
    const std::vector<uint8_t> layout = text_test::ReadFile(keyboard_test::kFixtureFolder + "/standard/standard.xml");
    const std::vector<uint8_t> hands = text_test::ReadFile(keyboard_test::kFixtureFolder + "/standard/hands.xml");
    ASSERT_FALSE(layout.empty());
    rig.AddFile("keyboards/packed/standard.xml", Packed(std::string(layout.begin(), layout.end())));
    rig.AddFile("keyboards/packed/hands.xml", Packed(std::string(hands.begin(), hands.end())));

    // Each keyboard loads its layout, then its hands.
    BKeyboardBase& plain = rig.Load(kStandardLayout);
    plain.LoadHands(kStandardHands);
    BKeyboardBase& packed = rig.Load("keyboards/packed/standard.xml");
    packed.LoadHands("keyboards/packed/hands.xml");
    ASSERT_EQ(KeyTable(packed), KeyTable(plain));
    // The standard fixture has 20 keys.
    EXPECT_EQ(KeyTable(plain).size(), 20u);
    for (const auto& [code, key] : plain.GetKeys()) {
        const BKeyboardKey& other = *packed.GetKeys().at(code);
        EXPECT_EQ(Position(*other.upImage), Position(*key->upImage)) << code;
        EXPECT_EQ(PictureName(other.upImage), PictureName(key->upImage)) << code;
        ASSERT_EQ(other.upTexts.size(), key->upTexts.size()) << code;
        for (size_t i = 0; i < key->upTexts.size(); ++i)
            EXPECT_EQ(other.upTexts[i]->GetText(), key->upTexts[i]->GetText()) << code;
    }
    ASSERT_EQ(packed.GetHandPoses().size(), plain.GetHandPoses().size());
    for (const auto& [id, pose] : plain.GetHandPoses()) {
        const BHandPose& other = *packed.GetHandPoses().at(id);
        EXPECT_EQ(other.leftImagePath, pose->leftImagePath) << id;
        // Pose ids, picture paths and offset positions of the packed hands match the plain ones.
        EXPECT_EQ(other.rightX, pose->rightX) << id;
    }
}

TEST_F(KeyboardTest, TheKeyboardTakesItsSpritesAlong)
{
    const int32_t before = TSprite::GetLivingCount();
    // The numeric keyboard with its hands makes more than 50 sprites.
    rig.Make(Style({{"mode", "numeric"}}, {{"forceGhostHands", true}}));
    EXPECT_GT(TSprite::GetLivingCount(), before + 50);
    // Destroying the keyboards must bring the count of living sprites back exactly, so no sprite
    // outlives its keyboard.
    rig.keyboards.clear();
    EXPECT_EQ(TSprite::GetLivingCount(), before);
}

// Keyboards made by a script by their type name, with attributes of Lua's
// own types.
TEST(KeyboardScriptTest, ScriptsCreateKeyboardsWithTheirAttributes)
{
    widget_test::WidgetRig rig(200, 100);
    // The fixture folder is made readable under the "keyboards/" prefix the layouts use.
    IndexDirectory(keyboard_test::kFixtureFolder, "keyboards/");
    keyboard_test::AddFixturePictures(rig.files);
    rig.fonts.Add(BKeyText::kFont, text_test::SampleFont());
    // Registered as the start-up registers the screens' window types.
    RegisterWindowTypes(*rig.ui.manager, GetScreenWindowTypes());
    // The Lua table's strings, booleans and number reach the keyboard as its attributes. The
    // widget is then found by the name 'keyboard'.
    auto* keyboard = rig.Make<BKeyboardBase>(
        rig.ui.root, "BKeyboard{ name = 'keyboard', mode = 'numeric', DefaultPos = true, scale = 2 }()", "keyboard");
    ASSERT_NE(keyboard, nullptr);
    EXPECT_EQ(keyboard->GetMode(), BKeyboardBase::kModeNumeric);
    // Numeric mode with DefaultPos gives the same rectangle as in the style-map tests.
    EXPECT_EQ(keyboard->GetRect(), TRect(0, 18, 950, 463));
    EXPECT_EQ(keyboard->GetScale(), 2.0);
    // The numeric fixture has 18 keys.
    EXPECT_EQ(keyboard->GetKeys().size(), 18u);
    EXPECT_TRUE(keyboard->IsShowingHands());

    auto* report = rig.Make<BKeyboardBase>(
        rig.ui.root, "BKeyboard{ name = 'report', mode = 'reportkey', ReportMode = true, showHands = false }()",
        "report");
    ASSERT_NE(report, nullptr);
    EXPECT_EQ(report->GetMode(), BKeyboardBase::kModeReport);
    // A Lua boolean turns on report mode, and showHands = false keeps the hands hidden.
    EXPECT_TRUE(report->IsInReportMode());
    EXPECT_FALSE(report->IsShowingHands());
    // The report mode reads the layout whose background is bg_report.
    EXPECT_EQ(report->GetBackgroundImage(), "bg_report");
}

}  // namespace
