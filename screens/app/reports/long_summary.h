// The printed long summary: what ReportSummary::PrintLongSummary prints when
// the summary report is printed (the operations themselves are members of
// ReportSummary, screens/app/report_summary.h).
//
// One portrait document, printed page by page through the pages sequence of
// screens/app/print_job.h. Each page is a print script run in a bare window;
// its root ("reportsummarylongN_print" of "scripts/reportsummarylongN_print.lua")
// is printed child by child, each direct child scaled from the root's size to
// the printable area. A script that makes no root prints no page and uses up
// no page number.
//   1: "txt_summary" (a text) gets the goal paragraph, "BarGraph" (a bar
//      graph) the speeds against the goal.
//   2: "txt_summary" gets the progress paragraph, "BarGraph" a bar for every
//      lesson of the mode, fitted to its width.
//   3: "summary_text" (a picture) gets the key paragraph, laid out once in
//      its box ("fonts/myriad_pro.mvec", 18 pixels, black).
//   4: printed again while lines of the key paragraph are left, its
//      "summary_text" showing the next lines that fit.
// Every printed page's "footer_group" holds "txt_page" (the page number) and
// "txt_footer" (the player's name).
//
// Templates are string-table texts with tags ("<name>", "<goal>"...) that are
// replaced in one pass: a value is never read for tags again. Values that are
// not string-table text (the player's name, the start date, key lists) are
// escaped for the mark-up.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "framework/shared_string.h"

class TTextLayout;
class VBarGraph;

namespace long_summary {

// The pages' scripts and roots, by page kind 1 to 4.
TSharedString PageScript(int kind);
TSharedString PageRoot(int kind);

// The face and the size the key paragraph is laid out in.
constexpr const char* kKeyFont = "fonts/myriad_pro.mvec";
constexpr int kKeyFontSize = 18;

// A tag and its value.
using TTags = std::vector<std::pair<const char*, TSharedString>>;

// The text with every tag replaced by its value, left to right in one pass;
// where two tags could start at one place the first listed wins. Text that
// is no tag of the list stays as it is.
TSharedString ReplaceTags(const TSharedString& text, const TTags& tags);

// How many lines of the layout, from line `first` on, fit one below the other
// in a box `height` pixels high, as TTextLayout::Draw draws them; 0 when none
// does (or there are no lines left).
int CountFittingLines(const TTextLayout& layout, int first, int height);

// The ordinary speed-to-goal percent of the printed summary: truncated,
// without upper limit; a goal of 0 or less (never stored) is met: 100.
int GetGoalPercent(int adjustedSpeed, int goalSpeed);

}  // namespace long_summary

// Gives the graph one bar of the current user's totals in the current mode:
// adjusted speed, speed and goal, in that order (one group, style 0, no
// label). Nothing for a null graph or without a current user.
void FillSummaryBarGraph(VBarGraph* graph);
