-- The practice chooser: the layer "PracticeDialog" holding the chooser
-- "practice_window" (PracticeWindow), which lists the practice texts by
-- category, shows the selected text's word count and starts a practice
-- lesson on it from the keyboard panel's start button. A text or document
-- of the player's own is chosen in the file browser ("btn_import"); the
-- finger guide opens over the chooser.

ReadFile("scripts/chooserparts.lua")

local kRows = 7

ChooserScreen("PracticeDialog", "practice", PracticeWindow, {
  name = "practice_window",
  ChooserRows(kRows, 24),
  ChooserScroll(kRows, 24),
  ChooserColumn(),
  HubMenuButton("btn_import", "practice_import", 40, 420),
  -- Where each key is and which finger types it.
  HubMenuButton("btn_fingerguide", "fingerguide_open", 320, 420, function()
    DoModal("scripts/fingerguide.lua")
  end),
})
