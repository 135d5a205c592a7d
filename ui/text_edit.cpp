/*
 * Implements a single-line text edit on top of the text window. The edited text lives in m_text
 * with a caret index m_cursor. Every change goes through UpdateDisplay, which rebuilds an escaped
 * mark-up string and hands it to TText::SetText: stars for passwords, plus a <cursor> tag while
 * the edit is focused and in the visible blink phase. Key and character handlers ask the virtual
 * CanEdit before each change. Edits of one modal layer share one vector for Tab order.
 * EnsureTabGroup joins it lazily from Init, Draw or OnKeyDown and also starts the blink task,
 * whose timer calls keep the caret phase current.
 */
#include "ui/text_edit.h"

#include <algorithm>
#include <string_view>

#include "framework/platform.h"
#include "ui/lua_handles.h"
#include "ui/modal_window.h"
#include "ui/style_lookup.h"
#include "ui/text_markup.h"
#include "ui/window_manager.h"

namespace {

// Virtual-key codes the edit acts on.
constexpr uint8_t kKeyLeft = 37;
constexpr uint8_t kKeyRight = 39;
constexpr uint8_t kKeyInsert = 45;
constexpr uint8_t kKeyDelete = 46;
constexpr uint8_t kKeyV = 86;
constexpr uint8_t kKeyZ = 90;

// Character codes as they reach OnChar, as opposed to the key codes that OnKeyDown receives.
constexpr uint8_t kCharBackspace = 8;
constexpr uint8_t kCharTab = 9;
constexpr uint8_t kCharEnter = 13;

// A view over the shared string's bytes, sized by Length rather than by a terminating zero.
std::string_view View(const TSharedString& text)
{
    return std::string_view(text.CStr(), static_cast<size_t>(text.Length()));
}

// Finds the first other edit of a layer that belongs to a tab group: depth
// first, children front to back, not into the layers above it.
class TextSpider : public TWindowSpider {
public:
    explicit TextSpider(const TTextEdit* self) : m_self(self) { }

    // Returning false stops the walk at the first match. A window flagged as a modal root is not
    // descended into: returning true goes on with its siblings, so edits of a layer above are
    // never taken.
    bool Visit(TWindow* window) override
    {
        // Only edits already in a group count, so the newcomer joins that group instead of
        // starting another.
        if (window != m_self && window->IsKindOf(TTextEdit::GetClassId())) {
            auto* edit = static_cast<TTextEdit*>(window);
            if (!edit->GetTabGroup().empty()) {
                found = edit;
                return false;
            }
        }
        if (window->GetFlags() & kWindowModalRoot)
            return true;
        // The nested walk reuses this spider, so a match deep in the tree is seen through found
        // when the walk returns.
        window->ForEachChild(*this, false);
        return found == nullptr;
    }

    TTextEdit* found = nullptr;

private:
    const TTextEdit* m_self;
};

}  // namespace

TTextEdit::TTextEdit()
{
    SetFlagBits(kWindowTakesFocus, true);
    m_blinkClock.Start();
}

TTextEdit::~TTextEdit()
{
    // Takes this edit out of the shared group, so the others never tab to it once it is destroyed.
    if (m_tabGroup) {
        auto it = std::find(m_tabGroup->begin(), m_tabGroup->end(), this);
        if (it != m_tabGroup->end())
            m_tabGroup->erase(it);
    }
    DetachWindowAnim();
}

std::unique_ptr<TWindow> TTextEdit::Create()
{
    return std::make_unique<TTextEdit>();
}

TClassId TTextEdit::GetClassId()
{
    // The address of the creator function serves as a class identity that no other class shares.
    return reinterpret_cast<TClassId>(&TTextEdit::Create);
}

const char* TTextEdit::GetClassName() const
{
    return "TTextEdit";
}

bool TTextEdit::IsKindOf(TClassId id) const
{
    // Answers true for TTextEdit's id and for every id TText accepts.
    return id == GetClassId() || TText::IsKindOf(id);
}

void TTextEdit::Init(const TStyleLookup& style)
{
    // Joins the tab group first; nothing happens if the edit is not yet inside a modal layer.
    EnsureTabGroup();
    const bool password = style.GetBool("password", false);
    const double length = style.GetNumber("length", 10.0);
    const TSharedString ignore = style.GetString("ignore", TSharedString());

    // The label is the first text as it stands, never a string-table label.
    TWindowManager* manager = GetWindowManager();
    // SetLocalizeLabels returns the previous setting, which is restored after the base Init so
    // later windows keep it.
    const bool localize = manager ? manager->SetLocalizeLabels(false) : false;
    if (password)
        SetPassword(true);
    TText::Init(style);
    if (manager)
        manager->SetLocalizeLabels(localize);

    // Negative lengths become 0, which refuses every typed character; for example, a length of -3
    // gives a limit of 0.
    m_maxLength = std::max(LuaNumberToInt(length), 0);
    SetIgnore(ignore);
}

void TTextEdit::Draw()
{
    EnsureTabGroup();
    TText::Draw();
}

bool TTextEdit::OnTimer()
{
    // Each timer call refreshes the caret, then reschedules the task for the next change of phase.
    UpdateDisplay();
    ScheduleBlink();
    return true;
}

void TTextEdit::OnFocus(TWindow* previous)
{
    TText::OnFocus(previous);
    UpdateDisplay();
    ScheduleBlink();
    // The previous edit has just lost the focus, so this refresh drops its caret straight away
    // instead of leaving it drawn.
    if (previous != nullptr && previous != this && previous->IsKindOf(GetClassId()))
        static_cast<TTextEdit*>(previous)->UpdateDisplay();
}

uint32_t TTextEdit::NextBlinkChange(uint32_t time)
{
    // With 800 and 400: time 1000 gives phase 200, so 400 + 1 − 200 = 201 ms until the caret shows
    // at phase 401. Time 1500 gives phase 700, so 100 ms until it hides at phase 0 of the next
    // period.
    const uint32_t phase = time % kBlinkPeriod;
    return phase <= kBlinkHidden ? kBlinkHidden + 1 - phase : kBlinkPeriod - phase;
}

void TTextEdit::ScheduleBlink()
{
    TWindowAnim* task = GetWindowAnim();
    // Without a window animation task there is nothing to schedule.
    if (task == nullptr)
        return;
    TWindowManager* manager = GetWindowManager();
    // The task runs only while this edit has the focus; otherwise it is stopped, and OnFocus
    // starts it again.
    if (manager != nullptr && manager->GetFocusWindow() == this)
        task->Start(static_cast<int32_t>(NextBlinkChange(m_blinkClock.GetTime())), false, true, false);
    else
        task->Stop();
}

void TTextEdit::SetText(const TSharedString& text)
{
    // Sets the edited text directly, with no length limit, ignore filter or CanEdit check.
    m_text = text;
    m_cursor = m_text.Length();
    UpdateDisplay();
}

TSharedString TTextEdit::GetText() const
{
    return m_text;
}

void TTextEdit::SetPassword(bool on)
{
    m_password = on;
    UpdateDisplay();
}

bool TTextEdit::CanEdit(int kind, int character)
{
    // The base policy allows typing below the limit, moving and pasting, and declines Enter, Tab
    // and refused notices. At the limit, an insert first raises a refused notice so a derived edit
    // can react, then fails.
    switch (kind) {
    case kEditInsert:
        if (m_text.Length() < m_maxLength)
            return true;
        CanEdit(kEditRefused, character);
        return false;
    case kEditMove:
    case kEditPaste:
        return true;
    default:
        return false;
    }
}

std::vector<TTextEdit*> TTextEdit::GetTabGroup() const
{
    // Returns a copy, so the caller's list stays as it was while edits join or leave.
    return m_tabGroup ? *m_tabGroup : std::vector<TTextEdit*>();
}

void TTextEdit::EnsureTabGroup()
{
    if (m_tabGroup)
        return;
    TModalWindow* layer = GetModalParent();
    if (!layer)
        return;
    // The blink task starts here, the first time the edit finds a layer.
    StartAnim(kBlinkTick, true, true, false);
    TextSpider spider(this);
    layer->ForEachChild(spider, false);
    if (spider.found) {
        // Sharing the pointer means every edit of the group sees later joins and leaves; the
        // newcomer goes to the end of the Tab order.
        m_tabGroup = spider.found->m_tabGroup;
        m_tabGroup->push_back(this);
    } else {
        m_tabGroup = std::make_shared<TabGroup>(1, this);
    }
}

void TTextEdit::UpdateDisplay()
{
    const TSharedString shown = m_password
                                    ? TSharedString(std::string(static_cast<size_t>(m_text.Length()), '*').c_str())
                                    : m_text;
    const std::string_view text = View(shown);
    TSharedString display;
    TWindowManager* manager = GetWindowManager();
    if (manager && manager->GetFocusWindow() == this) {
        // The caret is visible in the second part of each period: phases 401 to 799 with the
        // present constants.
        const bool caret = m_blinkClock.GetTime() % kBlinkPeriod > kBlinkHidden;
        if (caret != m_caretShown) {
            m_caretShown = caret;
            InvalidateArea();  // the caret shows inside the edit
        }
        if (caret) {
            // The text is escaped piece by piece, so the caret lands between
            // the same characters as in the edited text.
            const size_t cursor = std::min(static_cast<size_t>(std::max(m_cursor, 0)), text.size());
            display = EscapeMarkup(text.substr(0, cursor));
            // A read-only edit still follows the blink phase but never gets the tag.
            if (m_editable)
                display += "<cursor>";
            display += EscapeMarkup(text.substr(cursor));
        } else {
            display = EscapeMarkup(text);
        }
    } else {
        if (m_caretShown) {
            m_caretShown = false;
            InvalidateArea();  // the caret leaves with the focus
        }
        display = EscapeMarkup(text);
    }
    TText::SetText(display);
}

void TTextEdit::Backspace()
{
    if (m_cursor <= 0)
        return;
    // The check above makes the erase index at least 0.
    m_text.Erase(m_cursor - 1, 1);
    --m_cursor;
    UpdateDisplay();
}

// Plain edits take the Latin-1 letters and signs (160 to 255) beside ASCII,
// so that a Spanish player can type "Inés Peña" or a lesson title with
// "lección"; the bytes 128 to 159 (the Windows typographic signs) stay for
// password edits.
bool TTextEdit::AcceptsCharacter(uint8_t character) const
{
    return character >= 32 && (character < 128 || character >= 160 || m_password);
}

bool TTextEdit::IsIgnored(uint8_t character) const
{
    return m_ignore.FindChar(static_cast<char>(character)) >= 0;
}

bool TTextEdit::OnChar(uint8_t character)
{
    // Read-only edits refuse every character, Tab and Enter included, and post no message.
    if (!m_editable)
        return false;
    bool result = false;
    if (character == kCharBackspace) {
        // Backspace is asked as a move. At the start of the text it becomes a refused notice,
        // which a derived edit may accept to keep the event handled.
        if (m_cursor > 0) {
            if (!CanEdit(kEditMove, character))
                return false;
            Backspace();
            result = true;
        } else {
            result = CanEdit(kEditRefused, character);
            if (!result)
                return false;
        }
    } else if (character == kCharTab) {
        result = CanEdit(kEditTab, character);
        if (!result) {
            // Tab moves the focus to the next edit of the layer and goes on
            // up the tree.
            if (m_tabGroup && !m_tabGroup->empty()) {
                auto it = std::find(m_tabGroup->begin(), m_tabGroup->end(), this);
                TTextEdit* next = m_tabGroup->front();
                if (it != m_tabGroup->end() && std::next(it) != m_tabGroup->end())
                    next = *std::next(it);
                if (TWindowManager* manager = GetWindowManager())
                    manager->SetFocusWindow(next);
            }
            return false;
        }
    } else if (character == kCharEnter) {
        result = CanEdit(kEditEnter, character);
        if (!result)
            return false;
    } else {
        if (!AcceptsCharacter(character))
            return false;
        // Ignored characters are consumed without changing the text, but still post the character
        // message.
        if (IsIgnored(character)) {
            result = true;  // swallowed
        } else {
            if (!CanEdit(kEditInsert, character))
                return false;
            const char typed[2] = {static_cast<char>(character), 0};
            // Inserts at the caret: text "ab", cursor 1 and a typed 'x' give "axb" with cursor 2.
            m_text = m_text.Substring(0, m_cursor) + TSharedString(typed) + m_text.Substring(m_cursor);
            ++m_cursor;
            UpdateDisplay();
            result = true;
        }
    }
    // Reached by every handled path; the early returns post nothing.
    if (TWindowManager* manager = GetWindowManager())
        manager->PostMessage(std::make_unique<TMessage>(kTextEditCharacter, GetName(), nullptr));
    return result;
}

bool TTextEdit::OnKeyDown(uint8_t key, int32_t modifiers)
{
    // Key handling joins a group too, so Tab can work on an edit that has not been drawn yet.
    EnsureTabGroup();
    switch (key) {
    case kKeyLeft:
        if (m_cursor > 0) {
            // CanEdit is asked only when the caret can actually move; at an end the switch breaks
            // to the refused notice below.
            if (!CanEdit(kEditMove, key))
                return false;
            --m_cursor;
            UpdateDisplay();
            return true;
        }
        break;
    case kKeyRight:
        if (m_cursor < m_text.Length()) {
            if (!CanEdit(kEditMove, key))
                return false;
            ++m_cursor;
            UpdateDisplay();
            return true;
        }
        break;
    case kKeyDelete:
        if (!m_editable)
            return false;
        // Delete at or past the end only raises the refused notice, yet counts as handled; a
        // delete never moves the caret.
        if (m_cursor >= m_text.Length()) {
            CanEdit(kEditRefused, key);
            return true;
        }
        m_text.Erase(m_cursor, 1);
        UpdateDisplay();
        return true;
    default:
        // Keys above Z are left to other handlers.
        if (key > kKeyZ)
            return false;
        if ((key == kKeyV && (modifiers & kModifierControl)) || key == kKeyInsert)
            return Paste();
        return false;
    }
    // Left at the start and Right at the end are refused but handled.
    CanEdit(kEditRefused, key);
    return true;
}

bool TTextEdit::Paste()
{
    // Asked with character 0, since no single key identifies a paste.
    if (!m_editable || !CanEdit(kEditPaste, 0))
        return false;
    TPlatform* platform = TPlatform::Get();
    const TSharedString clipboard = platform ? platform->GetClipboardText() : TSharedString();
    if (clipboard.IsEmpty())
        return false;
    // Pasted text keeps what typing would keep, then is cut to the limit.
    std::string kept;
    for (const char c : View(clipboard)) {
        const uint8_t character = static_cast<uint8_t>(c);
        if (AcceptsCharacter(character) && !IsIgnored(character))
            kept += c;
    }
    // The text is cut to the whole limit because the paste replaces it rather than adding to it: a
    // limit of 10 and 14 kept characters leaves the first 10.
    if (kept.size() > static_cast<size_t>(m_maxLength))
        kept.resize(static_cast<size_t>(m_maxLength));
    // If nothing on the clipboard is kept, the edit's text stays unchanged.
    if (kept.empty())
        return false;
    // SetText puts the caret at the end of the pasted text.
    SetText(TSharedString(kept.data(), static_cast<int>(kept.size())));
    return true;
}
