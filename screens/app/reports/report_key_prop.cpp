/*
 * Drives the key report. PostInit finds the proficiency keyboard and binds the Lua print request.
 * Pointer moves turn the point into a key and write its character and problem into the texts.
 * Clicks on a shift key flip between the small and the capital view. m_shiftedView holds that
 * view: OnMouseMove reads it to pick the character, and OnMouseDown toggles it together with the
 * shift glow and the keyboard's proficiency view. Printing takes two steps: PrintKeyReport only
 * files a request, and a later OnTimer tick runs PrintKeys.
 */
#include "screens/app/reports/report_key_prop.h"

#include <string_view>

#include "framework/log.h"
#include "framework/platform.h"
#include "framework/string_table.h"
#include "screens/app/print_job.h"
#include "screens/app/window_printing.h"
#include "screens/lesson/keyboard/key_proficiency_keyboard.h"
#include "tutor/tutor_context.h"
#include "tutor/user_profile.h"
#include "ui/lua_binding.h"
#include "ui/text.h"
#include "ui/text_markup.h"
#include "ui/window_manager.h"
#include "ui/window_script_host.h"

namespace {

constexpr int kTenKeyMode = 1;

// The glow of the shift keys while the capitals show.
const TColorF kShiftGlow(0.5f, 0.5f, 0.0f, 1.0f);

// Falls back to the string table's missing marker when there is no platform or no table, so
// callers always get a string to show.
TSharedString LookUp(const char* label)
{
    TPlatform* platform = TPlatform::Get();
    TStringTable* table = platform != nullptr ? platform->GetStringTable() : nullptr;
    return table != nullptr ? table->GetString(label) : TSharedString(TStringTable::kMissing);
}

// The typing mode of the document (the mode the keyboard shows) and of the
// player's profile; the standard keyboard without a document.
int DocumentMode()
{
    const CTutorDocument* document = GetTutorDocument();
    return document != nullptr ? document->GetMode() : 0;
}

int ProfileMode()
{
    CTutorDocument* document = GetTutorDocument();
    return document != nullptr ? document->GetProfile().GetMode() : 0;
}

}  // namespace

ReportKeyProp::ReportKeyProp() : m_printing(this)
{
}

ReportKeyProp::~ReportKeyProp() = default;

std::unique_ptr<TWindow> ReportKeyProp::Create()
{
    return std::make_unique<ReportKeyProp>();
}

TClassId ReportKeyProp::GetClassId()
{
    // The address of Create is the class identity, one per class, which IsKindOf compares before
    // asking the base.
    return reinterpret_cast<TClassId>(&ReportKeyProp::Create);
}

const char* ReportKeyProp::GetClassName() const
{
    return "ReportKeyProp";
}

bool ReportKeyProp::IsKindOf(TClassId id) const
{
    return id == GetClassId() || TWindow::IsKindOf(id);
}

void ReportKeyProp::PostInit(const TStyleLookup& style)
{
    // The search goes to any depth. A window of that name that is not a KKeyboardProp counts as no
    // keyboard, which turns every mouse handler into a no-op.
    TWindow* found = FindChild(kKeyboardName, -1);
    m_keyboard = found != nullptr && found->IsKindOf(KKeyboardProp::GetClassId()) ? static_cast<KKeyboardProp*>(found)
                                                                                  : nullptr;
    m_shiftedView = false;

    TWindowManager* manager = GetWindowManager();
    TWindowScriptHost* host = manager != nullptr ? manager->GetScriptHost() : nullptr;
    // Without a script host nothing is bound, and PrintKeyReport can't be reached from Lua.
    if (lua_State* L = host != nullptr ? host->GetLuaState() : nullptr)
        BindMember(L, "PrintKeyReport", this, m_lifetime, &ReportKeyProp::PrintKeyReport);

    // The title follows the profile's mode, while OnMouseDown tests the document's mode.
    if (ProfileMode() == kTenKeyMode) {
        if (TText* title = CastToText(FindChild("txt_title", -1)))
            title->SetText(LookUp("reports_10key_header"));
    }
    TWindow::PostInit(style);
}

bool ReportKeyProp::OnTimer()
{
    return m_printing.OnTimer([this] { PrintKeys(); });
}

std::shared_ptr<BKeyboardKey> ReportKeyProp::KeyAt(const TWindowPoint& point) const
{
    if (m_keyboard == nullptr)
        return nullptr;
    const TRect& place = m_keyboard->GetRect();
    // Converts to the keyboard's own coordinates: a point (120, 80) over a keyboard placed at (20,
    // 30) asks for the key at (100, 50).
    return m_keyboard->GetKeyAt(static_cast<float>(point.x) - static_cast<float>(place.left),
                                static_cast<float>(point.y) - static_cast<float>(place.top));
}

bool ReportKeyProp::OnMouseMove(const TWindowPoint& point)
{
    // Without the keyboard there is nothing to describe.
    if (m_keyboard == nullptr)
        return false;
    const std::shared_ptr<BKeyboardKey> key = KeyAt(point);
    // Off every key both texts are cleared, and returning false lets the move go on.
    if (!key) {
        ShowKeyInfo(TSharedString(), TSharedString(), TSharedString());
        return false;
    }
    // Only the low byte of the key id is the character. A character that comes out as 0 shows no
    // letter.
    char c = static_cast<char>(key->id & 0xFF);
    if (m_shiftedView)
        c = BKeyboardBase::ToShiftedChar(c);
    TSharedString name;
    TSharedString description;
    // Keys without figures of their own leave the name empty, which ShowKeyInfo turns into two
    // empty texts.
    m_keyboard->GetKeyProblem(c, name, description);
    ShowKeyInfo(c != 0 ? TSharedString(&c, 1) : TSharedString(), name, description);
    if (TWindowManager* manager = GetWindowManager())
        manager->Invalidate();
    return true;
}

// Needs m_keyboard to be set; its only caller checks it first.
void ReportKeyProp::GlowShiftKeys(bool on)
{
    for (const int32_t code : {kLeftShiftKey, kRightShiftKey}) {
        // A layout with one shift key lights the one it has.
        const std::shared_ptr<BKeyboardKey> key = m_keyboard->GetKey(code);
        if (!key)
            continue;
        if (on)
            key->SetHighlight(kShiftGlow);
        else
            key->ClearHighlight();
    }
}

bool ReportKeyProp::OnMouseDown(const TWindowPoint& point)
{
    if (m_keyboard == nullptr)
        return false;
    const std::shared_ptr<BKeyboardKey> key = KeyAt(point);
    // In ten-key mode every click resets the proficiency view, whether or not it hit a key, and
    // false hands the click on.
    if (DocumentMode() == kTenKeyMode) {
        m_keyboard->ShowProficiency(false);
        return false;
    }
    if (!key)
        return false;
    // Any other key is taken (true) but changes nothing. A shift key flips the view, the glow and
    // the keyboard's shifted proficiency together, so the three never disagree.
    if (key->id == kLeftShiftKey || key->id == kRightShiftKey) {
        m_shiftedView = !m_shiftedView;
        GlowShiftKeys(m_shiftedView);
        m_keyboard->ShowProficiency(m_shiftedView);
    }
    return true;
}

void ReportKeyProp::ShowKeyInfo(const TSharedString& letter, const TSharedString& name,
                                const TSharedString& description)
{
    const bool none = name.IsEmpty();
    if (TText* text = CastToText(FindChild("txt_Letter", -1))) {
        // The letter is escaped so that a character such as '<' shows as itself and is not read as
        // mark-up. An empty name blanks the letter even when one was given.
        const std::string_view shown = none ? std::string_view()
                                            : std::string_view(letter.CStr(), static_cast<size_t>(letter.Length()));
        text->SetText(EscapeMarkup(shown));
    }
    if (TText* text = CastToText(FindChild("txt_desc", -1))) {
        // The string table's own texts: mark-up as they stand.
        TSharedString shown;
        // With a name but no description, this text is emptied while the letter still shows.
        if (!description.IsEmpty()) {
            shown = name;
            shown += " : ";
            shown += description;
        }
        text->SetText(shown);
    }
}

void ReportKeyProp::PrintKeyReport()
{
    m_printing.Request();
}

void ReportKeyProp::PrintKeys()
{
    const TSharedString title = LookUp("reports_proficiencies");
    // Before printing, the page window is placed at the origin and sized 750 by 768.
    const TPrintPage page{kPrintScript, TSharedString(), [](TWindow* window) {
                              window->SetPosition(0, 0);
                              window->SetSize(kPageWidth, kPageHeight);
                          }};
    // A failed print is only logged.
    if (!PrintWindowPage(page, title.CStr()))
        LogPrintf("Key report: nothing was printed");
}
