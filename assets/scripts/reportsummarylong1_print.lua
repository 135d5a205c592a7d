-- Page 1 of the printed summary: the goal paragraph and a bar of the
-- player's adjusted speed, speed and goal.

ReadFile("scripts/reportsummarylong_parts.lua")

Window{
  name = "reportsummarylong1_print",
  x = 0, y = 0, w = kSummaryPageWidth, h = kSummaryPageHeight,
  SummaryPageTitle("reports_summary_long_title_goal"),
  SummaryParagraph(130, 200),
  VBarGraph{
    name = "BarGraph",
    x = 280, y = 350, w = 300, h = 540,
    yDisplayInterval = 10, yLineInterval = 10,
    barSpacing = 40, barWidth = 120, maxBarWidth = 160,
    textHeight = 12, textSpace = 10,
    colors = kSummaryBarColours,
    RScrollable{ name = "ScrollingGraph", x = 60, y = 10, w = 240, h = 530, vscroll = false },
  },
  SummaryLegend(900),
  SummaryFooter(),
}()
