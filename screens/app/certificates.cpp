/*
 * Builds and prints certificates. SelectCertificate records which design's radio was pressed last.
 * Its Lua-bound OK handler then makes a parentless PrintCertificate, which computes the name,
 * date, results and practice-time texts when it is constructed. The handler runs the design script
 * in that window, shifts texts for Spanish, fills the page's controls and sends the page named
 * "PrintCertificate" to a landscape print. The file-wide g_flags, set by SetIsCompletion from the
 * current player, choose the background folder in BackgroundFor and decide whether the typing time
 * is written. Lua bindings are made in the constructors only when a script host exists.
 */
#include "screens/app/certificates.h"

#include <string>

#include "framework/log.h"
#include "framework/platform.h"
#include "framework/string_table.h"
#include "render/renderer.h"
#include "render/texture.h"
#include "screens/app/command_queue.h"
#include "screens/app/print_job.h"
#include "screens/app/window_printing.h"
#include "tutor/app_state.h"
#include "tutor/date_source.h"
#include "tutor/document.h"
#include "tutor/user_profile.h"
#include "tutor/user_stats.h"
#include "ui/image.h"
#include "ui/lua_binding.h"
#include "ui/message.h"
#include "ui/style_lookup.h"
#include "ui/text.h"
#include "ui/text_markup.h"
#include "ui/window_manager.h"
#include "ui/window_script_host.h"

namespace {

// Shared by every dialog and page. All fields start false, and SetIsCompletion or
// SetCertificateFlags replaces all three together.
CertificateFlags g_flags;

// One design's radio button name, the script that builds its page, and how far Spanish wording
// moves its texts. kDesigns is indexed by the Design enum, so its rows must follow the enum's
// order.
struct DesignRow {
    const char* radio;
    const char* script;
    SelectCertificate::SpanishNudge spanish;
};

// The designs in their numbers' order.
constexpr DesignRow kDesigns[] = {
    {"rad_professional", "scripts/professionalcert.lua", {100, -76, 70}},
    {"rad_female", "scripts/femalecert.lua", {0, -200, 70}},
    {"rad_teen", "scripts/teencert.lua", {0, 125, 0}},
    {"rad_boy", "scripts/boycert.lua", {0, 0, 0}},
    {"rad_girl", "scripts/girlcert.lua", {0, -20, 0}},
};

// The page's name for the window it prints.
constexpr const char* kPageName = "PrintCertificate";

// Null when there is no window manager or it has no script host; callers then bind no Lua
// functions.
lua_State* ScriptState()
{
    TWindowManager* manager = GetWindowManager();
    TWindowScriptHost* host = manager != nullptr ? manager->GetScriptHost() : nullptr;
    return host != nullptr ? host->GetLuaState() : nullptr;
}

// The current player's profile and records; null when there is no document.
CTolvaDoc* Document()
{
    CAppState* app = CAppState::GetExisting();
    return app != nullptr ? app->GetDocument() : nullptr;
}

// Only a text window gets the text; a missing control, or one of another kind, is skipped without
// a log line.
void SetTextOf(TWindow* under, const char* name, const TSharedString& text)
{
    if (TText* window = CastToText(under->FindChild(name, -1)))
        window->SetText(text);
}

// A relative move: the new position is the current left and top plus the offsets, so calling it
// twice moves the window twice.
void MoveBy(TWindow* under, const char* name, int32_t dx, int32_t dy)
{
    if (TWindow* window = under->FindChild(name, -1))
        window->SetPosition(window->GetRect().left + dx, window->GetRect().top + dy);
}

}  // namespace

CertificateFlags GetCertificateFlags()
{
    return g_flags;
}

void SetCertificateFlags(const CertificateFlags& flags)
{
    g_flags = flags;
}

// --- PrintCertificate --------------------------------------------------------

PrintCertificate::PrintCertificate(int32_t accuracy, int32_t speed)
{
    // Month, day and year in that order, printed with %i and no zero padding.
    const CLocalDate today = GetLocalDate();
    m_date = TSharedString::Format("%i/%i/%i", today.month, today.day, today.year);
    int32_t practiceTime = 0;
    if (CTolvaDoc* doc = Document()) {
        CUserProfile& profile = doc->GetProfile();
        CUserStats& stats = doc->GetStats();
        const int mode = profile.GetMode();
        // The name is typed by the player: any "<" or "&" in it is text.
        m_name = EscapeMarkup(std::string_view(profile.GetName().CStr(), profile.GetName().Length()));
        // A negative speed means the caller has no results, as Create passes (-1, -1). Both
        // accuracy and speed then come from the player's whole history for the current mode,
        // replacing any accuracy passed in. Without a document the given numbers are printed as
        // they are, -1 included.
        if (speed < 0) {
            accuracy = stats.GetTotalAccuracyPercent(mode);
            speed = stats.GetTotalWpm(mode);
        }
        // Read for every certificate, but FillPage writes it only on a completion certificate.
        practiceTime = stats.GetTotalPracticeTime(mode);
    }
    // "%%" gives a literal percent sign, so accuracy 96 reads "96%".
    m_accuracy = TSharedString::Format("%d%%", accuracy);
    m_speed = TSharedString::Format("%d", speed);
    m_time = FormatPracticeTime(practiceTime);
    // MoveWindow is exposed only when a script host exists, so a design script run without one
    // cannot nudge controls.
    if (lua_State* L = ScriptState())
        BindMember(L, "MoveWindow", this, m_lifetime, &PrintCertificate::MoveWindow);
}

PrintCertificate::~PrintCertificate() = default;

std::unique_ptr<TWindow> PrintCertificate::Create()
{
    return std::make_unique<PrintCertificate>(-1, -1);
}

TClassId PrintCertificate::GetClassId()
{
    // The address of each class's own Create function serves as its identity, so no two classes
    // share one. IsKindOf falls back to TWindow for the base identities.
    return reinterpret_cast<TClassId>(&PrintCertificate::Create);
}

const char* PrintCertificate::GetClassName() const
{
    return "PrintCertificate";
}

bool PrintCertificate::IsKindOf(TClassId id) const
{
    return id == GetClassId() || TWindow::IsKindOf(id);
}

void PrintCertificate::Draw()
{
    // Fills the fixed page size rather than the window's own rectangle.
    if (TRenderer* renderer = TRenderer::GetInstance())
        renderer->FillRect(TRect(0, 0, kPageWidth, kPageHeight), TColorF(1.0f, 1.0f, 1.0f, 1.0f));
}

void PrintCertificate::MoveWindow(const TSharedString& name, int32_t dx, int32_t dy)
{
    if (TWindow* window = FindChild(name, -1))
        window->SetPosition(window->GetRect().left + dx, window->GetRect().top + dy);
}

TSharedString PrintCertificate::FormatPracticeTime(int32_t milliseconds)
{
    // Practice time is kept in milliseconds.
    const int32_t minutes = milliseconds > 0 ? milliseconds / 60000 : 0;
    return TSharedString::Format("%d:%02d", minutes / 60, minutes % 60);
}

TSharedString PrintCertificate::BackgroundFor(const TSharedString& fileName, const CertificateFlags& flags)
{
    // Folder and extension are stripped, so only the picture's name carries over into the folder
    // the flags choose. The cut is at the first dot, not the last. Example:
    // "images/old/boy.cert.png" with the completion, English and ten-key flags becomes
    // "images/certificates/completion/en/kpm/boy".
    std::string bare(fileName.CStr(), fileName.Length());
    const size_t slash = bare.find_last_of('/');
    if (slash != std::string::npos)
        bare.erase(0, slash + 1);
    const size_t dot = bare.find('.');
    if (dot != std::string::npos)
        bare.erase(dot);
    std::string path = "images/certificates/";
    path += flags.completion ? "completion/" : "accomplishment/";
    path += flags.english ? "en/" : "es/";
    path += flags.standard ? "wpm/" : "kpm/";
    path += bare;
    return TSharedString(path.data(), static_cast<int>(path.size()));
}

void PrintCertificate::FillPage()
{
    SetTextOf(this, "awarded_to", m_name);
    SetTextOf(this, "date", m_date);
    SetTextOf(this, "accuracy", m_accuracy);
    SetTextOf(this, "wpm", m_speed);

    // The file name of the picture the design script loaded selects the art. That name is mapped
    // through the current flags to the matching kind, language and unit.
    TWindow* background = FindChild("printcert_background", -1);
    if (background != nullptr && background->IsKindOf(TImage::GetClassId())) {
        TImage* image = static_cast<TImage*>(background);
        const std::shared_ptr<TTexture> shown = image->GetTexture();
        const TSharedString path = BackgroundFor(shown ? shown->GetFileName() : TSharedString(), g_flags);
        // A picture that cannot be loaded leaves the script's in place.
        if (std::shared_ptr<TTexture> picture = TTexture::Get(path))
            image->SetImage(std::move(picture), 1.0f);
        else
            LogPrintf("PrintCertificate: no background picture \"%s\"", path.CStr());
    } else {
        LogPrintf("PrintCertificate: the page has no picture \"printcert_background\"");
    }

    // An accomplishment certificate keeps whatever the script put in "typing_time".
    if (g_flags.completion)
        SetTextOf(this, "typing_time", m_time);
}

// --- SelectCertificate -------------------------------------------------------

SelectCertificate::SelectCertificate()
{
    if (lua_State* L = ScriptState()) {
        BindMember(L, "BtnOkPressed", this, m_lifetime, &SelectCertificate::BtnOkPressed);
        BindMember(L, "SetIsCompletion", this, m_lifetime, &SelectCertificate::SetIsCompletion);
        BindMember(L, "IsCompletion", this, m_lifetime, &SelectCertificate::IsCompletion);
    }
}

SelectCertificate::~SelectCertificate() = default;

std::unique_ptr<TWindow> SelectCertificate::Create()
{
    return std::make_unique<SelectCertificate>();
}

TClassId SelectCertificate::GetClassId()
{
    return reinterpret_cast<TClassId>(&SelectCertificate::Create);
}

const char* SelectCertificate::GetClassName() const
{
    return "SelectCertificate";
}

bool SelectCertificate::IsKindOf(TClassId id) const
{
    return id == GetClassId() || TWindow::IsKindOf(id);
}

void SelectCertificate::PostInit(const TStyleLookup& style)
{
    TWindow::PostInit(style);
    m_accuracy = style.GetInt("accuracy", -1);
    m_speed = style.GetInt("AWPM", -1);
}

bool SelectCertificate::OnMessage(TMessage& message)
{
    if (message.GetType() != kButtonPress)
        return false;
    // Only a button press whose name matches a design radio changes the choice; other buttons
    // leave it. So the design stays professional until a radio is pressed, and the false return
    // lets the click go on up as well.
    for (int32_t design = 0; design < kDesignCount; ++design) {
        if (message.GetName() == kDesigns[design].radio) {
            m_design = design;
            break;
        }
    }
    return false;
}

// An out-of-range number gives null, or a zero nudge, instead of reading past the end of kDesigns.
const char* SelectCertificate::GetRadioName(int32_t design)
{
    return design >= 0 && design < kDesignCount ? kDesigns[design].radio : nullptr;
}

const char* SelectCertificate::GetDesignScript(int32_t design)
{
    return design >= 0 && design < kDesignCount ? kDesigns[design].script : nullptr;
}

SelectCertificate::SpanishNudge SelectCertificate::GetSpanishNudge(int32_t design)
{
    return design >= 0 && design < kDesignCount ? kDesigns[design].spanish : SpanishNudge{0, 0, 0};
}

void SelectCertificate::SetIsCompletion(bool completion)
{
    // All three flags are rebuilt. Without a document, english and standard stay false, which
    // selects the Spanish and ten-key pictures. Mode 0 counts as standard typing.
    CertificateFlags flags;
    flags.completion = completion;
    if (CTolvaDoc* doc = Document()) {
        flags.english = !doc->GetProfile().IsSpanish();
        flags.standard = doc->GetProfile().GetMode() == 0;
    }
    g_flags = flags;
}

bool SelectCertificate::IsCompletion() const
{
    return g_flags.completion;
}

std::unique_ptr<PrintCertificate> SelectCertificate::MakePrintWindow() const
{
    // The results come from PostInit and are -1 when the style lacks them; the page then takes the
    // player's history instead.
    auto window = std::make_unique<PrintCertificate>(m_accuracy, m_speed);
    if (TWindowManager* manager = GetWindowManager())
        manager->RunWindowScript(window.get(), GetDesignScript(m_design));

    CTolvaDoc* doc = Document();
    const bool spanish = doc != nullptr && doc->GetProfile().IsSpanish();
    // The nudge applies only when both result texts exist. "typing_time" moves too, and MoveBy
    // does nothing if it is missing. Example for professional: accuracy and wpm move right 100,
    // and typing_time moves by (-76, 70).
    if (spanish && CastToText(window->FindChild("accuracy", -1)) != nullptr &&
        CastToText(window->FindChild("wpm", -1)) != nullptr) {
        const SpanishNudge nudge = GetSpanishNudge(m_design);
        MoveBy(window.get(), "accuracy", nudge.resultsDx, 0);
        MoveBy(window.get(), "wpm", nudge.resultsDx, 0);
        MoveBy(window.get(), "typing_time", nudge.timeDx, nudge.timeDy);
    }
    return window;
}

void SelectCertificate::BtnOkPressed()
{
    SetBusyCursor(true);
    std::unique_ptr<PrintCertificate> window = MakePrintWindow();
    // A design script that made no page leaves nothing to print: no job is
    // begun.
    bool printed = false;
    // The design script builds the page as a child of the print window. FillPage runs on the outer
    // window and reaches the page's controls through it.
    if (TWindow* page = window->FindChild(kPageName, -1)) {
        window->FillPage();
        TSharedString title = "Certificate";
        // The string table's title replaces the English fallback only when both the platform and
        // its table exist.
        if (TPlatform* platform = TPlatform::Get(); platform != nullptr && platform->GetStringTable() != nullptr)
            title = platform->GetStringTable()->GetString("certificate_printtitle");
        printed = PrintWindowLandscape(page, title.CStr(), m_printBackend);
    } else {
        LogPrintf("SelectCertificate: %s made no page \"%s\"", GetDesignScript(m_design), kPageName);
    }
    // The print window is destroyed before the cursor is restored, whether or not a page was
    // printed.
    window.reset();
    SetBusyCursor(false);
    // The alert says the page is on its way only when the printer took it;
    // the job told the user why when it did not.
    if (printed)
        QueueLuaCommand(kPrintText);
}
