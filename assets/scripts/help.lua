-- The help of the screen the player came from, shown by DisplayDialog over
-- that screen. The help window fills "txt_help_message" with the help of the
-- where-from code when it is set up; the text scrolls with the slider and
-- the buttons "btn_scrollUp" and "btn_scrollDown", which the window hides
-- when the text fits. Close (Enter, Esc) goes back.
--   DisplayDialog{ "scripts/help.lua", keepscreen = true }

ReadFile("scripts/hubparts.lua")

local kPanelX = 172
local kPanelY = 84
local kPanelW = 680
local kPanelH = 600
-- The text's area, with the column of the scroll buttons at its right.
local kAreaW = 616
local kAreaH = 412

-- A frame around the panel (a window over the whole screen would hide the
-- screen below from drawing).
RWindow{ name = "helpframe", x = kPanelX - 4, y = kPanelY - 4, w = kPanelW + 8, h = kPanelH + 8,
         bgcolor = { 0.118, 0.247, 0.376, 1 } }()
HelpWindow{
  name = "helpwindow",
  x = kPanelX, y = kPanelY, w = kPanelW, h = kPanelH,
  RWindow{ name = "helppanel", x = 0, y = 0, w = kPanelW, h = kPanelH, bgcolor = { 0.957, 0.945, 0.910, 1 } },
  RWindow{ name = "helpband", x = 0, y = 0, w = kPanelW, h = 72, bgcolor = { 0.180, 0.369, 0.549, 1 } },
  Text{
    name = "helptitle", label = "help_title",
    x = 20, y = 0, w = kPanelW - 40, h = 72,
    font = { "__DEFAULT", 30, kHubWhite },
    flags = kHubTextCenter + kHubTextMiddle,
  },
  HubHelpScroller(32, 96, kAreaW, kAreaH, "", 22, 0),
  -- Enter and Esc close it.
  HubDialogButton("close", "help_close", (kPanelW - 140) / 2, kPanelH - 72, true, function()
    CloseWindow("close")
  end, true),
}()
