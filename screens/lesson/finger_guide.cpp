/*
 * A guide window turns each typed character into a key press on its on-screen keyboard and a text
 * for its bubble. PostInit looks up the keyboard and the bubble's text by name, keeping each only
 * when it is of the expected class, and moves the top layer's focus to the guide's focus window.
 * OnChar then takes one of two paths. When a part is missing, there is no document, or the
 * character is not a plain key, it empties the bubble and rests the hands. Otherwise ExplainKey
 * builds the text from the document's hint and the string table, and the keyboard presses the key.
 */
#include "screens/lesson/finger_guide.h"

#include "framework/platform.h"
#include "framework/string_table.h"
#include "screens/app/screen_helpers.h"
#include "screens/lesson/keyboard/keyboard_base.h"
#include "tutor/app_state.h"
#include "tutor/document.h"
#include "ui/modal_window.h"
#include "ui/text.h"
#include "ui/text_markup.h"
#include "ui/window_manager.h"

namespace {

constexpr uint8_t kCarriageReturn = 13;
// Compared with the document's mode to tell the ten-key lessons from the others.
constexpr int kTenKeyMode = 1;

CTolvaDoc* Document()
{
    // Null when no application state exists; OnChar checks this before ExplainKey relies on it.
    CAppState* state = CAppState::GetExisting();
    return state != nullptr ? state->GetDocument() : nullptr;
}

// The ten-key pad's keys typed away from the home keys.
bool IsOffHomeTenKey(uint8_t c)
{
    return c == '/' || c == '*' || c == '-' || c == '+';
}

// Text put into the mark-up as a substitution argument of the string table:
// escaped, and kept from reading as a label when it starts with "%".
TSharedString SubstitutionArgument(const TSharedString& text)
{
    const TSharedString escaped = EscapeMarkup(std::string_view(text.CStr(), static_cast<size_t>(text.Length())));
    // Only the first character is tested; a "%" later in the text is left as the escaping gave it.
    return escaped.CharAt(0) == '%' ? "\\" + escaped : escaped;
}

TSharedString LookUp(const TSharedString& label, const TSharedString& a1 = TSharedString(),
                     const TSharedString& a2 = TSharedString())
{
    TPlatform* platform = TPlatform::Get();
    TStringTable* strings = platform != nullptr ? platform->GetStringTable() : nullptr;
    // Without a platform or a string table every look-up gives an empty text, which leaves the
    // bubble empty.
    return strings != nullptr ? strings->GetString(label, a1, a2) : TSharedString();
}

}  // namespace

KeyboardPositioningGuide::KeyboardPositioningGuide() = default;

KeyboardPositioningGuide::~KeyboardPositioningGuide() = default;

std::unique_ptr<TWindow> KeyboardPositioningGuide::Create()
{
    return std::make_unique<KeyboardPositioningGuide>();
}

TClassId KeyboardPositioningGuide::GetClassId()
{
    return reinterpret_cast<TClassId>(&KeyboardPositioningGuide::Create);
}

const char* KeyboardPositioningGuide::GetClassName() const
{
    return "KeyboardPositioningGuide";
}

bool KeyboardPositioningGuide::IsKindOf(TClassId id) const
{
    return id == GetClassId() || TWindow::IsKindOf(id);
}

void KeyboardPositioningGuide::PostInit(const TStyleLookup& style)
{
    TWindow::PostInit(style);

    TWindow* keyboard = FindChild("KeyBoard", -1);
    // A window named "KeyBoard" of another class is not kept, and OnChar then empties the bubble
    // and does nothing more.
    m_keyboard = keyboard != nullptr && keyboard->IsKindOf(BKeyboardBase::GetClassId())
                     ? static_cast<BKeyboardBase*>(keyboard)
                     : nullptr;
    TWindow* bubble = FindChild("info_bubble", -1);
    TWindow* text = bubble != nullptr ? bubble->FindChild("txt_key_guide", -1) : nullptr;
    // The text is searched for only inside the bubble, not across the whole guide.
    m_guideText = text != nullptr && text->IsKindOf(TText::GetClassId()) ? static_cast<TText*>(text) : nullptr;

    TWindow* focus = FindChild("keyboardGuide", -1);
    TWindowManager* manager = GetWindowManager();
    // The focus goes to the window manager's top modal layer, not to a layer found from this
    // window.
    TModalWindow* top = manager != nullptr ? manager->GetTopModal() : nullptr;
    if (focus != nullptr && top != nullptr)
        top->SetFocusWindow(focus);
}

bool KeyboardPositioningGuide::OnMessage(TMessage&)
{
    return false;
}

void KeyboardPositioningGuide::RestKeyboard()
{
    if (m_keyboard == nullptr)
        return;
    m_keyboard->ShowRestHands();
    m_keyboard->ReleaseLastKey();
}

TSharedString KeyboardPositioningGuide::ExplainKey(uint8_t c) const
{
    // Dereferenced without a check: OnChar calls this only after Document() has given a non-null
    // document.
    CTolvaDoc& document = *Document();
    // The ten-key test comes first, so these four characters get the off-home text without the
    // document's hint being updated.
    if (document.GetMode() == kTenKeyMode && IsOffHomeTenKey(c))
        return LookUp("fingerpos_nonstandardpos");
    // The document describes nothing for 0 and the bytes from 128 up (and
    // keeps the previous key's hint): those get the empty bubble.
    if (c == 0 || c >= 128)
        return TSharedString();
    // ShowKeyHint must run first: the name and how-to read next are the ones it sets for c.
    document.ShowKeyHint(c, document.GetHandTable());
    const TSharedString name = document.GetKeyName();
    if (name.IsEmpty())
        return TSharedString();
    return LookUp("key_positioning_howto", SubstitutionArgument(name), SubstitutionArgument(document.GetKeyHowTo()));
}

bool KeyboardPositioningGuide::OnChar(uint8_t character)
{
    // Enter is mapped before any check, so IsPlainKeyChar, the document and the keyboard all see a
    // carriage return.
    uint8_t c = IsEnterKey(character) ? kCarriageReturn : character;
    if (m_guideText == nullptr) {
        // RestKeyboard checks for the keyboard itself, so this path also works on a screen with
        // neither part.
        RestKeyboard();
        return true;
    }
    if (m_keyboard == nullptr || Document() == nullptr || !IsPlainKeyChar(c)) {
        m_guideText->SetText(TSharedString());
        RestKeyboard();
        return true;
    }
    m_guideText->SetText(ExplainKey(c));
    // The redraw request makes the new bubble text show; the press then updates the keyboard and
    // the hands.
    if (TWindowManager* manager = GetWindowManager())
        manager->Invalidate();
    m_keyboard->PressChar(static_cast<char>(c));
    return true;
}
