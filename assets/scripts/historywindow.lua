-- The chooser of past lessons: the layer "HistoryDialog" holding the
-- chooser "history_window" (HistoryWindow), which lists the lessons the
-- player has taken in the current typing mode, shows the description of the
-- one selected and replays the one chosen from the keyboard panel's start
-- button.

ReadFile("scripts/chooserparts.lua")

local kRows = 7

ChooserScreen("HistoryDialog", "history", HistoryWindow, {
  name = "history_window",
  ChooserRows(kRows, 24),
  ChooserScroll(kRows, 24),
  ChooserColumn(),
  Text{ name = "txt_lesson_description", label = "", x = 40, y = 400, w = 540, h = 200,
        font = { "__DEFAULT", 20, kHubInk } },
})
