-- The reports screen: four tabs over the area "wndContainer", in which the
-- report container ("ReportContainer") shows one report at a time, the
-- summary first. Print prints the report shown (the course map has nothing
-- to print, and its tab hides the button); Back returns to the classroom.
-- While the pointer rests on a report button, a line in the band tells what
-- that report shows (HandleRollover, HandleUnrollover).

ReadFile("scripts/hubparts.lua")

-- The help opened here is that of the reports.
SetWhereFrom("FROMREPORTS")

local kTabY = 136
local kAreaX = 82
local kAreaY = 194

-- The hint of each report button, by the button's name.
local kHints = {
  btn_summary = "reports_hint_summary",
  btn_proficiencies = "reports_hint_proficiencies",
  btn_curriculum = "reports_hint_curriculum",
  btn_progress = "reports_hint_progress",
}

-- A tab: a toggle report button, 200 by 48, with its label; the container
-- keeps one tab toggled, and pointing at a tab shows its hint.
local function ReportTab(name, label, x, show)
  return JReportButton{
    name = name,
    type = 1,
    x = x, y = kTabY, w = 200, h = 48,
    graphics = { "images/reports/tab.png", "images/reports/tab_checked.png", "images/reports/tab_over.png",
                 "images/reports/tab_over_checked.png" },
    command = show,
    Text{
      name = name .. "label", label = label,
      x = 0, y = 0, w = 200, h = 48,
      font = { "__DEFAULT", 22, kHubInk },
      flags = kHubTextCenter + kHubTextMiddle,
    },
  }
end

ReportContainer{
  name = "reports",
  x = 0, y = 0, w = 1024, h = 768,
  HubPage("reports", 120),
  Text{
    name = "reportstitle", label = "reports_title",
    x = 40, y = 30, w = 300, h = 60,
    font = { "__DEFAULT", 40, kHubWhite },
    flags = kHubTextMiddle,
  },
  Text{
    name = "txt_reporthint", label = "",
    x = 340, y = 30, w = 484, h = 60,
    font = { "__DEFAULT", 20, kHubGold },
    flags = kHubTextMiddle,
  },
  HubHelpButton(844, 38, "FROMREPORTS"),
  ReportTab("btn_summary", "reports_tab_summary", kAreaX, function() ShowSummaryReport() end),
  ReportTab("btn_proficiencies", "reports_tab_proficiencies", kAreaX + 220, function() ShowKeyReport() end),
  ReportTab("btn_curriculum", "reports_tab_curriculum", kAreaX + 440, function() ShowSyllabusReport() end),
  ReportTab("btn_progress", "reports_tab_progress", kAreaX + 661, function() ShowProgressOverTimeReport() end),
  Window{ name = "wndContainer", x = kAreaX, y = kAreaY, w = 861, h = 500 },
  HubMenuButton("btn_back", "reports_back", kAreaX, 706, function()
    CloseWindow()
  end),
  HubMenuButton("btn_Print", "reports_print", kAreaX + 601, 706, function()
    PrintReport()
  end),
}()

function HandleRollover(name)
  local hint = kHints[name]
  if hint then
    SetLabel("txt_reporthint", GetString(hint))
  end
end

function HandleUnrollover()
  SetLabel("txt_reporthint", "")
end

ShowSummaryReport()
