// The finger positioning guide on the real window manager and the built-in
// window library: a fixture screen script opened with DoModal (the guide with
// the fixture keyboard, a bubble and the window that takes the focus), typed
// characters sent as the program sends them, the bubble's text from the
// document's key hint and the string table; screens missing their parts;
// the shipped key hints and strings for every printable character; and a
// golden frame of the guide after "J".
#include "screens/lesson/finger_guide.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "framework/file_system.h"
#include "framework/platform.h"
#include "framework/string_table.h"
#include "screens/app/screen_hooks.h"
#include "screens/lesson/keyboard/key_text.h"
#include "screens/lesson/keyboard/keyboard_base.h"
#include "tests/framework/file_test_support.h"
#include "tests/platform/raster_test_util.h"
#include "tests/screens/lesson/keyboard/keyboard_test_support.h"
#include "tests/screens/screen_test_support.h"
#include "tests/ui/widget_test_support.h"
#include "tutor/app_state.h"
#include "tutor/content_set.h"
#include "tutor/document.h"
#include "tutor/settings.h"
#include "tutor/user_profile.h"
#include "tutor/window_types.h"
#include "ui/modal_window.h"
#include "ui/text.h"
#include "ui/window_manager.h"

namespace {

using keyboard_test::PictureName;
using tutor_test::Str;

// The parts of the fixture screen, each of which a case may leave out.
struct Parts {
    bool keyboard = true;
    bool bubble = true;
    bool text = true;  // false: a plain window under the text's name
    bool focus = true;
};

std::string GuideScript(const Parts& parts)
{
    std::string script = "KeyboardPositioningGuide{ name = 'guide', x = 402, y = 284, w = 220, h = 200,\n";
    if (parts.keyboard)
        script += "  BKeyboard{ name = 'KeyBoard', mode = 'current', x = 0, y = 0, w = 220, h = 120 },\n";
    if (parts.bubble) {
        script += "  Window{ name = 'info_bubble', x = 8, y = 124, w = 204, h = 72,\n"
                  "    Bitmap{ image = 'images/bubble.png' },\n";
        script += parts.text ? "    Text{ name = 'txt_key_guide', x = 6, y = 4, w = 192, h = 64, flags = 5,\n"
                               "      font = { 'fonts/text_sample.mvec', 14, { 0.1, 0.1, 0.3, 1 } } },\n"
                             : "    Window{ name = 'txt_key_guide', w = 10, h = 10 },\n";
        script += "  },\n";
    }
    if (parts.focus)
        script += "  Window{ name = 'keyboardGuide', x = 0, y = 0, w = 1, h = 1 },\n";
    return script + "}()\n";
}

class FingerGuideTest : public ::testing::Test {
protected:
    FingerGuideTest()
    {
        IndexDirectory(keyboard_test::kFixtureFolder, "keyboards/");
        keyboard_test::AddFixturePictures(rig.files);
        rig.fonts.Add(BKeyText::kFont, text_test::SampleFont());
        rig.AddPicture("images/bubble.png", 204, 72, keyboard_test::KeyPixels(204, 72, 0xFFFFF6D8u, 0xFFB89A50u));
        screen.AddUsers({"Guided"});
        Doc().UserLogin();
        // Key hints whose items tell what they are; the Enter key's name
        // starts with "%", which the string table must not take for a label.
        std::string hints;
        for (int i = 0; i < 18; ++i)
            hints += (i == 17 ? std::string("%Enter") : "i" + std::to_string(i)) + "\a";
        rig.files.Add(CContentSet::FileName(CTolvaDoc::kKeyHintSet, false).CStr(), hints);
        screen.SetStrings({{"key_positioning_howto", "Key%1%: use %2%"},
                           {"fingerpos_nonstandardpos", "Off the home keys"},
                           {"keys_tab", " Tab "},
                           {"keys_tab_howto", "the left little finger."}});
    }

    CTolvaDoc& Doc() { return screen.Doc(); }
    // The user's typing mode (0 standard keyboard, 1 ten-key pad).
    void SetMode(int mode)
    {
        Doc().GetSettings().SetMode(mode);
        Doc().GetProfile().SetMode(mode);
    }

    // Opens the screen in a new layer as a screen script does; the guide.
    KeyboardPositioningGuide* Open(const Parts& parts = Parts())
    {
        rig.files.Add("scripts/fingerguide.lua", GuideScript(parts));
        EXPECT_TRUE(rig.host->DoLuaString("return function() DoModal('scripts/fingerguide.lua') end"));
        EXPECT_TRUE(rig.host->IsYielded());
        TModalWindow* top = rig.ui.manager->GetTopModal();
        TWindow* guide = top != nullptr ? top->FindChild("guide", -1) : nullptr;
        EXPECT_TRUE(guide != nullptr && guide->IsKindOf(KeyboardPositioningGuide::GetClassId()));
        return static_cast<KeyboardPositioningGuide*>(guide);
    }
    // Closes the screen's layer and lets the script's DoModal return.
    void Close()
    {
        rig.ui.manager->PopModal();
        for (int i = 0; i < 10 && rig.host->IsYielded(); ++i)
            screen.Pass();
        EXPECT_FALSE(rig.host->IsYielded());
    }
    // A character as the program delivers it: to the focused window.
    bool Type(uint8_t c) { return rig.ui.Key(kEventChar, c); }

    static std::string Bubble(const KeyboardPositioningGuide& guide) { return Str(guide.GetGuideText()->GetText()); }
    static std::string PressedKey(const KeyboardPositioningGuide& guide)
    {
        const std::shared_ptr<BKeyboardKey>& key = guide.GetKeyboard()->GetLastKey();
        return key && key->current == key->downImage ? key->name.CStr() : "-";
    }

    screen_test::ScreenRig screen;
    widget_test::WidgetRig& rig = screen.rig;
};

TEST_F(FingerGuideTest, FindsItsPartsAndTakesTheFocus)
{
    KeyboardPositioningGuide* guide = Open();
    ASSERT_NE(guide, nullptr);
    ASSERT_NE(guide->GetKeyboard(), nullptr);
    ASSERT_NE(guide->GetGuideText(), nullptr);
    EXPECT_EQ(guide->GetKeyboard()->GetName(), "KeyBoard");
    EXPECT_EQ(guide->GetGuideText()->GetName(), "txt_key_guide");
    EXPECT_EQ(rig.ui.manager->GetFocusWindow(), guide->FindChild("keyboardGuide", -1));
    EXPECT_EQ(rig.ui.manager->GetTopModal()->GetFocusWindow(), guide->FindChild("keyboardGuide", -1));
    EXPECT_STREQ(guide->GetClassName(), "KeyboardPositioningGuide");
    TMessage message(kButtonPress, "anything");
    EXPECT_FALSE(guide->OnMessage(message));
}

TEST_F(FingerGuideTest, TypedCharactersShowTheirKeyHandsAndExplanation)
{
    struct Case {
        const char* what;
        int mode;
        std::vector<uint8_t> typed;
        std::string bubble;
        const char* pressed;  // the key shown down, "-" for none
        const char* rightHand;
    };
    const Case cases[] = {
        {"j", 0, {'j'}, "Key j : use i13i4i15i5i8", "j", "rtype"},
        {"J: shifted", 0, {'J'}, "Key J : use i13i4i15i5i6i14i7i8", "j", "rtype"},
        // Enter as each of its codes: the carriage return's hint, key and
        // pose; the name's "%" is kept from reading as a label (the mark-up
        // shows it after its backslash).
        {"Enter as 3", 0, {'a', 3}, "Key\\%Enter: use i10i4i15i5i8", "enter", "rtype"},
        {"Enter as 10", 0, {10}, "Key\\%Enter: use i10i4i15i5i8", "enter", "rtype"},
        {"Enter as 13", 0, {13}, "Key\\%Enter: use i10i4i15i5i8", "enter", "rtype"},
        {"Tab", 0, {9}, "Key Tab : use the left little finger.", "tab", "rrest"},
        // Keys the tutor shows no finger for: an empty bubble, the key
        // pressed before released, the hands at rest.
        {"~ after j", 0, {'j', '~'}, "", "-", "rrest"},
        {"backslash", 0, {'\\'}, "", "-", "rrest"},
        // A character the document cannot describe: an empty bubble, its key
        // pressed all the same.
        {"Delete", 0, {127}, "", "delete", "rrest"},
        // Bytes from 128: nothing to describe (the previous key's hint must
        // not show), the fixture's caps key under 132.
        {"132 after j", 0, {'j', 132}, "", "caps", "rtype"},
        // The ten-key pad's keys off the home keys, on the numeric keyboard.
        {"ten-key +", 1, {'+'}, "Off the home keys", "plus", "rtype"},
        {"ten-key 5", 1, {'5'}, "Key 5 : use i12i4i15i5i8", "5", "rtype"},
        {"ten-key ~", 1, {'~'}, "", "-", "rrest"},
    };
    // A key the document has no hint for, on the standard keyboard.
    std::string layout = file_test::ReadBytes(keyboard_test::kFixtureFolder + "/standard/standard.xml");
    layout.insert(layout.rfind("</keyboard>"),
                  "<key><name>delete</name><up>key</up><down>keydown</down><id>127</id><x>160</x><y>35</y></key>");
    rig.files.Add("keyboards/standard/standard.xml", layout);
    for (const Case& c : cases) {
        SetMode(c.mode);
        KeyboardPositioningGuide* guide = Open();
        ASSERT_NE(guide, nullptr) << c.what;
        for (uint8_t typed : c.typed)
            EXPECT_TRUE(Type(typed)) << c.what;
        EXPECT_EQ(Bubble(*guide), c.bubble) << c.what;
        EXPECT_EQ(PressedKey(*guide), c.pressed) << c.what;
        EXPECT_EQ(PictureName(guide->GetKeyboard()->GetRightHand()), c.rightHand) << c.what;
        EXPECT_EQ(guide->GetKeyboard()->GetMode(), c.mode == 1 ? BKeyboardBase::kModeNumeric : 0) << c.what;
        Close();
    }
}

TEST_F(FingerGuideTest, MissingPartsShowNothingAndEveryCharacterIsHandled)
{
    struct Case {
        const char* what;
        Parts parts;
        bool hasKeyboard;
        bool hasText;
    };
    const Case cases[] = {
        {"no keyboard", {false, true, true, true}, false, true},
        {"no bubble", {true, false, true, true}, true, false},
        {"a text that is no text", {true, true, false, true}, true, false},
    };
    for (const Case& c : cases) {
        KeyboardPositioningGuide* guide = Open(c.parts);
        ASSERT_NE(guide, nullptr) << c.what;
        EXPECT_EQ(guide->GetKeyboard() != nullptr, c.hasKeyboard) << c.what;
        EXPECT_EQ(guide->GetGuideText() != nullptr, c.hasText) << c.what;
        EXPECT_TRUE(Type('j')) << c.what;
        if (c.hasText) {
            EXPECT_EQ(Bubble(*guide), "") << c.what;
        }
        if (c.hasKeyboard) {
            EXPECT_EQ(guide->GetKeyboard()->GetLastKey(), nullptr) << c.what;
            EXPECT_EQ(PictureName(guide->GetKeyboard()->GetRightHand()), "rrest") << c.what;
        }
        Close();
    }

    // Without the window that takes the focus, typed characters stay with
    // the layer; the guide still takes every character it is given.
    KeyboardPositioningGuide* unfocused = Open({true, true, true, false});
    ASSERT_NE(unfocused, nullptr);
    EXPECT_EQ(rig.ui.manager->GetFocusWindow(), rig.ui.manager->GetTopModal());
    EXPECT_TRUE(unfocused->OnChar('j'));
    EXPECT_EQ(PressedKey(*unfocused), "j");
    Close();

    // Without a user nothing is explained.
    KeyboardPositioningGuide* guide = Open();
    ASSERT_NE(guide, nullptr);
    ASSERT_TRUE(Type('j'));
    CAppState::Destroy();
    EXPECT_TRUE(Type('a'));
    EXPECT_EQ(Bubble(*guide), "");
    EXPECT_EQ(PressedKey(*guide), "-");
    EXPECT_EQ(PictureName(guide->GetKeyboard()->GetLeftHand()), "lrest");
}

TEST_F(FingerGuideTest, AfterJ)
{
    screen.UseStagedStrings("en");
    rig.files.Add(CContentSet::FileName(CTolvaDoc::kKeyHintSet, false).CStr(),
                  file_test::ReadBytes(std::string(TOLVA_ASSET_DIR) + "/" +
                                       CContentSet::FileName(CTolvaDoc::kKeyHintSet, false).CStr()));
    Doc().GetContentSet().ClearCache();
    KeyboardPositioningGuide* guide = Open();
    ASSERT_NE(guide, nullptr);
    ASSERT_TRUE(Type('J'));
    EXPECT_EQ(Bubble(*guide),
              "The J key<br>Use the index finger of your right hand, and hold down Shift with your left hand.");
    EXPECT_TRUE(raster_test::MatchesGolden(rig.DrawFrame(TColorF(0.93f, 0.93f, 0.9f, 1.0f)), "finger_guide_after_j",
                                           "screens"));
}

// The shipped key hints and strings, as each language and typing mode tell
// every printable character.
TEST_F(FingerGuideTest, ShippedHintsAndStringsExplainEveryPrintableCharacter)
{
    for (bool spanish : {false, true}) {
        const std::string language = spanish ? "sp" : "en";
        screen.UseStagedStrings(language);
        const TSharedString set = CContentSet::FileName(CTolvaDoc::kKeyHintSet, spanish);
        rig.files.Add(set.CStr(), file_test::ReadBytes(std::string(TOLVA_ASSET_DIR) + "/" + set.CStr()));
        Doc().GetContentSet().ClearCache();
        Doc().GetProfile().SetSpanish(spanish);
        for (int mode : {0, 1}) {
            SetMode(mode);
            KeyboardPositioningGuide* guide = Open();
            ASSERT_NE(guide, nullptr);
            for (int c = 32; c < 127; ++c) {
                const std::string what = language + " mode " + std::to_string(mode) + " " + std::string(1, char(c));
                ASSERT_TRUE(Type(static_cast<uint8_t>(c))) << what;
                const std::string bubble = Bubble(*guide);
                EXPECT_TRUE(file_test::IsUtf8(bubble)) << what << ": " << bubble;
                EXPECT_EQ(bubble.find("#####"), std::string::npos) << what;
                const bool told = IsPlainKeyChar(static_cast<unsigned char>(c)) &&
                                  (mode == 0 || LookupKey(GetTenKeyTable(), c).StoredRow() != 0 || c == ' ');
                EXPECT_EQ(!bubble.empty(), told) << what << ": " << bubble;
            }
            Close();
        }
    }
}

}  // namespace
