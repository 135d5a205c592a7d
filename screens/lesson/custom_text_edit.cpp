/*
 * A text edit that can hold a pending initial text, removed by the first click or edit query, and
 * that shows or hides a named companion window to match whether the field is empty. The three
 * input handlers run through FollowingText, which compares the text before and after and calls
 * UpdateEnableWindow only on a change. ClearInitialText is guarded by m_cleared, so the text is
 * emptied at most once.
 */
#include "screens/lesson/custom_text_edit.h"

#include "ui/modal_window.h"
#include "ui/style_lookup.h"
#include "ui/window_manager.h"

// The constructor hands this list to m_sounds; the null entry is what ends it.
const char* const TCustomTextEdit::kTypingSounds[] = {
    "audio/sfx/sfx_typing_01.ogg?group=1000", "audio/sfx/sfx_typing_02.ogg?group=1000",
    "audio/sfx/sfx_typing_03.ogg?group=1000", "audio/sfx/sfx_typing_04.ogg?group=1000", nullptr};

TCustomTextEdit::TCustomTextEdit()
{
    m_sounds.AddAssets(kTypingSounds);
}

TCustomTextEdit::~TCustomTextEdit() = default;

std::unique_ptr<TWindow> TCustomTextEdit::Create()
{
    return std::make_unique<TCustomTextEdit>();
}

TClassId TCustomTextEdit::GetClassId()
{
    // The address of each class's own Create serves as its identity, so each class with its own
    // creator gets a distinct value.
    return reinterpret_cast<TClassId>(&TCustomTextEdit::Create);
}

const char* TCustomTextEdit::GetClassName() const
{
    return "TCustomTextEdit";
}

bool TCustomTextEdit::IsKindOf(TClassId id) const
{
    return id == GetClassId() || TTextEdit::IsKindOf(id);
}

void TCustomTextEdit::Init(const TStyleLookup& style)
{
    // The flag is inverted: "clearinitial" true leaves m_cleared false, marking the style's text
    // as pending removal.
    m_cleared = !style.GetBool("clearinitial", false);
    m_enableWindow = style.GetString("enablewindow", TSharedString());
    TTextEdit::Init(style);
}

template <class Handler> bool TCustomTextEdit::FollowingText(Handler handler)
{
    const TSharedString before = GetText();
    const bool handled = handler();
    // Only a real change reaches the companion, so keys the base edit ignores leave its visibility
    // as it was.
    if (GetText() != before)
        UpdateEnableWindow();
    return handled;
}

bool TCustomTextEdit::OnMouseUp(const TWindowPoint& point)
{
    if (m_cleared)
        return TTextEdit::OnMouseUp(point);
    // The base edit never sees this click, so it places no caret; once m_cleared is set, later
    // clicks go to the base edit.
    return FollowingText([this] {
        ClearInitialText();
        return true;
    });
}

bool TCustomTextEdit::OnChar(uint8_t character)
{
    return FollowingText([&] { return TTextEdit::OnChar(character); });
}

bool TCustomTextEdit::OnKeyDown(uint8_t key, int32_t modifiers)
{
    return FollowingText([&] {
        const bool handled = TTextEdit::OnKeyDown(key, modifiers);
        // An arrow that emptied the initial text has moved a caret that was
        // already at the start: it goes back into the text.
        if (GetCursor() < 0 || GetCursor() > GetText().Length())
            TTextEdit::SetText(GetText());
        return handled;
    });
}

void TCustomTextEdit::ClearInitialText()
{
    if (m_cleared)
        return;
    m_cleared = true;
    // The edited text and the caret: emptying only the text shown would bring
    // the initial text back at the caret's next blink.
    TTextEdit::SetText(TSharedString());
}

bool TCustomTextEdit::CanEdit(int kind, int character)
{
    ClearInitialText();
    return TTextEdit::CanEdit(kind, character);
}

void TCustomTextEdit::UpdateEnableWindow()
{
    if (m_enableWindow.IsEmpty())
        return;
    TModalWindow* layer = GetModalParent();
    TWindow* companion = layer != nullptr ? layer->FindChild(m_enableWindow, -1) : nullptr;
    if (companion == nullptr)
        return;
    const uint32_t flags = companion->GetFlags();
    // Only the visible bit changes: with text "a" it is set, with an empty text it is cleared, and
    // every other flag is kept.
    companion->SetFlags(GetText().IsEmpty() ? flags & ~kWindowVisible : flags | kWindowVisible);
    // A redraw is requested so that the change of visibility shows.
    if (TWindowManager* manager = GetWindowManager())
        manager->Invalidate();
}
