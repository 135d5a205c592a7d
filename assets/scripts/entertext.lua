-- A line of text asked for by name, opened with DoModal after the caller
-- put the label of its question in gPromptLabel, and in gPromptText the text
-- the box starts with, if any (taken once):
--   gPromptLabel = "diy_enter_lessonname"
--   gPromptText = "My lesson"
--   local text = DoModal("scripts/entertext.lua")
-- returns the text typed (OK, or Enter, which OK stands for once there is
-- something to take), or nil (Cancel).

ReadFile("scripts/hubparts.lua")

local prompt = gPromptLabel or ""
local initial = gPromptText or ""
gPromptText = nil

-- The panel in the middle of the 1024 by 768 screen.
local kPanelX = 252
local kPanelY = 264

Bitmap{ name = "entertextpanel", image = "images/dialog/panel.png", x = kPanelX, y = kPanelY, w = 520, h = 240 }()
Text{
  name = "entertextprompt", label = prompt,
  x = kPanelX + 32, y = kPanelY + 20, w = 456, h = 56,
  font = { "__DEFAULT", 22, kHubInk },
  flags = kHubTextCenter + kHubTextMiddle,
}()
RWindow{ name = "entertextedge", x = kPanelX + 40, y = kPanelY + 90, w = 440, h = 52,
         bgcolor = { 0.722, 0.769, 0.816, 1 } }()
RWindow{ name = "entertextbox", x = kPanelX + 42, y = kPanelY + 92, w = 436, h = 48,
         bgcolor = { 1, 1, 1, 1 } }()
TextEdit{
  name = "txt_entertext", label = "",
  x = kPanelX + 54, y = kPanelY + 92, w = 412, h = 48,
  font = { "__DEFAULT", 24, kHubInk },
  flags = kHubTextMiddle,
  length = 40,
  enablewindow = "ok",
}()
HubDialogButton("ok", "chooser_ok", kPanelX + 90, kPanelY + 174, true, function()
  CloseWindow(GetLabel("txt_entertext"))
end)()
HubDialogButton("cancel", "chooser_cancel", kPanelX + 290, kPanelY + 174, false, function()
  CloseWindow()
end)()
-- OK comes up with the first character typed, or at once with a text given.
if initial ~= "" then
  SetLabel("txt_entertext", initial)
end
EnableWindow("ok", initial ~= "")
SetFocus("txt_entertext")
