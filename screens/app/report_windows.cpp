/*
 * Hosts the reports screen: a tab strip, a container that shows one report window at a time, and a
 * Print button. Scripts call the bound Show* functions. Each one replaces the report under
 * wndContainer by running that report's script, records its kind, and shows or hides btn_Print.
 * PrintReport then queues the Lua text for the recorded kind. When a tab is pressed, OnMessage
 * leaves only that tab toggled on.
 */
#include "screens/app/report_windows.h"

#include "screens/app/command_queue.h"
#include "screens/app/reports/report_syllabus.h"
#include "screens/app/screen_helpers.h"
#include "ui/button.h"
#include "ui/lua_binding.h"
#include "ui/message.h"
#include "ui/window_manager.h"
#include "ui/window_script_host.h"

namespace {

// The tabs, in the order they are reset and compared.
constexpr const char* kTabs[] = {"btn_proficiencies", "btn_curriculum", "btn_progress", "btn_summary"};

// The print texts by kind; the key report's is also that of an unknown kind.
constexpr const char* kPrintTexts[] = {
    "DebugOut( 'Printing Key Report...' );PrintKeyReport();DoModal( 'scripts/print_alert.lua' );",
    "DebugOut( 'Printing Progress Report...' );PrintGraphReport();DoModal( 'scripts/print_alert.lua' );",
    // The syllabus map prints nothing: only the alert opens.
    "DebugOut( 'Printing Syllabus Report...' );DoModal( 'scripts/print_alert.lua' );",
    "DebugOut( 'Printing Summary Report...' );PrintSummaryReport();DoModal( 'scripts/print_alert.lua' );",
};

// Searches the whole subtree; only a child that casts to a button has its toggle changed.
void SetToggle(TWindow* under, const char* name, bool on)
{
    if (TButton* button = CastToButton(under->FindChild(name, -1)))
        button->SetToggleState(on);
}

}  // namespace

ReportWindows::ReportWindows()
{
    TWindowManager* manager = GetWindowManager();
    TWindowScriptHost* host = manager != nullptr ? manager->GetScriptHost() : nullptr;
    if (lua_State* L = host != nullptr ? host->GetLuaState() : nullptr) {
        BindMember(L, "ShowKeyReport", this, m_lifetime, &ReportWindows::ShowKeyReport);
        BindMember(L, "ShowProgressOverTimeReport", this, m_lifetime, &ReportWindows::ShowProgressOverTimeReport);
        BindMember(L, "ShowSyllabusReport", this, m_lifetime, &ReportWindows::ShowSyllabusReport);
        BindMember(L, "ShowSummaryReport", this, m_lifetime, &ReportWindows::ShowSummaryReport);
        BindMember(L, "PrintReport", this, m_lifetime, &ReportWindows::PrintReport);
        // The course map's script asks for the mode before its page exists.
        BindSyllabusFunctions(L);
    }
}

ReportWindows::~ReportWindows() = default;

std::unique_ptr<TWindow> ReportWindows::Create()
{
    return std::make_unique<ReportWindows>();
}

TClassId ReportWindows::GetClassId()
{
    return reinterpret_cast<TClassId>(&ReportWindows::Create);
}

const char* ReportWindows::GetClassName() const
{
    return "ReportWindows";
}

bool ReportWindows::IsKindOf(TClassId id) const
{
    return id == GetClassId() || TWindow::IsKindOf(id);
}

void ReportWindows::PostInit(const TStyleLookup& style)
{
    // The container is looked up once. If the layout has none, every Show call does nothing.
    m_container = FindChild("wndContainer", -1);
    // The summary tab starts toggled on, set before the base PostInit runs.
    SetToggle(this, "btn_summary", true);
    TWindow::PostInit(style);
}

bool ReportWindows::OnMessage(TMessage& message)
{
    // Only button presses are examined, and the function returns false in every case, including a
    // tab press it acted on.
    if (message.GetType() != kButtonPress)
        return false;
    for (const char* tab : kTabs) {
        if (message.GetName() == tab) {
            // All four tabs are cleared before the pressed one is set, so a previously active tab
            // does not stay lit.
            ResetTabs();
            SetToggle(this, tab, true);
            break;
        }
    }
    return false;
}

void ReportWindows::ResetTabs()
{
    for (const char* tab : kTabs)
        SetToggle(this, tab, false);
}

void ReportWindows::ShowReport(const TSharedString& script)
{
    TWindowManager* manager = GetWindowManager();
    if (m_container == nullptr || manager == nullptr)
        return;
    // The old report is unlinked and m_reportWindow is cleared before deletion is handed to
    // DeleteLater, so nothing here uses the old window afterwards.
    if (m_reportWindow != nullptr) {
        TWindow* old = m_reportWindow;
        m_reportWindow = nullptr;
        if (TWindow* parent = old->GetParent())
            parent->RemoveChild(old);
        manager->DeleteLater(old);
    }
    // The new window is attached empty before its script runs, so the script lays out inside a
    // window that is already in the container.
    TWindow* report = m_container->AttachChild(std::make_unique<TWindow>(), true);
    if (report == nullptr)
        return;
    m_reportWindow = report;
    manager->RunWindowScript(report, script);
    // The script may have retired the container's contents; the window is
    // placed only while it is still ours.
    if (m_reportWindow == report && report->GetParent() == m_container) {
        report->SetPosition(0, 0);
        report->SetSize(kReportWidth, kReportHeight);
    }
}

void ReportWindows::Show(const char* script, int kind, bool printable)
{
    if (m_container == nullptr)
        return;
    ShowReport(script);
    // The kind is recorded even when ShowReport returned early, so PrintReport follows the most
    // recently requested report.
    m_reportKind = kind;
    if (TWindow* print = FindChild("btn_Print", -1))
        print->SetFlags(printable ? static_cast<uint32_t>(kWindowVisible) : 0u);
}

void ReportWindows::ShowKeyReport()
{
    Show("scripts/reportKey.lua", kKeyReport, true);
}

void ReportWindows::ShowProgressOverTimeReport()
{
    Show("scripts/reportGraphs.lua", kProgressGraphs, true);
}

void ReportWindows::ShowSyllabusReport()
{
    Show("scripts/reportSyl.lua", kSyllabus, false);
}

void ReportWindows::ShowSummaryReport()
{
    Show("scripts/reportsummary.lua", kSummary, true);
}

void ReportWindows::PrintReport()
{
    // The text is queued rather than run at once. It calls the report's print function and then
    // opens the print alert.
    QueueLuaCommand(GetPrintText(m_reportKind));
}

const char* ReportWindows::GetPrintText(int kind)
{
    // Kinds index kPrintTexts directly, so kKeyReport through kSummary must map to positions 0 to
    // 3 in that array's order. A kind outside that range uses the key report's text.
    return kind >= kKeyReport && kind <= kSummary ? kPrintTexts[kind] : kPrintTexts[kKeyReport];
}
