-- A line of text asked for by name, opened with DoModal after the caller
-- put the label of its question in gPromptLabel:
--   gPromptLabel = "diy_enter_lessonname"
--   local text = DoModal("scripts/entertext.lua")
-- returns the text typed (OK, or Enter, which OK stands for once there is
-- something to take), or nil (Cancel).

local kTextCenter = 1
local kTextMiddle = 4

local prompt = gPromptLabel or ""

local kInk = Color(30, 52, 77)
local kButtonInk = Color(255, 255, 255)

-- The panel in the middle of the 1024 by 768 screen.
local kPanelX = 252
local kPanelY = 264

local function Answer(name, label, x, isDefault, command)
  return Button{
    name = name,
    x = kPanelX + x, y = kPanelY + 174, w = 140, h = 44,
    graphics = { "images/dialog/button.png", "images/dialog/button_pressed.png", "images/dialog/button_over.png" },
    default = isDefault,
    command = command,
    Text{
      name = name .. "label", label = label,
      x = 0, y = 0, w = 140, h = 44,
      font = { "__DEFAULT", 20, kButtonInk },
      flags = kTextCenter + kTextMiddle,
    },
  }
end

Bitmap{ name = "entertextpanel", image = "images/dialog/panel.png", x = kPanelX, y = kPanelY, w = 520, h = 240 }()
Text{
  name = "entertextprompt", label = prompt,
  x = kPanelX + 32, y = kPanelY + 20, w = 456, h = 56,
  font = { "__DEFAULT", 22, kInk },
  flags = kTextCenter + kTextMiddle,
}()
RWindow{ name = "entertextedge", x = kPanelX + 40, y = kPanelY + 90, w = 440, h = 52,
         bgcolor = { 0.722, 0.769, 0.816, 1 } }()
RWindow{ name = "entertextbox", x = kPanelX + 42, y = kPanelY + 92, w = 436, h = 48,
         bgcolor = { 1, 1, 1, 1 } }()
TextEdit{
  name = "txt_entertext", label = "",
  x = kPanelX + 54, y = kPanelY + 92, w = 412, h = 48,
  font = { "__DEFAULT", 24, kInk },
  flags = kTextMiddle,
  length = 40,
  enablewindow = "ok",
}()
Answer("ok", "chooser_ok", 90, true, function()
  CloseWindow(GetLabel("txt_entertext"))
end)()
Answer("cancel", "chooser_cancel", 290, false, function()
  CloseWindow()
end)()
-- OK comes up with the first character typed.
EnableWindow("ok", false)
SetFocus("txt_entertext")
