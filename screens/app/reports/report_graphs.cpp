/*
 * Fills the progress bar graph from the current user's lesson records and runs the progress report
 * window around it. FillProgressGraph turns each record that has a bar style into one numbered bar
 * group, and can list which record each group came from. ReportGraphs keeps that list so that a
 * hovered bar leads back to its record, whose details go into the "pot" texts and whose style
 * colours the legend. The Lua function PrintGraphReport only calls m_printing.Request();
 * PrintGraphs is handed to m_printing.OnTimer from the window's timer, and it lays out the print
 * script and fills its graph the same way.
 */
#include "screens/app/reports/report_graphs.h"

#include <string>

#include "framework/log.h"
#include "framework/platform.h"
#include "framework/string_table.h"
#include "screens/app/print_job.h"
#include "screens/app/report_summary.h"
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

CTolvaDoc* CurrentDocument()
{
    CAppState* app = CAppState::GetExisting();
    return app != nullptr ? app->GetDocument() : nullptr;
}

TSharedString GetString(const char* label)
{
    TPlatform* platform = TPlatform::Get();
    TStringTable* table = platform != nullptr ? platform->GetStringTable() : nullptr;
    // Falls back to TStringTable::kMissing when there is no platform or no string table.
    return table != nullptr ? table->GetString(label) : TSharedString(TStringTable::kMissing);
}

VBarGraph* CastToBarGraph(TWindow* window)
{
    return window != nullptr && window->IsKindOf(VBarGraph::GetClassId()) ? static_cast<VBarGraph*>(window) : nullptr;
}

// The bar style of a record type; -1 for types without a bar. A lesson of
// a proficiency builder (4) or of an advanced learner (5) is a lesson like
// any other of the course: the printed summary counts it as one.
int BarStyle(int type)
{
    switch (type) {
    // Type 1 gets style 2, a speed test (type 2) gets style 1, and types 3 to 5 get style 0.
    case 1:
        return 2;
    case 2:
        return 1;
    case 3:
    case 4:
    case 5:
        return 0;
    default:
        return -1;
    }
}

// The characters a lesson practised, with a space before the first "%" (so
// "100% done" reads "100 % done").
TSharedString SpacedPercent(const TSharedString& chars)
{
    std::string text(chars.CStr(), static_cast<size_t>(chars.Length()));
    // Only the first '%' gets a space, for example "50%" becomes "50 %"; text without a '%' is
    // returned unchanged.
    const size_t percent = text.find('%');
    if (percent != std::string::npos)
        text.insert(percent, 1, ' ');
    return TSharedString(text.data(), static_cast<int>(text.size()));
}

TSharedString Escaped(const TSharedString& text)
{
    return EscapeMarkup(std::string_view(text.CStr(), static_cast<size_t>(text.Length())));
}

void SetText(TWindow* root, const char* name, const TSharedString& text)
{
    if (TText* window = CastToText(root->FindChild(name, -1)))
        window->SetText(text);
}

}  // namespace

void FillProgressGraph(VBarGraph* graph, std::vector<int>* indexes)
{
    // The index list is cleared before anything else, so a caller never keeps stale indexes, even
    // when the graph or the document is missing.
    if (indexes != nullptr)
        indexes->clear();
    CTolvaDoc* doc = CurrentDocument();
    if (graph == nullptr || doc == nullptr)
        return;
    const CUserStats& stats = doc->GetStats();
    const int mode = doc->GetProfile().GetMode();

    graph->Clear();
    // Record 0 is the placeholder a reset leaves (of no type); the newest
    // record is the last one, whatever the count of analysed lessons says.
    const int last = stats.GetLastLessonStatIndex(mode);
    int group = 1;
    // Group labels count only the records that are kept, so they stay consecutive. For example,
    // records 0 (no type), 1 (type 3), 2 (type 9) and 3 (type 2) give group "1" from record 1 and
    // group "2" from record 3, with indexes {1, 3}.
    for (int i = 0; i <= last; ++i) {
        CLessonStat record;
        if (!stats.GetLessonStat(i, mode, record))
            continue;
        const int style = BarStyle(record.eType);
        if (style < 0)
            continue;
        const VBarGraph::TColumns columns = {
            {0,
             {static_cast<double>(record.nAwpm), static_cast<double>(record.nWpm), static_cast<double>(record.nGoal)}},
        };
        // Entry k of indexes is the record behind the k-th group added, which is the zero-based
        // group index that OnBarHover reads.
        if (indexes != nullptr)
            indexes->push_back(i);
        graph->AddGroup(TSharedString::Format("%i", group), columns, style);
        ++group;
    }
    graph->Rebuild();
}

// ---------------------------------------------------------------------------
// The report window

ReportGraphs::ReportGraphs() : m_printing(this)
{
    if (CTolvaDoc* doc = CurrentDocument()) {
        m_stats = &doc->GetStats();
        m_mode = doc->GetProfile().GetMode();
    }
    TWindowManager* manager = GetWindowManager();
    TWindowScriptHost* host = manager != nullptr ? manager->GetScriptHost() : nullptr;
    if (lua_State* L = host != nullptr ? host->GetLuaState() : nullptr)
        BindMember(L, "PrintGraphReport", this, m_lifetime, &ReportGraphs::PrintGraphReport);
}

ReportGraphs::~ReportGraphs() = default;

std::unique_ptr<TWindow> ReportGraphs::Create()
{
    return std::make_unique<ReportGraphs>();
}

TClassId ReportGraphs::GetClassId()
{
    // The address of Create serves as the class identity; IsKindOf compares against it first and
    // then defers to TWindow.
    return reinterpret_cast<TClassId>(&ReportGraphs::Create);
}

const char* ReportGraphs::GetClassName() const
{
    return "ReportGraphs";
}

bool ReportGraphs::IsKindOf(TClassId id) const
{
    return id == GetClassId() || TWindow::IsKindOf(id);
}

void ReportGraphs::PostInit(const TStyleLookup& style)
{
    // The base PostInit runs first, so the children exist before "BarGraph" is looked up and made
    // to report hovers here.
    TWindow::PostInit(style);
    if (VBarGraph* graph = CastToBarGraph(FindChild("BarGraph", -1)))
        graph->SetListener(this);
    Refresh();
    // Without a bar the greeting says what makes one.
    CTolvaDoc* doc = CurrentDocument();
    // The index list is also empty when the window has no "BarGraph", so the greeting is shown in
    // that case too.
    if (doc != nullptr && m_lessonIndexes.empty())
        SetText(this, "summary_speechbubble",
                GetStringWithUserText("reports_progress_no_lessons", doc->GetProfile().GetName()));
}

bool ReportGraphs::OnMessage(TMessage&)
{
    // No message is handled here; returning false leaves every message to be handled elsewhere.
    return false;
}

bool ReportGraphs::OnTimer()
{
    return m_printing.OnTimer([this] { PrintGraphs(); });
}

void ReportGraphs::Refresh()
{
    // The bars are made again: a pointer kept to an old one means nothing.
    m_lastBar = nullptr;
    // The same fill also rebuilds m_lessonIndexes, which keeps the groups and the records in step.
    FillProgressGraph(CastToBarGraph(FindChild("BarGraph", -1)), &m_lessonIndexes);
}

void ReportGraphs::OnBarHover(VBar* bar, const TWindowPoint&)
{
    // The window is invalidated on every hover, before any of the checks below.
    if (TWindowManager* manager = GetWindowManager())
        manager->Invalidate();
    // Hovering the bar that is already shown rewrites nothing.
    if (m_stats == nullptr || bar == nullptr || bar == m_lastBar)
        return;
    const int group = bar->GetGroupIndex();
    if (group < 0 || group >= static_cast<int>(m_lessonIndexes.size()))
        return;
    // m_lastBar is set before the record is read, so a record that cannot be read is not tried
    // again until another bar is hovered.
    m_lastBar = bar;
    CLessonStat record;
    if (!m_stats->GetLessonStat(m_lessonIndexes[static_cast<size_t>(group)], m_mode, record))
        return;

    CAppState* app = CAppState::GetExisting();
    const TSharedString speed = app != nullptr ? app->GetModeSpeedAbbr() : GetString("reports_wpm");
    const TSharedString adjusted = app != nullptr ? app->GetModeAdjustedAbbr() : GetString("reports_awpm");
    // A speed test gets a fixed string-table title; any other record gets its own title escaped.
    // Either title is set in bold.
    const TSharedString title = record.eType == 2 ? GetString("custom_lsn_desc_locStr_lt_speedtest")
                                                  : Escaped(record.strTitle);
    SetText(this, "potTitle", TSharedString::Format("<b>%s</b>", title.CStr()));
    SetText(this, "potLessonContent",
            GetStringWithUserText("reports_progress_lessoncontent", SpacedPercent(record.strChars)));
    SetText(this, "potDateTaken", GetStringWithUserText("reports_progress_datetaken", record.nDate));
    SetText(this, "potGoal",
            TSharedString::Format("%s <b>%i %s</b>", GetString("reports_progress_goal").CStr(), record.nGoal,
                                  speed.CStr()));
    SetText(this, "potWPM", TSharedString::Format("%s: <b>%i</b>", speed.CStr(), record.nWpm));
    SetText(this, "potAWPM", TSharedString::Format("%s: <b>%i</b>", adjusted.CStr(), record.nAwpm));

    // The legend in the bar's colours; a colour the style lacks is left.
    VBarGraph* graph = CastToBarGraph(FindChild("BarGraph", -1));
    const std::vector<TColorF>* colours = graph != nullptr ? graph->GetColors(bar->GetStyle()) : nullptr;
    const struct {
        const char* name;
        size_t colour;
    } legend[] = {{"txt_legend_goal", 2}, {"txt_legend_wpm", 1}, {"txt_legend_awpm", 0}};
    for (const auto& entry : legend) {
        TText* text = CastToText(FindChild(entry.name, -1));
        // An entry is recoloured only when its text exists and the style has a colour at that
        // position.
        if (text != nullptr && colours != nullptr && entry.colour < colours->size())
            text->SetColor((*colours)[entry.colour]);
    }
}

void ReportGraphs::PrintGraphReport()
{
    m_printing.Request();
}

void ReportGraphs::PrintGraphs()
{
    // The print page fills its graph exactly as the screen does, and then fits the bars to the
    // page's width.
    const TPrintPage page{"scripts/reportgraphs_print.lua", "reportGraphs_print", [](TWindow* root) {
                              VBarGraph* graph = CastToBarGraph(root->FindChild("BarGraph", -1));
                              FillProgressGraph(graph, nullptr);
                              if (graph != nullptr)
                                  graph->FitSlots();
                          }};
    const TSharedString title = GetString("reports_progress_print_header");
    if (!PrintWindowPage(page, title.CStr()))
        LogPrintf("Progress report: nothing was printed");
}
