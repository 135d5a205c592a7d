-- The chooser of speed tests: the layer "SpeedDialog" holding the chooser
-- "speed_window" (CustomLessonPlayer) on eight rows, set to the speed tests
-- made in the lesson designer. "btn_tolvaspeed" starts the speed test that
-- comes with the program.

ReadFile("scripts/chooserparts.lua")

local kRows = 8

ChooserScreen("SpeedDialog", "speed", CustomLessonPlayer, {
  name = "speed_window",
  ChooserRows(kRows, 24),
  ChooserScroll(kRows, 24),
  ChooserColumn(),
  HubMenuButton("btn_tolvaspeed", "speed_builtin", 40, 460),
})
SetLessonFilter("speed")
LoadLessons()
