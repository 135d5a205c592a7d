-- An error message with an OK button, shown by DisplayDialog:
--   DisplayDialog{ "scripts/dialogerror.lua", body = <label> }
-- The body is a label of the string table; OK (or Enter) closes the dialog
-- and returns "ok".

ReadFile("scripts/hubparts.lua")

local body = gDialogTable.body or ""

-- The panel in the middle of the 1024 by 768 screen.
local kPanelX = 252
local kPanelY = 264

Bitmap{ name = "errorpanel", image = "images/dialog/panel.png", x = kPanelX, y = kPanelY, w = 520, h = 240 }()
Text{
  name = "errortitle", label = "dialogerror_title",
  x = kPanelX + 24, y = kPanelY + 20, w = 472, h = 40,
  font = { "__DEFAULT", 26, kHubInk },
  flags = kHubTextCenter + kHubTextMiddle,
}()
-- "#" shows the looked-up text as it stands.
Text{
  name = "errorbody", label = "#" .. TolvaGetString(body),
  x = kPanelX + 32, y = kPanelY + 70, w = 456, h = 90,
  font = { "__DEFAULT", 20, kHubInk },
  flags = kHubTextCenter + kHubTextMiddle,
}()
HubDialogButton("errorok", "dialogerror_ok", kPanelX + 190, kPanelY + 174, true, function()
  CloseWindow("ok")
end)()
