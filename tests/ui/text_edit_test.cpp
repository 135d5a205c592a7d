// The text edit: made from script tables ("TextEdit"); typing, Backspace,
// Delete, arrows, Enter and Tab through the window manager giving the text,
// the caret, the shown text, what CanEdit was asked, the character messages
// and what the edit handled; Tab through the edits of a layer; the caret's
// blink; pasting from the clipboard; single-byte text shown as it stands;
// frames of an edit with and without its caret and in password mode.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "tests/platform/raster_test_util.h"
#include "tests/ui/widget_test_support.h"
#include "ui/text_edit.h"
#include "ui/text_layout.h"

namespace {

using widget_test::WidgetRig;

// An edit that notes every question to CanEdit ("kind:character"), refuses
// the kinds it is told to, and notes whether it handled each character and
// key ("1" or "0").
class RecordingEdit : public TTextEdit {
public:
    // Factory that DialogWithEdit registers under "RecordingEdit", so a script table with that
    // name builds this subclass instead of a plain TTextEdit.
    static std::unique_ptr<TWindow> Create() { return std::make_unique<RecordingEdit>(); }

    // Each question is noted before it is answered, so refused questions appear in `asked` too.
    // For example, typing "abcd" with length 3 records "0:97 0:98 0:99 0:100 5:100".
    bool CanEdit(int kind, int character) override
    {
        asked += (asked.empty() ? "" : " ") + std::to_string(kind) + ":" + std::to_string(character);
        // A kind in `refuse` is answered false without reaching the base class. The paste cases
        // put TTextEdit::kEditPaste here to see the paste dropped.
        if (refuse.count(kind))
            return false;
        return TTextEdit::CanEdit(kind, character);
    }
    // Both overrides pass the base result through unchanged, so the manager's routing is the same
    // as for a plain edit; they only add one character to `handled` per call.
    bool OnChar(uint8_t character) override { return Note(TTextEdit::OnChar(character)); }
    bool OnKeyDown(uint8_t key, int32_t modifiers) override { return Note(TTextEdit::OnKeyDown(key, modifiers)); }

    // Kind:character pairs that CanEdit was given, in call order and joined by single spaces;
    // empty when nothing asked.
    std::string asked;
    // One "1" or "0" per OnChar or OnKeyDown call, in order. For example, "1110" means the fourth
    // of four characters was not handled.
    std::string handled;
    // Kinds that CanEdit refuses; empty unless a test fills it after construction.
    std::set<int> refuse;

private:
    // Returns `result` unchanged so the caller can wrap the base call inline.
    bool Note(bool result)
    {
        handled += result ? "1" : "0";
        return result;
    }
};

// One input: a character or a key press with modifiers.
struct Input {
    // kEventChar or kEventKeyDown; copied into TEvent::kind by DialogWithEdit::Send.
    int kind;
    // The character for kEventChar, or the key code for kEventKeyDown; goes into TEvent::data.
    int code;
    int modifiers = 0;
};

// Each byte is cast through uint8_t, so a byte such as 0xE9 arrives as 233 rather than as a
// negative int.
std::vector<Input> Typed(const std::string& text)
{
    std::vector<Input> inputs;
    for (char c : text)
        inputs.push_back({kEventChar, static_cast<uint8_t>(c)});
    return inputs;
}

Input KeyPress(int key, int modifiers = 0)
{
    return Input{kEventKeyDown, key, modifiers};
}

// A dialog with one focused edit "e" made from `fields`, the caret moved to
// `caret` and shown (the blink in its visible half); the notes cleared.
struct DialogWithEdit {
    // A caret of -1 leaves the cursor where the script put it, at the end of the label.
    DialogWithEdit(const std::string& fields, int caret = -1)
    {
        // The type must be registered before the script below names it, or Make finds no window
        // type.
        rig.ui.manager->RegisterWindowType("RecordingEdit", &RecordingEdit::Create);
        dialog = rig.ui.PushDialog("dialog", TRect(0, 0, 200, 100));
        TTextEdit* made = rig.Make<TTextEdit>(
            dialog, "RecordingEdit{ name = 'e', x = 10, y = 10, w = 150, h = 20, " + fields + " }()", "e");
        edit = static_cast<RecordingEdit*>(made);
        // On failure the helper stops early; every test asserts `edit` is not null before using
        // it.
        if (!edit)
            return;
        rig.ui.manager->SetFocusWindow(edit);
        // 500 ms into the blink period falls in the shown half (401 to 799 in TheCaretBlinks), so
        // the display text carries "<cursor>".
        rig.now += 500;
        // Moves left one step per key from the current cursor down to `caret`. For example, label
        // 'abc' with caret 1 starts at 3 and sends two Left keys; these also go through CanEdit
        // and the notes, hence the clearing below.
        for (int i = edit->GetCursor(); caret >= 0 && i > caret; --i)
            Send(KeyPress(37));
        // Rebuilds the display text after the caret moves, so a case with no inputs still sees the
        // caret in place.
        edit->UpdateDisplay();
        edit->asked.clear();
        edit->handled.clear();
        rig.ui.log.clear();
    }
    // Goes through the window manager rather than calling the edit, so focus routing and the
    // dialog's messages are part of what is tested.
    void Send(const Input& input)
    {
        TEvent event;
        event.kind = input.kind;
        event.data = input.code;
        event.modifiers = input.modifiers;
        rig.ui.manager->HandleEvent(event);
    }
    // Counts only exact "dialog message 7 e" lines, the message the dialog gets for a character
    // the edit took; other messages, such as Enter's default action, are not counted.
    size_t CharacterMessages() const
    {
        size_t count = 0;
        for (const std::string& line : rig.Messages())
            count += line == "dialog message 7 e";
        return count;
    }

    WidgetRig rig;
    ProbeModal* dialog = nullptr;
    RecordingEdit* edit = nullptr;
};

// Builds the string from the length, not from a terminator, so every byte of the text is compared.
std::string Text(const TSharedString& text)
{
    return std::string(text.CStr(), static_cast<size_t>(text.Length()));
}

TEST(TextEditTest, ScriptsCreateTextEdits)
{
    WidgetRig rig;
    // The host maps the script name "TextEdit" to TTextEdit's own factory.
    EXPECT_EQ(rig.host->FindWindowType("TextEdit"), &TTextEdit::Create);
    ProbeModal* dialog = rig.ui.PushDialog("dialog", TRect(0, 0, 200, 100));
    // The label is the first text, not a string-table label, and the label
    // flag is put back afterwards.
    rig.host->SetLocalizeLabels(true);
    // With label localizing switched on, the label is still taken as the literal first text. The
    // negative length is read here as no limit, shown by GetMaxLength returning 0.
    TTextEdit* edit = rig.Make<TTextEdit>(
        dialog, "TextEdit{ name = 'e', w = 100, h = 20, label = 'name', length = -4 }()", "e");
    ASSERT_NE(edit, nullptr);
    EXPECT_TRUE(rig.host->IsLocalizingLabels());
    EXPECT_STREQ(edit->GetClassName(), "TTextEdit");
    EXPECT_TRUE(edit->IsKindOf(TText::GetClassId()));
    EXPECT_EQ(Text(edit->GetText()), "name");
    // A new edit puts its cursor after the last character, here 4 for "name".
    EXPECT_EQ(edit->GetCursor(), 4);
    EXPECT_EQ(edit->GetMaxLength(), 0);
    EXPECT_TRUE(edit->GetFlags() & kWindowTakesFocus);
    // An edit alone on its layer forms a tab group of one.
    EXPECT_EQ(edit->GetTabGroup(), std::vector<TTextEdit*>{edit});
    // A click gives it the focus.
    rig.ui.Send(kEventMouseDown, 5, 5);
    // A mouse-down inside the edit's box gives it the focus through the manager.
    EXPECT_EQ(rig.ui.manager->GetFocusWindow(), edit);
}

TEST(TextEditTest, Typing)
{
    // `caret` -1 means the cursor stays at the end; `display` is the shown text with the
    // "<cursor>" tag; `messages` counts character messages to the dialog.
    struct Case {
        const char* what;
        const char* fields;
        int caret;
        std::vector<Input> inputs;
        const char* text;
        int cursor;
        const char* display;
        const char* asked;
        size_t messages;
        const char* handled;
    } const cases[] = {
        {"typing into an empty edit", "", -1, Typed("ab"), "ab", 2, "ab<cursor>", "0:97 0:98", 2, "11"},
        {"typing between two characters", "label = 'ac'", 1, Typed("b"), "abc", 2, "ab<cursor>c", "0:98", 1, "1"},
        {"an eleventh character is refused", "label = 'abcdefghij'", -1, Typed("k"), "abcdefghij", 10,
         "abcdefghij<cursor>", "0:107 5:107", 0, "0"},
        {"a limit of 3", "length = 3", -1, Typed("abcd"), "abc", 3, "abc<cursor>", "0:97 0:98 0:99 0:100 5:100", 3,
         "1110"},
        {"Backspace", "label = 'abc'", 2, Typed("\b"), "ac", 1, "a<cursor>c", "1:8", 1, "1"},
        {"Backspace at the start", "label = 'abc'", 0, Typed("\b"), "abc", 0, "<cursor>abc", "5:8", 0, "0"},
        {"left twice",
         "label = 'abc'",
         -1,
         {KeyPress(37), KeyPress(37)},
         "abc",
         1,
         "a<cursor>bc",
         "1:37 1:37",
         0,
         "11"},
        {"right", "label = 'abc'", 1, {KeyPress(39)}, "abc", 2, "ab<cursor>c", "1:39", 0, "1"},
        {"left at the start is refused but handled",
         "label = 'abc'",
         0,
         {KeyPress(37)},
         "abc",
         0,
         "<cursor>abc",
         "5:37",
         0,
         "1"},
        {"right at the end is refused but handled",
         "label = 'abc'",
         -1,
         {KeyPress(39)},
         "abc",
         3,
         "abc<cursor>",
         "5:39",
         0,
         "1"},
        {"Delete", "label = 'abc'", 1, {KeyPress(46)}, "ac", 1, "a<cursor>c", "", 0, "1"},
        {"Delete at the end", "label = 'abc'", -1, {KeyPress(46)}, "abc", 3, "abc<cursor>", "5:46", 0, "1"},
        {"password stars", "label = 'abc', password = true", 2, {}, "abc", 2, "**<cursor>*", "", 0, ""},
        {"ignored characters are swallowed", "ignore = ' -'", -1, Typed("a b-c"), "abc", 3, "abc<cursor>",
         "0:97 0:98 0:99", 5, "11111"},
        {"control characters are refused silently", "", -1, Typed("\x16\x01\x1b"), "", 0, "<cursor>", "", 0, "000"},
        {"233 is taken in a plain edit", "", -1, Typed("\xE9"), "\xE9", 1, "\xC3\xA9<cursor>", "0:233", 1, "1"},
        {"128 to 159 are refused in a plain edit", "", -1, Typed("\x80\x93\x9F"), "", 0, "<cursor>", "", 0, "000"},
        {"233 is taken in a password edit", "password = true", -1, Typed("\xE9"), "\xE9", 1, "*<cursor>", "0:233", 1,
         "1"},
        {"Enter goes on to the layer", "label = 'a'", -1, Typed("\r"), "a", 1, "a<cursor>", "2:13", 0, "0"},
        {"Tab goes on up the tree", "label = 'a'", -1, Typed("\t"), "a", 1, "a<cursor>", "3:9", 0, "0"},
        {"other keys are not the edit's",
         "label = 'a'",
         -1,
         {KeyPress(112), KeyPress(65), KeyPress(86)},
         "a",
         1,
         "a<cursor>",
         "",
         0,
         "000"},
        {"typed mark-up shows as it is", "", -1, Typed("<b>\\"), "<b>\\", 4, "\\<b>\\\\<cursor>", "0:60 0:98 0:62 0:92",
         4, "1111"},
    };
    // A new dialog and edit for each case, so neither the notes nor the text carry over from one
    // case to the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Besides the dialog and edit, the constructor clears `asked`, `handled` and the log, so
        // the checks below see only this case's inputs.
        DialogWithEdit d(c.fields, c.caret);
        ASSERT_NE(d.edit, nullptr);
        for (const Input& input : c.inputs)
            d.Send(input);
        EXPECT_EQ(Text(d.edit->GetText()), c.text);
        EXPECT_EQ(d.edit->GetCursor(), c.cursor);
        EXPECT_EQ(Text(d.edit->GetDisplayText()), c.display);
        EXPECT_EQ(d.edit->asked, c.asked);
        EXPECT_EQ(d.CharacterMessages(), c.messages);
        EXPECT_EQ(d.edit->handled, c.handled);
    }
}

TEST(TextEditTest, EnterPressesTheLayersDefaultAction)
{
    DialogWithEdit d("label = 'a'");
    ASSERT_NE(d.edit, nullptr);
    // Character 13 is sent as a char event, not as a key press.
    d.Send({kEventChar, 13});
    // The edit passes Enter on; the layer turns it into its default action,
    // handed to the focus window and on up to the layer.
    EXPECT_EQ(d.rig.Messages(), std::vector<std::string>{"dialog message 2 "});
}

TEST(TextEditTest, TabMovesThroughTheEditsOfALayer)
{
    WidgetRig rig;
    ProbeModal* dialog = rig.ui.PushDialog("dialog", TRect(0, 0, 300, 200));
    // Edits made by one script while the dialog is on top join its group in creation order.
    ASSERT_EQ(rig.Lua("TextEdit{ name = 'e1', y = 0, w = 100, h = 20 }() "
                      "TextEdit{ name = 'e2', y = 30, w = 100, h = 20 }() "
                      "TextEdit{ name = 'e3', y = 60, w = 100, h = 20 }()"),
              "");
    auto* e1 = static_cast<TTextEdit*>(dialog->FindChild("e1", 1));
    auto* e2 = static_cast<TTextEdit*>(dialog->FindChild("e2", 1));
    auto* e3 = static_cast<TTextEdit*>(dialog->FindChild("e3", 1));
    ASSERT_TRUE(e1 && e2 && e3);
    EXPECT_EQ(e1->GetTabGroup(), (std::vector<TTextEdit*>{e1, e2, e3}));
    // All members share one group, so any edit gives the same list.
    EXPECT_EQ(e3->GetTabGroup(), e1->GetTabGroup());

    rig.ui.manager->SetFocusWindow(e1);
    // Tab goes to the next edit in group order and wraps from e3 back to e1.
    for (TTextEdit* next : {e2, e3, e1, e2}) {
        // Key returns false for each Tab while the focus still moves.
        EXPECT_FALSE(rig.ui.Key(kEventChar, 9));
        EXPECT_EQ(rig.ui.manager->GetFocusWindow(), next);
    }
    // Moving the focus with Tab sends the dialog no messages.
    EXPECT_TRUE(rig.Messages().empty());

    // A layer above has a group of its own; an edit made later below it
    // joins the group of its own layer.
    ProbeModal* above = rig.ui.PushDialog("above", TRect(0, 0, 100, 100));
    // While `above` is on top, the new edit joins above's group and not the dialog's.
    ASSERT_EQ(rig.Lua("TextEdit{ name = 'f1', w = 100, h = 20 }()"), "");
    auto* f1 = static_cast<TTextEdit*>(above->FindChild("f1", 1));
    ASSERT_NE(f1, nullptr);
    EXPECT_EQ(f1->GetTabGroup(), std::vector<TTextEdit*>{f1});
    // Pushing the dialog again puts it back on top, so the next script makes its edit there.
    rig.host->PushWindow(dialog);
    ASSERT_EQ(rig.Lua("TextEdit{ name = 'e4', y = 90, w = 100, h = 20 }()"), "");
    auto* e4 = static_cast<TTextEdit*>(dialog->FindChild("e4", 1));
    ASSERT_NE(e4, nullptr);
    // e4 is added at the end of the dialog's group, after the three made earlier.
    EXPECT_EQ(e4->GetTabGroup(), (std::vector<TTextEdit*>{e1, e2, e3, e4}));
    // The other layer's group stays as it was.
    EXPECT_EQ(f1->GetTabGroup(), std::vector<TTextEdit*>{f1});

    // An edit that goes leaves its group.
    dialog->RemoveChild(e2);
    // Deleting the edit takes it out of the group; the remaining members keep their order.
    delete e2;
    EXPECT_EQ(e1->GetTabGroup(), (std::vector<TTextEdit*>{e1, e3, e4}));
}

TEST(TextEditTest, TheCaretBlinks)
{
    WidgetRig rig;
    ProbeModal* dialog = rig.ui.PushDialog("dialog", TRect(0, 0, 200, 100));
    // The edit is made at `start`, so every blink time below counts from this value.
    const uint32_t start = rig.now;  // the edit's blink clock starts with it
    TTextEdit* edit = rig.Make<TTextEdit>(dialog, "TextEdit{ name = 'e', w = 100, h = 20, label = 'ab' }()", "e");
    ASSERT_NE(edit, nullptr);
    // Without the focus there is no caret.
    rig.now = start + 500;
    // OnTimer returns true whether or not the edit has the focus.
    EXPECT_TRUE(edit->OnTimer());
    EXPECT_EQ(Text(edit->GetDisplayText()), "ab");
    EXPECT_FALSE(edit->IsCaretShown());

    // Focused at the start of a period: no caret yet.
    rig.now = start;
    // The focus comes at `start`, phase 0 of an 800 ms period.
    rig.ui.manager->SetFocusWindow(edit);
    struct Phase {
        uint32_t time;
        bool shown;
        bool redraw;
    } const phases[] = {
        {0, false, false},  {400, false, false}, {401, true, true},
        {799, true, false}, {800, false, true},  {1201, true, true},
    };
    for (const Phase& p : phases) {
        SCOPED_TRACE(p.time);
        rig.Settle();
        rig.now = start + p.time;
        // Each phase sets the clock and calls OnTimer directly; the shown state and display text
        // follow from the time alone.
        EXPECT_TRUE(edit->OnTimer());
        EXPECT_EQ(edit->IsCaretShown(), p.shown);
        EXPECT_EQ(Text(edit->GetDisplayText()), p.shown ? "ab<cursor>" : "ab");
        EXPECT_EQ(rig.ui.manager->IsInvalidated(), p.redraw);
    }

    // The layer's task comes back when the caret changes, and only then.
    rig.now = start + 1700;  // hidden
    // 1700 is 100 into its period (1700 - 1600), so hidden; the task waits 401 - 100 = 301 ms.
    rig.ui.Tick();
    EXPECT_FALSE(edit->IsCaretShown());
    ASSERT_NE(edit->GetWindowAnim(), nullptr);
    EXPECT_EQ(edit->GetWindowAnim()->GetDelay(), 301u) << "it shows again at phase 401";
    rig.now = start + 2001;  // shown
    // 2001 is 401 into its period (2001 - 1600), so shown; it hides at 800, 399 ms later.
    rig.ui.Tick();
    EXPECT_TRUE(edit->IsCaretShown());
    EXPECT_EQ(edit->GetWindowAnim()->GetDelay(), 399u) << "it hides at the end of the period";

    // The focus moves to another edit: the caret leaves at once, and the
    // edit without the focus lets its task stand still.
    TTextEdit* other = rig.Make<TTextEdit>(dialog, "TextEdit{ name = 'f', y = 40, w = 100, h = 20 }()", "f");
    ASSERT_NE(other, nullptr);
    // Losing the focus hides the caret and drops "<cursor>" from the text at once, without waiting
    // for a tick.
    rig.ui.manager->SetFocusWindow(other);
    EXPECT_FALSE(edit->IsCaretShown());
    EXPECT_EQ(Text(edit->GetDisplayText()), "ab");
    // `other` was made at 2001, so it sits at phase 0 of its own clock and waits the full 401 ms
    // to show.
    EXPECT_EQ(other->GetWindowAnim()->GetDelay(), 401u) << "its own clock has just started";
    EXPECT_TRUE(edit->OnTimer());
    // After OnTimer the unfocused edit's task is stopped.
    EXPECT_TRUE(edit->GetWindowAnim()->IsStopped());
}

TEST(TextEditTest, PastingFromTheClipboard)
{
    struct Case {
        const char* what;
        const char* fields;
        std::string clipboard;  // Windows-1252, as the platform window hands it over
        Input key;
        // Adds kEditPaste to the refuse set, so CanEdit answers false for the paste.
        bool refusePaste;
        const char* text;
        int cursor;
        const char* asked;
        const char* handled;
    } const cases[] = {
        {"Control+V replaces the text, cut to the limit", "label = 'xy', length = 5", "hello world",
         KeyPress(86, kModifierControl), false, "hello", 5, "4:0", "1"},
        {"Insert pastes with any modifiers", "label = 'xy'", "abc", KeyPress(45, kModifierShift), false, "abc", 3,
         "4:0", "1"},
        {"V alone does not paste", "label = 'xy'", "abc", KeyPress(86), false, "xy", 2, "", "0"},
        {"an empty clipboard", "label = 'xy'", "", KeyPress(86, kModifierControl), false, "xy", 2, "4:0", "0"},
        {"refused by CanEdit", "label = 'xy'", "abc", KeyPress(86, kModifierControl), true, "xy", 2, "4:0", "0"},
        {"what typing refuses goes before the cut", "label = 'xy', ignore = '-', length = 3", "a\tb-c-d",
         KeyPress(86, kModifierControl), false, "abc", 3, "4:0", "1"},
        {"accents are kept in a plain edit", "label = 'xy'",
         "\xE9"
         "1\x80",
         KeyPress(86, kModifierControl), false,
         "\xE9"
         "1",
         2, "4:0", "1"},
        {"accents in a password edit", "label = 'xy', password = true",
         "\xE9"
         "1",
         KeyPress(86, kModifierControl), false,
         "\xE9"
         "1",
         2, "4:0", "1"},
        {"nothing that typing would keep", "label = 'xy'", "\t\n", KeyPress(86, kModifierControl), false, "xy", 2,
         "4:0", "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DialogWithEdit d(c.fields);
        ASSERT_NE(d.edit, nullptr);
        // The clipboard is set after the constructor, so the text the platform window hands over
        // is whatever this case gives.
        d.rig.running.window.clipboard = c.clipboard;
        if (c.refusePaste)
            d.edit->refuse.insert(TTextEdit::kEditPaste);
        // One key press is the whole paste; no char events are sent.
        d.Send(c.key);
        EXPECT_EQ(Text(d.edit->GetText()), c.text);
        EXPECT_EQ(d.edit->GetCursor(), c.cursor);
        EXPECT_EQ(d.edit->asked, c.asked);
        EXPECT_EQ(d.edit->handled, c.handled);
        // A paste sends the dialog no character messages, even when it changes the text.
        EXPECT_EQ(d.CharacterMessages(), 0u);
    }

    // The platform's character 22 that follows Control+V is refused without
    // a message.
    DialogWithEdit d("label = 'xy'");
    d.rig.running.window.clipboard = "pasted";
    d.Send(KeyPress(86, kModifierControl));
    // Character 22 after the paste is not handled, so `handled` ends in "0", and it neither
    // changes the text nor sends a message.
    d.Send({kEventChar, 22});
    EXPECT_EQ(Text(d.edit->GetText()), "pasted");
    EXPECT_EQ(d.edit->handled, "10");
    EXPECT_EQ(d.CharacterMessages(), 0u);
}

TEST(TextEditTest, SingleByteTextIsShownAsItStands)
{
    WidgetRig rig;
    // Every character 10 pixels wide.
    rig.fonts.Add("fonts/fixed.mvec", text_test::FixedFont(U"abcx<>/\\\u00F1\u00E9\u20AC"));
    // The dialog is wider than the 200-pixel edit, so the edit's box is not cut by its layer.
    ProbeModal* dialog = rig.ui.PushDialog("dialog", TRect(0, 0, 300, 100));
    TTextEdit* edit = rig.Make<TTextEdit>(
        dialog, "TextEdit{ name = 'e', w = 200, h = 20, font = {'fonts/fixed.mvec', 10}, length = 20 }()", "e");
    ASSERT_NE(edit, nullptr);
    struct Case {
        std::string raw;
        std::string display;
    } const cases[] = {
        {"<b>x</b>", "\\<b>x\\</b>"}, {"a\\b", "a\\\\b"},       {"\xF1", "\xC3\xB1"},
        {"caf\xE9", "caf\xC3\xA9"},   {"\x80", "\xE2\x82\xAC"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.raw);
        // GetText returns the bytes as set; only the display text escapes mark-up and shows bytes
        // above 127 as UTF-8.
        edit->SetText(c.raw.c_str());
        EXPECT_EQ(Text(edit->GetText()), c.raw);
        EXPECT_EQ(Text(edit->GetDisplayText()), c.display);
        // One glyph per character of the edited text: as wide as as many x.
        const TRect bounds = edit->GetTextBounds();
        // The same number of 'x' gives a reference width of one glyph per raw byte. For example,
        // "a\\b" (3 bytes) must be as wide as "xxx", though its display has four bytes.
        edit->SetText(std::string(c.raw.size(), 'x').c_str());
        const TRect reference = edit->GetTextBounds();
        EXPECT_EQ(bounds.right - bounds.left, reference.right - reference.left);
        // A zero width would let two empty bounds compare equal, so the width must also be
        // positive.
        EXPECT_GT(bounds.right - bounds.left, 0);
    }
}

TEST(TextEditTest, FramesWithAndWithoutTheCaretAndInPasswordMode)
{
    struct Frame {
        const char* golden;
        const char* focused;
        // 500 falls in the caret's shown half and 100 in its hidden half, by the blink timing
        // checked above.
        uint32_t phase;
    } const frames[] = {
        {"text_edit_caret_shown", "plain", 500},
        {"text_edit_caret_hidden", "plain", 100},
        {"text_edit_password", "secret", 500},
    };
    for (const Frame& f : frames) {
        SCOPED_TRACE(f.golden);
        // Each frame gets a new rig the size of the golden image, so no focus, caret or clock
        // state carries over between frames.
        WidgetRig rig(160, 56);
        ProbeModal* dialog = rig.ui.PushDialog("dialog", TRect(0, 0, 160, 56));
        const uint32_t start = rig.now;
        ASSERT_EQ(rig.Lua("local font = {'fonts/text_sample.mvec', 16, {0, 0, 0.4, 1}} "
                          "TextEdit{ name = 'plain', x = 4, y = 4, w = 150, h = 22, font = font, "
                          "label = 'Tolva <\\241>', length = 20 }() "
                          "TextEdit{ name = 'secret', x = 4, y = 30, w = 150, h = 22, font = font, "
                          "label = 'clave', password = true }()"),
                  "");
        auto* edit = static_cast<TTextEdit*>(dialog->FindChild(f.focused, 1));
        ASSERT_NE(edit, nullptr);
        rig.ui.manager->SetFocusWindow(edit);
        // Two Left keys sent straight to the edit put the caret two characters before the end,
        // away from the last glyph in the picture.
        edit->OnKeyDown(37, 0);
        edit->OnKeyDown(37, 0);
        rig.now = start + f.phase;
        // The clock is moved after the keys, so UpdateDisplay shows or hides the caret for this
        // frame's phase.
        edit->UpdateDisplay();
        const platform::Surface& frame = rig.DrawFrame(TColorF(1.0f, 1.0f, 1.0f, 1.0f));
        // Compared with the named golden image kept under "widgets".
        EXPECT_TRUE(raster_test::MatchesGolden(frame, f.golden, "widgets"));
    }
}

}  // namespace
