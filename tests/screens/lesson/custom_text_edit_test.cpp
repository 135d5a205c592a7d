// The tutor's text edit: made from script tables; its initial text, removed
// by the first click or edit; its companion window following the text after
// every key and click that changed it; typing into the real edit through the
// window manager; and the typing clicks it keeps loaded.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "screens/lesson/custom_text_edit.h"
#include "tests/ui/widget_test_support.h"
#include "ui/image.h"

namespace {

using widget_test::WidgetRig;

// One input: a character, a key press with modifiers, or a click.
struct Input {
    int kind;
    int code = 0;
    int modifiers = 0;
};

// A sentinel kind that is never an event kind: Send turns it into a mouse press and release on the
// field instead of dispatching it.
constexpr int kClick = -1;

Input Char(char c)
{
    // The cast through uint8_t keeps characters above 127 in 0..255 instead of making them
    // negative codes.
    return Input{kEventChar, static_cast<uint8_t>(c)};
}

// Each character of `text` becomes one character input, in order; an empty string gives no inputs.
std::vector<Input> Typed(const std::string& text)
{
    std::vector<Input> inputs;
    for (char c : text)
        inputs.push_back(Char(c));
    return inputs;
}

Input Key(int key, int modifiers = 0)
{
    return Input{kEventKeyDown, key, modifiers};
}

const Input kLeft = Key(37), kRight = Key(39), kDelete = Key(46), kPaste = Key(86, kModifierControl);
// Backspace goes in as a character event with code 8, not as a key press like the arrows and
// Delete.
const Input kBackspace{kEventChar, 8};
const Input kClickOnField{kClick};

// Built from CStr and Length so the whole text is kept, including any embedded NUL.
std::string Text(const TSharedString& text)
{
    return std::string(text.CStr(), static_cast<size_t>(text.Length()));
}

// A dialog with a focused field "e" made from `fields` and a companion
// window "ok" with the given visibility.
struct FieldDialog {
    FieldDialog(const std::string& fields, bool companionShown)
    {
        // Puts sfx_typing_01 to sfx_typing_04 in the rig's files, all from one fixture, so the
        // edit finds its four typing clicks when it is made.
        for (int i = 1; i <= 4; ++i)
            rig.AddFile("audio/sfx/sfx_typing_0" + std::to_string(i) + ".ogg",
                        text_test::ReadFile(sound_test::Fixture("short_22050_mono.ogg")));
        // Registered before Make so that the script's TextEdit type builds a TCustomTextEdit.
        rig.ui.manager->RegisterWindowType("TextEdit", &TCustomTextEdit::Create);
        dialog = rig.ui.PushDialog("dialog", TRect(0, 0, 200, 100));
        // The companion lies at x 160..190, just right of the field's 10..160, so the click point
        // (20, 15) hits only the field.
        companion = rig.ui.AddProbe(dialog, "ok", TRect(160, 60, 190, 90));
        // The flags are set directly so each case starts with the companion visibility it names in
        // companionBefore.
        companion->SetFlags(companionShown ? kWindowVisible : 0u);
        edit = rig.Make<TCustomTextEdit>(
            dialog, "TextEdit{ name = 'e', x = 10, y = 10, w = 150, h = 20, " + fields + " }()", "e");
        // When Make fails, edit stays null and the tests stop at their ASSERT_NE.
        if (!edit)
            return;
        rig.ui.manager->SetFocusWindow(edit);
        // Clearing the log here makes CharacterMessages count only what the inputs cause.
        rig.ui.log.clear();
    }

    // True when some window handled the input (a click: its release).
    bool Send(const Input& input)
    {
        if (input.kind == kClick) {
            rig.ui.Send(kEventMouseDown, 20, 15);
            // The press's result is dropped; a click counts as handled only by its release.
            return rig.ui.Send(kEventMouseUp, 20, 15);
        }
        TEvent event;
        event.kind = input.kind;
        event.data = input.code;
        event.modifiers = input.modifiers;
        // Other inputs go through the manager, which routes them to the focused field set in the
        // constructor.
        return rig.ui.manager->HandleEvent(event);
    }
    size_t CharacterMessages() const
    {
        size_t count = 0;
        // Each exact log line "dialog message 7 e" counts once; Typed("ab") over the initial text
        // gives 2.
        for (const std::string& line : rig.Messages())
            count += line == "dialog message 7 e";
        return count;
    }
    bool CompanionShown() const { return (companion->GetFlags() & kWindowVisible) != 0; }

    WidgetRig rig;
    ProbeModal* dialog = nullptr;
    ProbeWindow* companion = nullptr;
    TCustomTextEdit* edit = nullptr;
};

TEST(CustomTextEditTest, KeysAndClicks)
{
    // A companion "ok"; an initial text.
    const std::string ok = "enablewindow = 'ok', ";
    // With clearinitial, the label becomes initial text that the first click or edit removes.
    const std::string hint = "clearinitial = true, label = 'Your name', ";
    struct Case {
        const char* what;
        std::string fields;
        bool companionBefore;
        std::string clipboard;
        std::vector<Input> inputs;
        const char* text;
        int cursor;
        bool companionAfter;
        // One '1' or '0' per input in order, for whether it was handled; "1110" means the fourth
        // input was refused.
        const char* handled;
        // How many "dialog message 7 e" lines the inputs logged.
        size_t messages;
    } const cases[] = {
        // The initial text.
        {"the first letter replaces the initial text", ok + hint, false, "", Typed("ab"), "ab", 2, true, "11", 2},
        {"the first click removes it and goes no further", ok + hint, true, "", {kClickOnField}, "", 0, false, "1", 0},
        {"then the field is typed into", ok + hint, true, "", {kClickOnField, Char('x')}, "x", 1, true, "11", 1},
        {"a full field still takes the first letter", ok + hint + "length = 3", false, "", Typed("abcd"), "abc", 3,
         true, "1110", 3},
        {"Backspace on the initial text empties it", ok + hint, true, "", {kBackspace}, "", 0, false, "1", 1},
        {"Delete at its end empties it", ok + hint, true, "", {kDelete}, "", 0, false, "1", 0},
        {"an arrow empties it, the caret kept in the text",
         ok + hint,
         false,
         "",
         {kLeft, Char('a'), Char('b')},
         "ab",
         2,
         true,
         "111",
         2},
        {"Control+V replaces it", ok + hint, false, "pasted", {kPaste}, "pasted", 6, true, "1", 0},
        {"Control+V with an empty clipboard empties it", ok + hint, true, "", {kPaste}, "", 0, false, "0", 0},
        {"Enter empties it and goes on to the layer's default action", ok + hint, true, "", Typed("\r"), "", 0, false,
         "1", 0},
        {"without clearinitial a click is the text's",
         ok + "label = 'abc', ",
         false,
         "",
         {kClickOnField, kRight},
         "abc",
         3,
         false,
         "01",
         0},

        // The companion follows the text.
        {"Backspace inside", ok + "label = 'ab', ", false, "", {kBackspace}, "a", 1, true, "1", 1},
        {"Backspace that empties the field", ok + "label = 'a', ", true, "", {kBackspace}, "", 0, false, "1", 1},
        {"Backspace in an empty field", ok, false, "", {kBackspace}, "", 0, false, "0", 0},
        {"Delete inside", ok + "label = 'ab', ", false, "", {kLeft, kDelete}, "a", 1, true, "11", 0},
        {"Delete that empties the field", ok + "label = 'a', ", true, "", {kLeft, kDelete}, "", 0, false, "11", 0},
        {"Delete at the end", ok + "label = 'ab', ", false, "", {kDelete}, "ab", 2, false, "1", 0},
        {"arrows change no text", ok + "label = 'ab', ", false, "", {kLeft, kLeft, kRight}, "ab", 1, false, "111", 0},
        {"Control+V into an empty field", ok, false, "pasted", {kPaste}, "pasted", 6, true, "1", 0},
        {"Control+V with an empty clipboard", ok + "label = 'ab', ", false, "", {kPaste}, "ab", 2, false, "0", 0},
        {"a key into a full field", ok + "label = 'abc', length = 3, ", false, "", Typed("d"), "abc", 3, false, "0", 0},

        // Without a companion the field edits as any edit.
        {"no enablewindow", "label = 'a', ", false, "", Typed("bc"), "abc", 3, false, "11", 2},
        {"a companion that does not exist",
         "enablewindow = 'no', label = 'a', ",
         false,
         "",
         {kBackspace},
         "",
         0,
         false,
         "1",
         1},
        {"initial text without a companion", hint, false, "", Typed("z"), "z", 1, false, "1", 1},
    };
    // Each case gets a fresh dialog, so no text, clipboard or log carries over between cases.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FieldDialog d(c.fields, c.companionBefore);
        ASSERT_NE(d.edit, nullptr);
        // Set after the dialog is made and before any input, so Control+V reads this case's
        // clipboard, empty or not.
        d.rig.running.window.clipboard = c.clipboard;
        std::string handled;
        for (const Input& input : c.inputs)
            handled += d.Send(input) ? "1" : "0";
        EXPECT_EQ(Text(d.edit->GetText()), c.text);
        EXPECT_EQ(d.edit->GetCursor(), c.cursor);
        EXPECT_EQ(d.CompanionShown(), c.companionAfter);
        EXPECT_EQ(handled, c.handled);
        EXPECT_EQ(d.CharacterMessages(), c.messages);
        // The caret's blink shows the edited text: the initial text does not
        // come back.
        d.rig.now += TTextEdit::kBlinkPeriod;
        d.edit->UpdateDisplay();
        TSharedString shown = d.edit->GetDisplayText();
        shown.Replace("<cursor>", "", TSharedString::kReplaceAll);
        EXPECT_EQ(Text(shown), c.text);
    }
}

TEST(CustomTextEditTest, ScriptsMakeItForTheTypeTextEdit)
{
    // The companion starts hidden here, so the checks below show that making the edit does not
    // change its visibility.
    FieldDialog d("clearinitial = true, label = 'Type here', enablewindow = 'ok'", false);
    ASSERT_NE(d.edit, nullptr);
    EXPECT_STREQ(d.edit->GetClassName(), "TCustomTextEdit");
    // Every class in the chain up to TWindow must answer IsKindOf, and an unrelated class like
    // TImage must not.
    for (TClassId id :
         {TCustomTextEdit::GetClassId(), TTextEdit::GetClassId(), TText::GetClassId(), TWindow::GetClassId()})
        EXPECT_TRUE(d.edit->IsKindOf(id));
    EXPECT_FALSE(d.edit->IsKindOf(TImage::GetClassId()));
    // IsCleared stays false while the initial text is still in the field.
    EXPECT_FALSE(d.edit->IsCleared());
    EXPECT_EQ(d.edit->GetEnableWindowName(), TSharedString("ok"));
    // The initial text is shown, and the companion keeps the visibility the
    // screen gave it.
    EXPECT_EQ(Text(d.edit->GetText()), "Type here");
    EXPECT_FALSE(d.CompanionShown());

    // Without clearinitial the label is ordinary text, so the edit counts as cleared, and with no
    // enablewindow the shown companion stays shown.
    FieldDialog plain("label = 'name'", true);
    ASSERT_NE(plain.edit, nullptr);
    EXPECT_TRUE(plain.edit->IsCleared());
    EXPECT_TRUE(plain.edit->GetEnableWindowName().IsEmpty());
    EXPECT_TRUE(plain.CompanionShown());
}

TEST(CustomTextEditTest, TheTypingClicksAreKeptLoaded)
{
    FieldDialog d("", false);
    ASSERT_NE(d.edit, nullptr);
    EXPECT_EQ(d.edit->GetSounds().Size(), 4u);
    // kTypingSounds ends with a null pointer, which stops this loop.
    for (const char* const* name = TCustomTextEdit::kTypingSounds; *name; ++name)
        EXPECT_NE(d.edit->GetSounds().Find(*name), nullptr) << *name;

    // Missing files are logged; the field works without them.
    WidgetRig rig;
    rig.ui.manager->RegisterWindowType("TextEdit", &TCustomTextEdit::Create);
    ProbeModal* dialog = rig.ui.PushDialog("dialog", TRect(0, 0, 200, 100));
    // Cleared just before Make so the count below sees only the sound loading.
    rig.log.Clear();
    auto* edit = rig.Make<TCustomTextEdit>(dialog, "TextEdit{ name = 'e', w = 150, h = 20 }()", "e");
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->GetSounds().Size(), 0u);
    // Four log lines name sfx_typing_0, one for each missing click.
    EXPECT_EQ(rig.log.Count("sfx_typing_0"), 4) << rig.log.Text();
    rig.ui.manager->SetFocusWindow(edit);
    // A typed character is still taken and handled with no sounds loaded.
    EXPECT_TRUE(rig.ui.Key(kEventChar, 'a'));
    EXPECT_EQ(Text(edit->GetText()), "a");
}

}  // namespace
