-- Parts shared by the lesson choosers (practice, past lessons, custom
-- lessons): a chooser's screen is a layer of its own holding the page, the
-- tabs of the choosers and the chooser window below them. The chooser's own
-- tab is named "highlighted_button": the chooser presses it and puts it just
-- behind itself; the other tabs swap their chooser in for this one, so one
-- chooser layer is open at a time. Inside the chooser: the list of rows
-- "btn_file0" to "btn_file<n>" (radio buttons, each with its picture "img"
-- and its mark-up label "txt", a KText), the scroll buttons with the lock
-- that hides them, the slider, the heading and the detail of the selection,
-- and the keyboard panel "keyboard_window", whose start button sends its
-- message up to the chooser. Read by each chooser's script with ReadFile.

ReadFile("scripts/hubparts.lua")

local kTabY = 92
local kChooserY = 136
local kRowPictures = { "images/browser/row.png", "images/browser/row_checked.png",
                       "images/browser/row_over.png", "images/browser/row_over_checked.png" }

-- The choosers' tabs, in order: the chooser, its caption and its script.
local kTabs = {
  { "practice", "lesson_header_practice", "scripts/practicewindow.lua", "FROMPRACTICE" },
  { "history", "lesson_header_history", "scripts/historywindow.lua", "FROMHISTORY" },
  { "custom", "lesson_header_custom", "scripts/customLessonPlayer.lua", "FROMCUSTOMLESSONLIST" },
  { "speed", "lesson_header_speed", "scripts/speedTest.lua", "FROMSPEED" },
}

local function Tab(tab, x, current)
  local kind, label, script, from = tab[1], tab[2], tab[3], tab[4]
  local command = nil
  if kind ~= current then
    command = function()
      SetWhereFrom(from)
      SwapToModal(script)
    end
  end
  return Button{
    name = kind == current and "highlighted_button" or "tab_" .. kind,
    type = 1, on = kind == current,
    x = x, y = kTabY, w = 200, h = 48,
    graphics = { "images/reports/tab.png", "images/reports/tab_checked.png", "images/reports/tab_over.png",
                 "images/reports/tab_over_checked.png" },
    command = command,
    Text{
      name = "tab_" .. kind .. "label", label = label,
      x = 0, y = 0, w = 200, h = 44,
      font = { "__DEFAULT", 20, kHubInk },
      flags = kHubTextCenter + kHubTextMiddle,
    },
  }
end

-- The rows of the list, `count` of them, 52 pixels apart from `top`; the
-- chooser fills them and hides those it does not need.
function ChooserRows(count, top)
  local rows = { BeginGroup() }
  for i = 0, count - 1 do
    table.insert(rows, Button{
      name = "btn_file" .. i, type = kRadio,
      x = 40, y = top + i * 52, w = 492, h = 46,
      graphics = kRowPictures,
      Bitmap{ name = "img", x = 8, y = 7, w = 32, h = 32 },
      KText{ name = "txt", x = 52, y = 0, w = 428, h = 46, font = { "__DEFAULT", 20, kHubInk }, flags = kHubTextMiddle },
    })
  end
  return Group(rows)
end

-- The scroll buttons beside a list of `count` rows from `top`, and the
-- slider between them.
function ChooserScroll(count, top)
  local height = count * 52 - 6
  return Group{
    Window{ name = "ScrollLock", x = 548, y = top, w = 48, h = height,
      Button{ name = "btn_scrollUp", x = 0, y = 0, w = 48, h = 48,
        graphics = { "images/hub/up.png", "images/hub/up_pressed.png", "images/hub/up_over.png" } },
      Button{ name = "btn_scrollDown", x = 0, y = height - 48, w = 48, h = 48,
        graphics = { "images/hub/down.png", "images/hub/down_pressed.png", "images/hub/down_over.png" } },
    },
    Slider{ name = "sliderContent", x = 564, y = top + 54, w = 16, h = height - 108,
      railtop = "images/hub/rail_top.png", railmid = "images/hub/rail_mid.png",
      railbot = "images/hub/rail_bot.png", sliderimage = "images/hub/thumb.png" },
  }
end

-- The heading and the detail of the selection, and the keyboard panel, in
-- the right-hand column, the speed's unit over it under the number, as on
-- the lesson screen. The detail of a custom lesson takes six lines, its
-- first two on the ten-key pad.
function ChooserColumn()
  local tenKey = IsTenKeyMode ~= nil and IsTenKeyMode()
  return Group{
    Text{ name = "txt_area_label", label = "", x = 624, y = 16, w = 360, h = 36,
          font = { "__DEFAULT", 26, kHubInk }, flags = kHubTextMiddle },
    Text{ name = "txt_detail", label = "", x = 624, y = 54, w = 360, h = 130,
          font = { "__DEFAULT", 18, kHubInk } },
    KeyboardWindow{ name = "keyboard_window", x = 704, y = 188, w = 280, h = 424 },
    Text{ name = "txt_speed_unit", label = tenKey and "lesson_kpm" or "lesson_wpm", x = 744, y = 428, w = 200, h = 22,
          font = { "__DEFAULT", 16, kHubInk }, flags = kHubTextCenter + kHubTextMiddle },
  }
end

-- A chooser's screen: the layer `dialog` with the page, its title, the way
-- back to the classroom (which closes the layer), the tabs with `current`
-- the chooser's own, and the chooser made by `make` (its window type) from
-- `contents`, in the chooser's coordinates: 1024 by 632 below the tabs.
function ChooserScreen(dialog, current, make, contents)
  local tabs = {}
  for i = 1, table.getn(kTabs) do
    table.insert(tabs, Tab(kTabs[i], 40 + (i - 1) * 210, current))
  end
  contents.x, contents.y, contents.w, contents.h = 0, kChooserY, 1024, 768 - kChooserY
  table.insert(contents, 1, RWindow{ name = "chooser_card", x = 24, y = 0, w = 976, h = 616,
                                     bgcolor = { 1, 1, 1, 1 } })
  MakeDialog{
    name = dialog,
    HubPage(current, 84),
    Text{ name = "txt_window_title", label = "lessons_chooser_title", x = 40, y = 14, w = 640, h = 56,
          font = { "__DEFAULT", 34, kHubWhite }, flags = kHubTextMiddle },
    HubMenuButton("btn_classroom", "classroom_title", 724, 16, function()
      CloseWindow()
    end),
    Group(tabs),
    make(contents),
  }
end
