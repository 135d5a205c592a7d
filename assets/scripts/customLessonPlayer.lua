-- The chooser of custom lessons: the layer "PlayerDialog" holding the
-- chooser "player_window" (CustomLessonPlayer) on eight rows, set to the
-- lessons made in the lesson designer. "btn_cld" opens the designer.

ReadFile("scripts/chooserparts.lua")

local kRows = 8

ChooserScreen("PlayerDialog", "custom", CustomLessonPlayer, {
  name = "player_window",
  ChooserRows(kRows, 24),
  ChooserScroll(kRows, 24),
  ChooserColumn(),
  HubMenuButton("btn_cld", "custom_open_designer", 40, 460),
})
SetLessonFilter("standard")
LoadLessons()
