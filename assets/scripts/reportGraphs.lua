-- The progress report, loaded into the reports screen's area (861 by 500):
-- a bar for every finished lesson, quiz and speed test of the typing mode
-- on the left, each stacking the adjusted speed, the speed and the goal of
-- its day; on the right the pop-up that shows the lesson pointed at, the
-- legend in the colours of that lesson's bar, and the greeting. The
-- "ReportGraphs" window fills the graph and the pop-up.

ReadFile("scripts/hubparts.lua")

local kLabelInk = Color(46, 94, 140)
local kFrame = { 0.722, 0.769, 0.816, 1 }
local kPaper = { 1, 1, 1, 1 }

-- The colours of the bars by kind (course lesson, speed test, review), each
-- adjusted speed, speed, goal: a dark, a light and a greyed shade of one hue.
local kBarColours = {
  { { 0.000, 0.447, 0.698, 1 }, { 0.337, 0.706, 0.914, 1 }, { 0.498, 0.584, 0.671, 1 } },
  { { 0.835, 0.369, 0.000, 1 }, { 0.902, 0.624, 0.000, 1 }, { 0.722, 0.573, 0.353, 1 } },
  { { 0.000, 0.620, 0.451, 1 }, { 0.400, 0.780, 0.660, 1 }, { 0.369, 0.612, 0.525, 1 } },
}

-- A panel: a frame line around white paper.
local function Panel(name, x, y, w, h)
  return Group{
    RWindow{ name = name .. "_frame", x = x - 2, y = y - 2, w = w + 4, h = h + 4, bgcolor = kFrame },
    RWindow{ name = name, x = x, y = y, w = w, h = h, bgcolor = kPaper },
  }
end

-- A line of the pop-up.
local function PopupText(name, y, h, size)
  return Text{
    name = name, label = "",
    x = 602, y = y, w = 237, h = h,
    font = { "__DEFAULT", size, kHubInk },
    flags = kHubTextMiddle,
  }
end

-- A line of the legend, in the colour of its segment of a lesson's bar.
local function Legend(name, label, y, colour)
  return Text{
    name = name, label = label,
    x = 602, y = y, w = 237, h = 24,
    font = { "__DEFAULT", 18, Color(colour[1] * 255, colour[2] * 255, colour[3] * 255) },
    flags = kHubTextMiddle,
  }
end

-- The scroll buttons' pictures.
local function Arrow(name, picture, x)
  return Button{
    name = name,
    x = x, y = 428, w = 36, h = 36,
    graphics = { "images/reports/" .. picture .. ".png", "images/reports/" .. picture .. "_pressed.png",
                 "images/reports/" .. picture .. "_over.png" },
  }
end

ReportGraphs{
  name = "reportgraphs",
  x = 0, y = 0, w = 861, h = 500,
  Panel("graph_panel", 12, 12, 566, 476),
  VBarGraph{
    name = "BarGraph",
    x = 12, y = 12, w = 566, h = 476,
    yDisplayInterval = 10, yLineInterval = 10,
    barSpacing = 12, barWidth = 28, maxBarWidth = 40,
    textHeight = 14, textSpace = 22,
    colors = kBarColours,
    RScrollable{ name = "ScrollingGraph", x = 56, y = 12, w = 494, h = 404, vscroll = false },
    Arrow("BtnLeft", "left", 56),
    Arrow("BtnRight", "right", 514),
  },
  Panel("popup_panel", 592, 12, 257, 212),
  PopupText("potTitle", 20, 44, 20),
  PopupText("potLessonContent", 66, 48, 16),
  PopupText("potDateTaken", 116, 26, 16),
  PopupText("potGoal", 144, 26, 16),
  PopupText("potWPM", 170, 24, 16),
  PopupText("potAWPM", 194, 24, 16),
  Legend("txt_legend_goal", "reports_legend_goal", 236, kBarColours[1][3]),
  Legend("txt_legend_wpm", "reports_legend_wpm", 260, kBarColours[1][2]),
  Legend("txt_legend_awpm", "reports_legend_awpm", 284, kBarColours[1][1]),
  Panel("summary_bubble", 592, 320, 257, 168),
  Text{
    name = "summary_speechbubble", label = "reports_progress_hint",
    x = 604, y = 328, w = 233, h = 152,
    font = { "__DEFAULT", 17, kHubInk },
    flags = kHubTextCenter + kHubTextMiddle,
  },
}()
