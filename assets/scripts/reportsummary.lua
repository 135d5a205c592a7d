-- The summary report, loaded into the reports screen's area (861 by 500):
-- the greeting bubble, the player's name, start date, typing time and
-- level, and a panel with the goal, the speeds and the accuracy. The
-- "ReportSummary" window fills the named texts with the player's figures.

ReadFile("scripts/hubparts.lua")

local kLabelInk = Color(46, 94, 140)

-- A figure of the panel: its caption over its value (named `stat`).
local function Figure(stat, label, x)
  return Group{
    Text{
      name = stat .. "_label", label = label,
      x = x, y = 300, w = 190, h = 40,
      font = { "__DEFAULT", 20, kLabelInk },
      flags = kHubTextCenter + kHubTextMiddle,
    },
    Text{
      name = stat, label = "",
      x = x, y = 345, w = 190, h = 60,
      font = { "__DEFAULT", 30, kHubInk },
      flags = kHubTextCenter + kHubTextMiddle,
    },
  }
end

ReportSummary{
  name = "reportsummary",
  x = 0, y = 0, w = 861, h = 500,
  Bitmap{ name = "summary_bubble", image = "images/reports/bubble.png", x = 20, y = 20, w = 400, h = 180 },
  Text{
    name = "summary_speechbubble", label = "",
    x = 44, y = 36, w = 352, h = 148,
    font = { "__DEFAULT", 20, kHubInk },
    flags = kHubTextCenter + kHubTextMiddle,
  },
  Text{
    name = "summary_title", label = "",
    x = 450, y = 24, w = 391, h = 50,
    font = { "__DEFAULT", 30, kHubInk },
    flags = kHubTextMiddle,
  },
  Text{
    name = "summary_date", label = "",
    x = 450, y = 84, w = 391, h = 34,
    font = { "__DEFAULT", 22, kHubInk },
    flags = kHubTextMiddle,
  },
  Text{
    name = "summary_typingtime", label = "",
    x = 450, y = 122, w = 391, h = 34,
    font = { "__DEFAULT", 22, kHubInk },
    flags = kHubTextMiddle,
  },
  Text{
    name = "summary_level", label = "",
    x = 450, y = 160, w = 391, h = 34,
    font = { "__DEFAULT", 22, kHubInk },
    flags = kHubTextMiddle,
  },
  Bitmap{ name = "summary_panel", image = "images/reports/panel.png", x = 20, y = 230, w = 821, h = 250 },
  Figure("summary_typinggoal_stat", "reports_summary_goal", 35),
  Figure("summary_averagespeed_stat", "reports_summary_speed", 237),
  Figure("summary_averageaccuracy_stat", "reports_summary_accuracy", 439),
  Figure("summary_adjustedspeed_stat", "reports_summary_adjusted", 641),
}()
