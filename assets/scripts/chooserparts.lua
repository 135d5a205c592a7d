-- Parts shared by the lesson choosers (practice, history, custom lessons):
-- the page, the list of rows "btn_file0" to "btn_file<n>" (radio buttons,
-- each with its picture "img" and its mark-up label "txt", a KText), the
-- scroll buttons with the lock that hides them, the slider, the heading and
-- the detail of the selection, and the keyboard panel "keyboard_window",
-- whose start button sends its message up to the chooser. Read by each
-- chooser's script with ReadFile; it builds no window itself.

ReadFile("scripts/hubparts.lua")

local kRowPictures = { "images/browser/row.png", "images/browser/row_checked.png",
                       "images/browser/row_over.png", "images/browser/row_over_checked.png" }

-- The rows of the list, `count` of them, 52 pixels apart from `top`.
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
-- the right-hand column.
function ChooserColumn()
  return Group{
    Text{ name = "txt_area_label", label = "", x = 624, y = 110, w = 360, h = 40,
          font = { "__DEFAULT", 26, kHubInk }, flags = kHubTextMiddle },
    Text{ name = "txt_detail", label = "", x = 624, y = 150, w = 360, h = 40,
          font = { "__DEFAULT", 20, kHubInk }, flags = kHubTextMiddle },
    KeyboardWindow{ name = "keyboard_window", x = 704, y = 200, w = 280, h = 424 },
  }
end

-- The page of a chooser: the band with the title and the way back to the
-- classroom, which closes the chooser's layer.
function ChooserPage(prefix, title)
  return Group{
    HubPage(prefix, 84),
    Text{ name = "txt_window_title", label = title, x = 40, y = 14, w = 640, h = 56,
          font = { "__DEFAULT", 34, kHubWhite }, flags = kHubTextMiddle },
    HubMenuButton("btn_classroom", "classroom_title", 724, 16, function()
      CloseWindow()
    end),
  }
end
