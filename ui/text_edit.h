// TTextEdit: the single-line text entry of the screens (player names,
// passwords, lesson titles). A text window whose shown text is made from the
// edited text: stars in password mode, and while the edit has the keyboard
// focus a caret ("<cursor>") that blinks with a period of 800 ms. It takes
// typing, Backspace, Delete, the left and right arrows, pasting (Control+V or
// Insert: the clipboard's text replaces the edit's) and Tab, which moves the
// focus on through the edits of its modal layer. Each character event it
// handles posts a kTextEditCharacter message named after it. CanEdit decides
// which edits are allowed, so that a derived edit can restrict input or react
// to refused keys. Scripts create it with the window type "TextEdit".
//
// Style: the text window's (its "label" is the first text, never looked up in
// the string table), "password", "length" (the most characters typing may
// reach, 10) and "ignore" (characters that are dropped when typed or pasted).
#pragma once

#include <memory>
#include <vector>

#include "framework/clock.h"
#include "ui/text.h"

class TTextEdit : public TText {
public:
    // What CanEdit is asked about.
    enum : int {
        kEditInsert = 0,   // a character is typed
        kEditMove = 1,     // Backspace, or the caret moves left or right
        kEditEnter = 2,    // Enter (refused: it goes on to the layer's default button)
        kEditTab = 3,      // Tab (refused: it moves the focus)
        kEditPaste = 4,    // the clipboard is pasted
        kEditRefused = 5,  // notice: a key was refused at a text end or at the limit
    };

    // The blink period and the part of it without caret (ms).
    static constexpr uint32_t kBlinkPeriod = 800;
    static constexpr uint32_t kBlinkHidden = 400;
    // The blink task's first look at the caret after the edit joins its
    // layer (ms). From then on the task comes back when the caret next shows
    // or hides while the edit has the focus, and stands still without it.
    static constexpr int32_t kBlinkTick = 200;

    TTextEdit();
    ~TTextEdit() override;

    // The creator of the type "TextEdit" and the class identity of TTextEdit.
    static std::unique_ptr<TWindow> Create();
    static TClassId GetClassId();

    const char* GetClassName() const override;
    bool IsKindOf(TClassId id) const override;
    void Init(const TStyleLookup& style) override;
    void Draw() override;
    // Brings the caret up to date; the blink task goes on (see kBlinkTick).
    bool OnTimer() override;
    // The caret at once and the blink task on; an edit that had the focus
    // before shows its text without a caret at once.
    void OnFocus(TWindow* previous) override;
    // Milliseconds from a time of the blink clock until the caret next shows
    // or hides.
    static uint32_t NextBlinkChange(uint32_t time);
    bool OnChar(uint8_t character) override;
    bool OnKeyDown(uint8_t key, int32_t modifiers) override;
    // The edited text; the caret moves to its end.
    void SetText(const TSharedString& text) override;
    // The edited text (never the shown one).
    TSharedString GetText() const override;
    // Whether the edit of the kind may happen; `character` is the character
    // or key that asks.
    virtual bool CanEdit(int kind, int character);

    void SetPassword(bool on);
    bool IsPassword() const { return m_password; }
    void SetIgnore(const TSharedString& characters) { m_ignore = characters; }
    int GetMaxLength() const { return m_maxLength; }
    int GetCursor() const { return m_cursor; }
    bool IsEditable() const { return m_editable; }
    bool IsCaretShown() const { return m_caretShown; }
    // The text handed to the text engine.
    TSharedString GetDisplayText() const { return TText::GetText(); }

    // Makes the shown text from the edited text, the caret and the blink.
    void UpdateDisplay();
    // Removes the character before the caret.
    void Backspace();
    // Joins the tab group of the edits of the modal layer (the first other
    // edit found gives it) and starts the blink task; nothing when the edit
    // has a group already or is in no layer.
    void EnsureTabGroup();
    // The edits of the group in Tab order; empty while the edit has none.
    std::vector<TTextEdit*> GetTabGroup() const;

protected:
    // A read-only edit takes no characters, deletes and pastes nothing and
    // shows no caret.
    void SetEditable(bool on) { m_editable = on; }

private:
    using TabGroup = std::vector<TTextEdit*>;

    // Has the blink task come back when the caret next changes, or stand
    // still while the edit has no focus.
    void ScheduleBlink();
    // Whether typing (or pasting) keeps the character.
    bool AcceptsCharacter(uint8_t character) const;
    bool IsIgnored(uint8_t character) const;
    // Replaces the text with what the clipboard holds; false when nothing
    // was pasted.
    bool Paste();

    int m_maxLength = 10;
    std::shared_ptr<TabGroup> m_tabGroup;  // shared by the edits of one layer
    TSharedString m_text;
    int m_cursor = 0;
    bool m_editable = true;
    bool m_password = false;
    bool m_caretShown = false;
    TSharedString m_ignore;
    TClock m_blinkClock;
};
