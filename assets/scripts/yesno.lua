-- A question with the answers Yes and No, shown by DisplayDialog:
--   DisplayDialog{ "scripts/yesno.lua", title = <label>, body = <label> }
-- returns "yes" or "no". The title and the body are labels of the string
-- table (text labels are looked up there); Enter answers Yes.

local kTextCenter = 1
local kTextMiddle = 4

local title = gDialogTable.title or ""
local body = gDialogTable.body or ""

local kInk = Color(30, 52, 77)
local kButtonInk = Color(255, 255, 255)

-- The panel in the middle of the 1024 by 768 screen.
local kPanelX = 252
local kPanelY = 264

local function Answer(name, label, x, isDefault)
  return Button{
    name = name,
    x = kPanelX + x, y = kPanelY + 174, w = 140, h = 44,
    graphics = { "images/dialog/button.png", "images/dialog/button_pressed.png", "images/dialog/button_over.png" },
    default = isDefault,
    command = function()
      CloseWindow(name)
    end,
    Text{
      name = name .. "label", label = label,
      x = 0, y = 0, w = 140, h = 44,
      font = { "__DEFAULT", 20, kButtonInk },
      flags = kTextCenter + kTextMiddle,
    },
  }
end

Bitmap{ name = "yesnopanel", image = "images/dialog/panel.png", x = kPanelX, y = kPanelY, w = 520, h = 240 }()
Text{
  name = "yesnotitle", label = title,
  x = kPanelX + 24, y = kPanelY + 20, w = 472, h = 40,
  font = { "__DEFAULT", 26, kInk },
  flags = kTextCenter + kTextMiddle,
}()
Text{
  name = "yesnobody", label = body,
  x = kPanelX + 32, y = kPanelY + 70, w = 456, h = 90,
  font = { "__DEFAULT", 20, kInk },
  flags = kTextCenter + kTextMiddle,
}()
Answer("yes", "yesno_yes", 90, true)()
Answer("no", "yesno_no", 290, false)()
