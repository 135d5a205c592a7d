// ReportGraphs ("ReportGraphs"): the progress report. Its script
// ("scripts/reportGraphs.lua") lays out a bar graph ("BarGraph", a VBarGraph)
// and a pop-up area; the report fills the graph with one bar for every
// finished lesson, quiz and speed test of the current typing mode, each bar
// stacking the adjusted speed, the speed and the goal of its day. Pointing at
// a bar fills the pop-up with that lesson's title, content, date and figures
// and colours the legend like the bar.
//
// Printing: the Lua function PrintGraphReport asks for one printed page
// ("scripts/reportgraphs_print.lua", root "reportGraphs_print") through the
// deferred print (screens/app/deferred_print.h).
#pragma once

#include <memory>
#include <vector>

#include "framework/lifetime.h"
#include "screens/app/bar_graph.h"
#include "screens/app/deferred_print.h"
#include "ui/window.h"

class CUserStats;

// Fills a graph with the current user's lessons of the current mode: a group
// per readable lesson record of type 1 (review), 2 (speed test), 3 (lesson),
// 4 (proficiency builder) or 5 (lesson at the advanced level), labelled 1,
// 2, 3..., with one column of adjusted speed, speed and goal; the style is 2
// for a review, 1 for a speed test, 0 for the other lessons. Every record is
// walked, the newest included. `indexes`, when given, is cleared and gets
// the record index of each group. A null graph, or no current user, fills
// nothing.
void FillProgressGraph(VBarGraph* graph, std::vector<int>* indexes);

class ReportGraphs : public TWindow, public VBarGraphListener {
public:
    using Poker = TDeferredPrint::Poker;

    // Takes the current user's statistics and mode; binds PrintGraphReport.
    ReportGraphs();
    ~ReportGraphs() override;

    // The creator of the type "ReportGraphs" and the class identity.
    static std::unique_ptr<TWindow> Create();
    static TClassId GetClassId();

    const char* GetClassName() const override;
    bool IsKindOf(TClassId id) const override;
    // Listens to "BarGraph" and fills it; without a bar, tells in
    // "summary_speechbubble" what makes one.
    void PostInit(const TStyleLookup& style) override;
    bool OnMessage(TMessage& message) override;
    // The deferred print's ticks.
    bool OnTimer() override;
    // Fills the pop-up for the bar's lesson, once per bar pointed at.
    void OnBarHover(VBar* bar, const TWindowPoint& position) override;

    // The graph filled again from the statistics.
    void Refresh();
    // The Lua function: the print request (ignored while one is pending).
    void PrintGraphReport();
    // Prints the page now.
    void PrintGraphs();

    const std::vector<int>& GetLessonIndexes() const { return m_lessonIndexes; }
    VBar* GetLastBar() const { return m_lastBar; }
    int GetPrintState() const { return m_printing.GetState(); }

private:
    TDeferredPrint m_printing;
    CUserStats* m_stats = nullptr;  // the document's, not owned
    VBar* m_lastBar = nullptr;      // compared only, never followed
    int m_mode = 0;
    std::vector<int> m_lessonIndexes;
    TLifetime m_lifetime;
};
