/*
 * Fills the reports screen's summary page and starts its printing. GetSummaryTexts turns a profile
 * and its statistics into pairs of a window name and a text. It uses string-table lookups and, for
 * text the player supplied, GetStringWithUserText. ReportSummary::PostInit writes those pairs into
 * the named text windows under it. The constructor binds the Lua function PrintSummaryReport to
 * this window; each request goes to m_printing, whose timer ticks, forwarded by OnTimer, later run
 * PrintLongSummary.
 */
#include "screens/app/report_summary.h"

#include <algorithm>

#include "framework/platform.h"
#include "framework/string_table.h"
#include "screens/app/window_printing.h"
#include "tutor/app_state.h"
#include "tutor/document.h"
#include "tutor/user_profile.h"
#include "tutor/user_stats.h"
#include "ui/lua_binding.h"
#include "ui/text.h"
#include "ui/text_markup.h"
#include "ui/window_manager.h"
#include "ui/window_script_host.h"

namespace {

TSharedString GetString(const char* label, const TSharedString& a1 = TSharedString(),
                        const TSharedString& a2 = TSharedString())
{
    TPlatform* platform = TPlatform::Get();
    TStringTable* table = platform != nullptr ? platform->GetStringTable() : nullptr;
    // Without a platform or a string table, every lookup yields TStringTable::kMissing instead of
    // failing.
    return table != nullptr ? table->GetString(label, a1, a2) : TSharedString(TStringTable::kMissing);
}

TSharedString LevelText(int level)
{
    // Levels 1 and 2 have names of their own; 0, negative levels and anything above 2 all read as
    // beginner.
    switch (level) {
    case 1:
        return GetString("lesson_intermediate");
    case 2:
        return GetString("lesson_advanced");
    default:
        return GetString("lesson_beginner");
    }
}

}  // namespace

TSharedString GetStringWithUserText(const char* label, const TSharedString& userText)
{
    constexpr char kPlace = '\x1F';  // never in a label's text
    // The marker goes in as the lookup's argument, so the table puts it where %1% was. The loop
    // below swaps every marker for the user text after EscapeMarkup, which keeps the user text out
    // of the table's own argument handling.
    const TSharedString looked = GetString(label, TSharedString(&kPlace, 1));
    const TSharedString markup = EscapeMarkup(
        std::string_view(userText.CStr(), static_cast<size_t>(userText.Length())));
    std::string text;
    // The loop walks by Length rather than stopping at a NUL, so every byte of the looked-up text
    // is copied.
    for (const char* p = looked.CStr(); p != looked.CStr() + looked.Length(); ++p) {
        if (*p == kPlace)
            text.append(markup.CStr(), static_cast<size_t>(markup.Length()));
        else
            text += *p;
    }
    return TSharedString(text.data(), static_cast<int>(text.size()));
}

TTypingTime GetTypingTime(int ms)
{
    int minutes = 0;
    // 30,000 ms gives 1 minute. 3,725,000 ms gives 62 minutes, returned as 1 hour 2 minutes. Zero
    // or a negative time gives 0 and 0.
    if (ms > 0)
        minutes = ms < 60000 ? 1 : ms / 60000;
    return {minutes / 60, minutes % 60};
}

int GetGoalPercent(int adjustedSpeed, int goalSpeed)
{
    if (goalSpeed <= 0)
        return 100;
    // For example, adjusted 45 against goal 60 gives a ratio of 0.75, so 75. Anything above the
    // goal is capped at 100, and a negative adjusted speed is clamped to 0.
    const double ratio = std::min(static_cast<double>(adjustedSpeed) / goalSpeed, 1.0);
    return std::max(static_cast<int>(ratio * 100.0), 0);
}

std::vector<std::pair<std::string, TSharedString>> GetSummaryTexts(const CUserProfile& profile, const CUserStats& stats)
{
    const int mode = profile.GetMode();
    // Any mode other than 0 counts as ten-key, which switches the units and the wording of the
    // bubble.
    const bool tenKey = mode != 0;
    const TSharedString unit = GetString(tenKey ? "reports_kpm" : "reports_wpm");
    const TSharedString adjustedUnit = GetString(tenKey ? "reports_akpm" : "reports_awpm");
    const int adjusted = stats.GetTotalAdjustedWpm(mode);
    const int goal = profile.GetGoalSpeed(mode);

    // The figures are those of the lessons in the totals; until one is
    // there the bubble says which lessons count.
    TSharedString bubble;
    if (!stats.HasTotals(mode))
        bubble = GetString("summary_user_no_quizzes");
    else
        bubble = GetString(tenKey ? "reports_summary_speechbubblekpm" : "reports_summary_speechbubble",
                           TSharedString::Format("%d", adjusted),
                           TSharedString::Format("%d%%", GetGoalPercent(adjusted, goal)));
    const TTypingTime time = GetTypingTime(stats.GetTotalPracticeTime(mode));

    return {
        {"summary_speechbubble", bubble},
        {"summary_title", GetStringWithUserText("reports_summary_title", profile.GetName())},
        {"summary_date", GetStringWithUserText("reports_summary_date", profile.GetRegisterDate())},
        {"summary_typingtime", GetString("reports_summary_typingtime", TSharedString::Format("%d", time.hours),
                                         TSharedString::Format("%d", time.minutes))},
        {"summary_level", GetString("reports_summary_level", LevelText(profile.GetLevel(mode)))},
        {"summary_typinggoal_stat", TSharedString::Format("<b><i>%d %s</i></b>", goal, unit.CStr())},
        {"summary_averagespeed_stat",
         TSharedString::Format("<b><i>%d %s</i></b>", stats.GetTotalWpm(mode), unit.CStr())},
        {"summary_averageaccuracy_stat",
         TSharedString::Format("<b><i>%d %%</i></b>", stats.GetTotalAccuracyPercent(mode))},
        {"summary_adjustedspeed_stat", TSharedString::Format("<b><i>%d %s</i></b>", adjusted, adjustedUnit.CStr())},
    };
}

// ---------------------------------------------------------------------------
// The summary window

ReportSummary::ReportSummary() : m_printing(this)
{
    // Without an app state or a document, m_profile and m_stats stay null, and PostInit then
    // leaves the page unfilled.
    if (CAppState* app = CAppState::GetExisting()) {
        if (CTolvaDoc* doc = app->GetDocument()) {
            m_profile = &doc->GetProfile();
            m_stats = &doc->GetStats();
            m_mode = m_profile->GetMode();
        }
    }
    TWindowManager* manager = GetWindowManager();
    TWindowScriptHost* host = manager != nullptr ? manager->GetScriptHost() : nullptr;
    // Without a Lua state, PrintSummaryReport is never bound, so scripts cannot ask this window to
    // print.
    if (lua_State* L = host != nullptr ? host->GetLuaState() : nullptr)
        BindMember(L, "PrintSummaryReport", this, m_lifetime, &ReportSummary::PrintSummaryReport);
}

ReportSummary::~ReportSummary() = default;

std::unique_ptr<TWindow> ReportSummary::Create()
{
    return std::make_unique<ReportSummary>();
}

TClassId ReportSummary::GetClassId()
{
    return reinterpret_cast<TClassId>(&ReportSummary::Create);
}

const char* ReportSummary::GetClassName() const
{
    return "ReportSummary";
}

bool ReportSummary::IsKindOf(TClassId id) const
{
    return id == GetClassId() || TWindow::IsKindOf(id);
}

void ReportSummary::PostInit(const TStyleLookup& style)
{
    // The base class is set up first; the texts are then written into the windows that already
    // exist.
    TWindow::PostInit(style);
    if (m_profile == nullptr || m_stats == nullptr)
        return;
    m_mode = m_profile->GetMode();
    for (const auto& [name, text] : GetSummaryTexts(*m_profile, *m_stats)) {
        // FindChild with -1 searches the whole subtree; a name whose window does not cast to a
        // text window is passed over.
        if (TText* window = CastToText(FindChild(name.c_str(), -1)))
            window->SetText(text);
    }
}

bool ReportSummary::OnTimer()
{
    // Every tick goes to m_printing, which decides when to run PrintLongSummary. Its return value
    // becomes this window's timer result.
    return m_printing.OnTimer([this] { PrintLongSummary(); });
}

void ReportSummary::PrintSummaryReport()
{
    // This only records the request; the printing itself happens from later timer ticks.
    m_printing.Request();
}
