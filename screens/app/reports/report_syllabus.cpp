/*
 * Builds the course map. When a page is constructed it registers its Lua functions. On PostInit it
 * shows only the certificate button and the stars of the player's level, italicises the level
 * names and, on the number pad, moves them. Each row is created with its script already run. On
 * PostInit a row compares its style position with the history's syllabus position to pick passed,
 * current or future, fills in the lesson title and shows the one matching mark. Both read the
 * current document through the app state and skip any window they can't find.
 */
#include "screens/app/reports/report_syllabus.h"

#include <string>

#include "framework/log.h"
#include "screens/app/disable_button.h"
#include "screens/app/window_printing.h"
#include "screens/lesson/ktext.h"
#include "tutor/app_state.h"
#include "tutor/certificate_dialog.h"
#include "tutor/document.h"
#include "tutor/lesson_info.h"
#include "tutor/user_history.h"
#include "tutor/user_profile.h"
#include "ui/lua_binding.h"
#include "ui/style_lookup.h"
#include "ui/text.h"
#include "ui/text_markup.h"
#include "ui/window_manager.h"
#include "ui/window_script_host.h"

namespace {

// Null when no app state exists. Each caller then falls back: IsMode10Key gives false, the stars
// are left alone, and a row takes the player's position as 0.
CTolvaDoc* CurrentDocument()
{
    CAppState* app = CAppState::GetExisting();
    return app != nullptr ? app->GetDocument() : nullptr;
}

// The window of that name (any depth) sized to nothing.
void Hide(TWindow* root, const std::string& name)
{
    // Sizing to 0 by 0 takes the window off the page without removing it; a missing name is
    // skipped. `root` must not be null.
    if (TWindow* window = root->FindChild(name.c_str(), -1))
        window->SetSize(0, 0);
}

// The certificate button of that name made usable.
void Enable(TWindow* root, const std::string& name)
{
    TWindow* window = root->FindChild(name.c_str(), -1);
    // Only a RDisableButton is enabled; a window of another type with that name is left alone.
    if (window != nullptr && window->IsKindOf(RDisableButton::GetClassId()))
        static_cast<RDisableButton*>(window)->SetDisabled(false);
}

}  // namespace

bool IsMode10Key()
{
    CTolvaDoc* doc = CurrentDocument();
    // Mode 1 is the same test that gives the certificate windows their "b" suffix.
    return doc != nullptr && doc->GetProfile().GetMode() == 1;
}

void BindSyllabusFunctions(lua_State* L)
{
    if (L == nullptr)
        return;
    BindFunction(L, "IsMode10Key", &IsMode10Key);
    BindFunction(L, "GenerateCertificate", &GenerateCertificate);
}

// ---------------------------------------------------------------------------
// The page

ReportSyllabus::ReportSyllabus()
{
    TWindowManager* manager = GetWindowManager();
    TWindowScriptHost* host = manager != nullptr ? manager->GetScriptHost() : nullptr;
    // The functions are registered again each time a page is made. Without a script host,
    // BindSyllabusFunctions gets null and returns.
    BindSyllabusFunctions(host != nullptr ? host->GetLuaState() : nullptr);
}

ReportSyllabus::~ReportSyllabus() = default;

std::unique_ptr<TWindow> ReportSyllabus::Create()
{
    return std::make_unique<ReportSyllabus>();
}

TClassId ReportSyllabus::GetClassId()
{
    return reinterpret_cast<TClassId>(&ReportSyllabus::Create);
}

const char* ReportSyllabus::GetClassName() const
{
    return "ReportSyllabus";
}

bool ReportSyllabus::IsKindOf(TClassId id) const
{
    return id == GetClassId() || TWindow::IsKindOf(id);
}

void ReportSyllabus::PostInit(const TStyleLookup& style)
{
    TWindow::PostInit(style);
    ShowCertificateStars();

    const struct {
        const char* name;
        int tenKeyShift;
    } levels[] = {{"reports_beginner", 40}, {"reports_intermediate", 35}, {"reports_advanced", -20}};
    const bool tenKey = IsMode10Key();
    for (const auto& level : levels) {
        TWindow* window = FindChild(level.name, -1);
        if (TText* text = CastToText(window))
            text->SetText(TSharedString::Format("<i>%s</i>", text->GetText().CStr()));
        if (window != nullptr && tenKey)
            window->SetPosition(window->GetRect().left, window->GetRect().top + level.tenKeyShift);
    }
}

void ReportSyllabus::ShowCertificateStars()
{
    CTolvaDoc* doc = CurrentDocument();
    if (doc == nullptr)
        return;
    const CUserProfile& profile = doc->GetProfile();
    const int mode = profile.GetMode();
    const std::string suffix = mode == 1 ? "b" : "";
    const int level = profile.GetLevel(mode);

    const char* enable = nullptr;
    std::vector<const char*> hide;
    // Finishing the advanced level is tested first, so it wins over the level number. At level 0
    // or below nothing is enabled and every button and star is hidden. For example, mode 1 at
    // level 2 without the advanced finish enables "print_certificate_02b".
    if (profile.HasFinishedAdvanced(mode)) {
        enable = "print_certificate_03";
        hide = {"print_certificate_01", "print_certificate_02", "stard_1", "stard_2", "star_3"};
    } else if (level > 1) {
        enable = "print_certificate_02";
        hide = {"print_certificate_01", "print_certificate_03", "stard_1", "star_2", "star_3"};
    } else if (level == 1) {
        enable = "print_certificate_01";
        hide = {"print_certificate_02", "print_certificate_03", "star_1", "star_2", "star_3"};
    } else {
        hide = {"print_certificate_01", "print_certificate_02", "print_certificate_03", "star_1", "star_2", "star_3"};
    }
    // The suffix is appended to every name, so the number pad's windows are handled by the same
    // lists.
    if (enable != nullptr)
        Enable(this, enable + suffix);
    for (const char* name : hide)
        Hide(this, name + suffix);
}

// ---------------------------------------------------------------------------
// A row

ReportSyllabusElement::ReportSyllabusElement() = default;

ReportSyllabusElement::~ReportSyllabusElement() = default;

std::unique_ptr<TWindow> ReportSyllabusElement::Create()
{
    auto element = std::make_unique<ReportSyllabusElement>();
    if (TWindowManager* manager = GetWindowManager())
        manager->RunWindowScript(element.get(), "scripts/reportsyllabuselement.lua");
    return element;
}

TClassId ReportSyllabusElement::GetClassId()
{
    return reinterpret_cast<TClassId>(&ReportSyllabusElement::Create);
}

const char* ReportSyllabusElement::GetClassName() const
{
    return "ReportSyllabusElement";
}

bool ReportSyllabusElement::IsKindOf(TClassId id) const
{
    return id == GetClassId() || TWindow::IsKindOf(id);
}

void ReportSyllabusElement::PostInit(const TStyleLookup& style)
{
    TWindow::PostInit(style);
    m_position = style.GetInt("SylPos", -1);
    CTolvaDoc* doc = CurrentDocument();
    const int current = doc != nullptr ? doc->GetHistory().GetSyllabusPos() : 0;
    // With the player at position 5, rows 3, 5 and 7 become passed, current and future. A row
    // without SylPos (-1) counts as passed whenever the player's position is 0 or more.
    m_state = m_position < current ? kPassed : (m_position == current ? kCurrent : kFuture);

    std::unique_ptr<CLessonInfo> info = CLessonInfo::CreateForLesson(m_position);
    TWindow* area = FindChild("syl_txt_Area", -1);
    // The title is escaped and written only when the lesson info exists and the area is a KText.
    if (info != nullptr && area != nullptr && area->IsKindOf(KText::GetClassId())) {
        const TSharedString title = info->GetTitle();
        static_cast<KText*>(area)->SetText(
            EscapeMarkup(std::string_view(title.CStr(), static_cast<size_t>(title.Length()))));
    }
    UpdateState();
}

void ReportSyllabusElement::UpdateState()
{
    if (m_state < kPassed || m_state > kFuture)
        return;
    const struct {
        const char* name;
        int state;
    } marks[] = {{"syl_future", kFuture}, {"syl_current", kCurrent}, {"syl_passed", kPassed}};
    for (const auto& mark : marks) {
        if (TWindow* window = FindChild(mark.name, -1))
            window->SetFlags(mark.state == m_state ? static_cast<uint32_t>(kWindowVisible) : 0u);
    }
}
