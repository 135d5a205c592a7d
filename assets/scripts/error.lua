-- A message with one answer, shown by DisplayDialog:
--   DisplayDialog{ "scripts/error.lua", title = <label>, body = <label> }
-- The title and the body are labels of the string table (text labels are
-- looked up there); Enter or OK closes it. button = <label> names the OK
-- button's text.

local kTextCenter = 1
local kTextMiddle = 4

local title = gDialogTable.title or ""
local body = gDialogTable.body or ""
local button = gDialogTable.button or "chooser_ok"

local kInk = Color(30, 52, 77)
local kButtonInk = Color(255, 255, 255)

-- The panel in the middle of the 1024 by 768 screen.
local kPanelX = 252
local kPanelY = 264

Bitmap{ name = "errorpanel", image = "images/dialog/panel.png", x = kPanelX, y = kPanelY, w = 520, h = 240 }()
Text{
  name = "errortitle", label = title,
  x = kPanelX + 24, y = kPanelY + 20, w = 472, h = 40,
  font = { "__DEFAULT", 26, kInk },
  flags = kTextCenter + kTextMiddle,
}()
Text{
  name = "errorbody", label = body,
  x = kPanelX + 32, y = kPanelY + 70, w = 456, h = 90,
  font = { "__DEFAULT", 20, kInk },
  flags = kTextCenter + kTextMiddle,
}()
Button{
  name = "ok",
  x = kPanelX + 190, y = kPanelY + 174, w = 140, h = 44,
  graphics = { "images/dialog/button.png", "images/dialog/button_pressed.png", "images/dialog/button_over.png" },
  default = true,
  command = function()
    CloseWindow("ok")
  end,
  Text{
    name = "oklabel", label = button,
    x = 0, y = 0, w = 140, h = 44,
    font = { "__DEFAULT", 20, kButtonInk },
    flags = kTextCenter + kTextMiddle,
  },
}()
