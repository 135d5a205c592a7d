-- The printed page of the progress report: its title over the bars of every
-- finished lesson, quiz and speed test, fitted to the page's width (at
-- least a few pixels a bar: a long history shows its latest lessons), and
-- the legend. Built off the screen; the page's root is "reportGraphs_print".

ReadFile("scripts/hubparts.lua")

-- The report's colours by kind (course lesson, speed test, review), each
-- adjusted speed, speed, goal.
local kBarColours = {
  { { 0.000, 0.447, 0.698, 1 }, { 0.337, 0.706, 0.914, 1 }, { 0.498, 0.584, 0.671, 1 } },
  { { 0.835, 0.369, 0.000, 1 }, { 0.902, 0.624, 0.000, 1 }, { 0.722, 0.573, 0.353, 1 } },
  { { 0.000, 0.620, 0.451, 1 }, { 0.400, 0.780, 0.660, 1 }, { 0.369, 0.612, 0.525, 1 } },
}

local function Legend(name, label, x, colour)
  return Text{
    name = name, label = label,
    x = x, y = 700, w = 300, h = 40,
    font = { "__DEFAULT", 24, Color(colour[1] * 255, colour[2] * 255, colour[3] * 255) },
    flags = kHubTextCenter + kHubTextMiddle,
  }
end

RWindow{
  name = "reportGraphs_print",
  x = 0, y = 0, w = 1000, h = 760,
  bgcolor = { 1, 1, 1, 1 },
  Text{
    name = "header", label = "reports_progress_print_header",
    x = 40, y = 20, w = 920, h = 60,
    font = { "__DEFAULT", 40, kHubInk },
    flags = kHubTextMiddle,
  },
  VBarGraph{
    name = "BarGraph",
    x = 20, y = 100, w = 960, h = 590,
    yDisplayInterval = 10, yLineInterval = 10,
    barSpacing = 4, barWidth = 28, maxBarWidth = 40, minBarWidth = 6,
    textHeight = 12, textSpace = 20,
    colors = kBarColours,
    RScrollable{ name = "ScrollingGraph", x = 60, y = 10, w = 880, h = 580, vscroll = false },
  },
  Legend("txt_legend_awpm", "reports_legend_awpm", 50, kBarColours[1][1]),
  Legend("txt_legend_wpm", "reports_legend_wpm", 350, kBarColours[1][2]),
  Legend("txt_legend_goal", "reports_legend_goal", 650, kBarColours[1][3]),
}()
