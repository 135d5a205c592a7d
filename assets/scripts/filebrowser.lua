-- The file browser, opened over the screen that asked for a file
-- (FileBrowserDialog::Show runs DoModal on it). The dialog window lists the
-- way up, the folders and the files of the kind asked for on six rows
-- "btn_file0" to "btn_file5"; the folder it shows is "fullPathText". One
-- click on a row highlights it, a second click or Open opens it: a folder
-- is entered, a file is picked and the dialog closes. The arrows and the
-- slider "sliderContent" appear only when the list is longer than the rows.
-- The list starts in the player's documents folder; names that begin with a
-- dot show only while the toggle "btn_hidden" is pressed.

ReadFile("scripts/hubparts.lua")

local kPanelX = 212
local kPanelY = 124
local kPanelW = 600
local kPanelH = 520
local kRowX = 24
local kRowY = 116
local kRowStep = 52
local kRowW = 492
local kRowH = 46

local function FileRow(i)
  return Button{
    name = "btn_file" .. i,
    type = kRadio,
    x = kRowX, y = kRowY + i * kRowStep, w = kRowW, h = kRowH,
    graphics = { "images/browser/row.png", "images/browser/row_checked.png", "images/browser/row_over.png",
                 "images/browser/row_over_checked.png" },
    Bitmap{ name = "img", x = 8, y = 7, w = 32, h = 32 },
    KText{
      name = "txt",
      x = 52, y = 0, w = kRowW - 64, h = kRowH,
      font = { "__DEFAULT", 20, kHubInk },
      flags = kHubTextMiddle,
    },
  }
end

-- A frame around the panel (a window over the whole screen would hide the
-- screen below from drawing).
RWindow{ name = "browserframe", x = kPanelX - 4, y = kPanelY - 4, w = kPanelW + 8, h = kPanelH + 8,
         bgcolor = { 0.118, 0.247, 0.376, 1 } }()
FileBrowserDialog{
  name = "FileBrowserDialog",
  x = kPanelX, y = kPanelY, w = kPanelW, h = kPanelH,
  RWindow{ name = "browserpanel", x = 0, y = 0, w = kPanelW, h = kPanelH, bgcolor = { 0.957, 0.945, 0.910, 1 } },
  RWindow{ name = "browserband", x = 0, y = 0, w = kPanelW, h = 64, bgcolor = { 0.180, 0.369, 0.549, 1 } },
  Text{
    name = "browsertitle", label = "browser_title",
    x = 20, y = 0, w = kPanelW - 40, h = 64,
    font = { "__DEFAULT", 28, kHubWhite },
    flags = kHubTextCenter + kHubTextMiddle,
  },
  -- The folder shown; a path too long for one line loses its start.
  Text{
    name = "fullPathText", label = "",
    x = kRowX, y = 72, w = kPanelW - 2 * kRowX, h = 36,
    font = { "__DEFAULT", 18, kHubInk },
    flags = kHubTextMiddle,
  },
  BeginGroup(), FileRow(0), FileRow(1), FileRow(2), FileRow(3), FileRow(4), FileRow(5),
  -- The arrows, shown with the slider.
  Window{
    name = "ScrollLock",
    x = kRowX + kRowW + 12, y = kRowY, w = 48, h = 5 * kRowStep + kRowH,
    Button{
      name = "btn_scrollUp",
      x = 0, y = 0, w = 48, h = 48,
      graphics = { "images/hub/up.png", "images/hub/up_pressed.png", "images/hub/up_over.png" },
    },
    Button{
      name = "btn_scrollDown",
      x = 0, y = 5 * kRowStep + kRowH - 48, w = 48, h = 48,
      graphics = { "images/hub/down.png", "images/hub/down_pressed.png", "images/hub/down_over.png" },
    },
  },
  Slider{
    name = "sliderContent",
    x = kRowX + kRowW + 28, y = kRowY + 56, w = 16, h = 5 * kRowStep + kRowH - 112,
    railtop = "images/hub/rail_top.png", railmid = "images/hub/rail_mid.png", railbot = "images/hub/rail_bot.png",
    sliderimage = "images/hub/thumb.png", sliderrollimage = "images/hub/thumb_over.png",
  },
  Button{
    name = "btn_hidden",
    type = kToggle,
    x = kRowX, y = kPanelH - 62, w = 195, h = 40,
    graphics = { "images/hub/option.png", "images/hub/option_checked.png", "images/hub/option_over.png",
                 "images/hub/option_over_checked.png" },
    Text{
      name = "btn_hiddenlabel", label = "browser_hidden",
      x = 0, y = 0, w = 195, h = 40,
      font = { "__DEFAULT", 17, kHubInk },
      flags = kHubTextCenter + kHubTextMiddle,
    },
  },
  HubDialogButton("btn_start", "browser_open", kPanelW - 324, kPanelH - 64, true),
  HubDialogButton("btn_cancel", "browser_cancel", kPanelW - 164, kPanelH - 64, false, function()
    BrowseCancel()
  end),
}()
