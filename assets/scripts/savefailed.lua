-- The message that the players' progress could not be saved, shown by
-- DisplayDialog:
--   DisplayDialog{ "scripts/savefailed.lua", title = <label>, body = <label> }
-- returns "ok" (OK or Enter); button = <label> names the OK button's text. With quit = true it is the quit question of a
-- program that could not save: it returns "retry" (save again and quit, the
-- default), "yes" (quit without saving) or "no" (stay; Esc too). The body
-- names a folder, so it has room for several lines.

ReadFile("scripts/hubparts.lua")

local title = gDialogTable.title or ""
local body = gDialogTable.body or ""
local quit = gDialogTable.quit
local button = gDialogTable.button or "dialogerror_ok"

-- The panel in the middle of the 1024 by 768 screen.
local kPanelX = 192
local kPanelY = 204
local kPanelW = 640
local kButtonW = 184

local function Answer(name, label, x, isDefault, isCancel)
  return Button{
    name = name,
    x = kPanelX + x, y = kPanelY + 294, w = kButtonW, h = 44,
    graphics = { "images/dialog/wide_button.png", "images/dialog/wide_button_pressed.png",
                 "images/dialog/wide_button_over.png" },
    default = isDefault,
    cancel = isCancel,
    command = function()
      CloseWindow(name)
    end,
    Text{
      name = name .. "label", label = label,
      x = 0, y = 0, w = kButtonW, h = 44,
      font = { "__DEFAULT", 20, kHubWhite },
      flags = kHubTextCenter + kHubTextMiddle,
    },
  }
end

Bitmap{ name = "savefailedpanel", image = "images/dialog/message_panel.png", x = kPanelX, y = kPanelY, w = kPanelW, h = 360 }()
Text{
  name = "savefailedtitle", label = title,
  x = kPanelX + 24, y = kPanelY + 18, w = kPanelW - 48, h = 40,
  font = { "__DEFAULT", 26, kHubInk },
  flags = kHubTextCenter + kHubTextMiddle,
}()
Text{
  name = "savefailedbody", label = body,
  x = kPanelX + 32, y = kPanelY + 66, w = kPanelW - 64, h = 212,
  font = { "__DEFAULT", 19, kHubInk },
  flags = kHubTextCenter + kHubTextMiddle,
}()
if quit then
  Answer("retry", "exit_save_retry", 20, true)()
  Answer("yes", "exit_without_saving", 228, false)()
  Answer("no", "exit_stay", 436, false, true)()
else
  Answer("ok", button, (kPanelW - kButtonW) / 2, true)()
end
