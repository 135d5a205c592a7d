// ReportWindows ("ReportContainer"): the reports screen's frame. The screen
// script builds it with four tab buttons ("btn_proficiencies",
// "btn_curriculum", "btn_progress", "btn_summary"), the print button
// "btn_Print" and the area "wndContainer", into which one report at a time is
// loaded: each Show function runs the report's script in a new bare window
// there, 861 by 500, and retires the report shown before. The tabs' toggle
// states follow the clicks; the print button is hidden for the syllabus map,
// which has nothing to print. PrintReport hands the main script the Lua text
// that starts the shown report's print and opens the print alert.
//
// Lua functions (no arguments, no results), bound to the container:
// ShowKeyReport, ShowProgressOverTimeReport, ShowSyllabusReport,
// ShowSummaryReport, PrintReport.
#pragma once

#include <memory>

#include "framework/lifetime.h"
#include "framework/shared_string.h"
#include "ui/window.h"

class ReportWindows : public TWindow {
public:
    // The report kinds; the kind chooses the print text.
    enum Kind : int { kKeyReport = 0, kProgressGraphs = 1, kSyllabus = 2, kSummary = 3 };
    // The size of a report's bare window.
    static constexpr int32_t kReportWidth = 861;
    static constexpr int32_t kReportHeight = 500;

    ReportWindows();
    ~ReportWindows() override;

    // The creator of the type "ReportContainer" and the class identity.
    static std::unique_ptr<TWindow> Create();
    static TClassId GetClassId();

    const char* GetClassName() const override;
    bool IsKindOf(TClassId id) const override;
    // Finds "wndContainer" and toggles "btn_summary" on; loads no report.
    void PostInit(const TStyleLookup& style) override;
    // A tab's button command leaves that tab alone toggled; the message
    // goes on up to the screen script all the same.
    bool OnMessage(TMessage& message) override;

    // Replaces the shown report with a new bare window in "wndContainer" in
    // which the script builds the report. Nothing without "wndContainer".
    void ShowReport(const TSharedString& script);
    // Every tab toggled off.
    void ResetTabs();

    // The Lua functions.
    void ShowKeyReport();
    void ShowProgressOverTimeReport();
    void ShowSyllabusReport();
    void ShowSummaryReport();
    void PrintReport();

    // The Lua text PrintReport queues for a kind (any unknown kind: the
    // key report's).
    static const char* GetPrintText(int kind);

    int GetReportKind() const { return m_reportKind; }
    // The bare window holding the shown report; null before the first Show.
    TWindow* GetReportWindow() const { return m_reportWindow; }

private:
    // ShowReport, then the kind and the print button.
    void Show(const char* script, int kind, bool printable);

    TWindow* m_reportWindow = nullptr;  // a child of the container area
    TWindow* m_container = nullptr;     // "wndContainer", a descendant
    int m_reportKind = kKeyReport;
    TLifetime m_lifetime;
};
