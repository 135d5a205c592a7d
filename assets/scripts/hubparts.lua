-- Parts shared by the hub screens (login, classroom, tips, the player
-- chooser, the new player dialog): their colours, the page with its band,
-- the menu button and the dialog button. Read by each screen script
-- with ReadFile before it builds its windows; it builds none itself.

kHubTextCenter = 1
kHubTextMiddle = 4
kHubTextRight = 2
kHubInk = Color(30, 52, 77)
kHubWhite = Color(255, 255, 255)
kHubGold = Color(247, 201, 72)

-- The page of a screen: the cream background and the blue band, `band`
-- pixels high, with its gold edge. Names start with `prefix`.
function HubPage(prefix, band)
  return Group{
    RWindow{ name = prefix .. "background", x = 0, y = 0, w = 1024, h = 768, bgcolor = { 0.957, 0.945, 0.910, 1 } },
    RWindow{ name = prefix .. "band", x = 0, y = 0, w = 1024, h = band, bgcolor = { 0.180, 0.369, 0.549, 1 } },
    RWindow{ name = prefix .. "stripe", x = 0, y = band, w = 1024, h = 6, bgcolor = { 0.969, 0.788, 0.282, 1 } },
  }
end

-- A button of the menus, 260 by 52, with its label.
function HubMenuButton(name, label, x, y, command, isDefault)
  return Button{
    name = name,
    x = x, y = y, w = 260, h = 52,
    graphics = { "images/hub/button.png", "images/hub/button_pressed.png", "images/hub/button_over.png" },
    default = isDefault,
    command = command,
    Text{
      name = name .. "label", label = label,
      x = 0, y = 0, w = 260, h = 52,
      font = { "__DEFAULT", 22, kHubWhite },
      flags = kHubTextCenter + kHubTextMiddle,
    },
  }
end

-- The help button of a screen: the help of the screen named by `from` (a
-- where-from name), over the screen. A screen opened on the way and closed
-- again may have left another where-from code behind.
function HubHelpButton(x, y, from)
  return HubDialogButton("helpbutton", "help_button", x, y, false, function()
    SetWhereFrom(from)
    DisplayDialog{ "scripts/help.lua", keepscreen = true }
  end)
end

-- A button of the dialogs, 140 by 44, with its label; Enter presses the
-- default one, Esc the one that cancels.
function HubDialogButton(name, label, x, y, isDefault, command, isCancel)
  return Button{
    name = name,
    x = x, y = y, w = 140, h = 44,
    graphics = { "images/dialog/button.png", "images/dialog/button_pressed.png", "images/dialog/button_over.png" },
    default = isDefault,
    cancel = isCancel,
    command = command,
    Text{
      name = name .. "label", label = label,
      x = 0, y = 0, w = 140, h = 44,
      font = { "__DEFAULT", 20, kHubWhite },
      flags = kHubTextCenter + kHubTextMiddle,
    },
  }
end

-- The scrolling text of the help and of the games' pause dialog: the text
-- "txt_help_message" (its label, font size and flags given) in an area of w
-- by h at (x, y), with the buttons "btn_scrollUp" and "btn_scrollDown" and
-- the slider "help_slider" in a column at its right. The window around it
-- (HelpWindow, PauseWindow) fits the text: narrowed beside the slider when it
-- scrolls, the buttons hidden when it does not.
function HubHelpScroller(x, y, w, h, label, fontSize, flags)
  local button = 48
  local sliderW = 16
  return RScrollable{
    name = "help_scroller",
    x = x, y = y, w = w, h = h,
    except = { "btn_scrollUp", "btn_scrollDown" },
    -- As wide as the area less the buttons' column and the slider, which
    -- takes its own width off the text when it shows.
    Text{
      name = "txt_help_message", label = label,
      x = 0, y = 0, w = w - button - 8 + sliderW, h = h,
      font = { "__DEFAULT", fontSize, kHubInk },
      flags = flags,
    },
    Button{
      name = "btn_scrollUp",
      x = w - button, y = 0, w = button, h = button,
      graphics = { "images/hub/up.png", "images/hub/up_pressed.png", "images/hub/up_over.png" },
    },
    Slider{
      name = "help_slider",
      x = w - button / 2 - sliderW / 2, y = button + 4, w = sliderW, h = h - 2 * button - 8,
      railtop = "images/hub/rail_top.png", railmid = "images/hub/rail_mid.png", railbot = "images/hub/rail_bot.png",
      sliderimage = "images/hub/thumb.png", sliderrollimage = "images/hub/thumb_over.png",
    },
    Button{
      name = "btn_scrollDown",
      x = w - button, y = h - button, w = button, h = button,
      graphics = { "images/hub/down.png", "images/hub/down_pressed.png", "images/hub/down_over.png" },
    },
  }
end
