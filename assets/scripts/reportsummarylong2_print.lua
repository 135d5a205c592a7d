-- Page 2 of the printed summary: the progress paragraph and a bar for
-- every lesson, quiz and speed test, fitted to the page's width.

ReadFile("scripts/reportsummarylong_parts.lua")

Window{
  name = "reportsummarylong2_print",
  x = 0, y = 0, w = kSummaryPageWidth, h = kSummaryPageHeight,
  SummaryPageTitle("reports_summary_long_title_progress"),
  SummaryParagraph(130, 160),
  VBarGraph{
    name = "BarGraph",
    x = 20, y = 300, w = 760, h = 590,
    yDisplayInterval = 10, yLineInterval = 10,
    barSpacing = 4, barWidth = 28, maxBarWidth = 40, minBarWidth = 4,
    textHeight = 12, textSpace = 20,
    colors = kSummaryBarColours,
    RScrollable{ name = "ScrollingGraph", x = 60, y = 10, w = 690, h = 580, vscroll = false },
  },
  SummaryLegend(900),
  SummaryFooter(),
}()
