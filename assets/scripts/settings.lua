-- The settings screen: the current player's language, keyboard and goal
-- speed, screen, volumes, music and lesson options, opened with DoModal from
-- the classroom. The window "SettingsWindow" keeps a working copy of the
-- choices, shows it in the controls below (found by their names), plays a
-- music style or a volume at once, and writes the copy on OK. Cancel closes
-- the screen without writing; Defaults puts the first choices back (OK
-- still writes them).

ReadFile("scripts/hubparts.lua")

-- The help opened here is the settings'.
SetWhereFrom("FROMSETTINGS")

local kLeftLabelX = 30
local kLeftX = 175
local kRightLabelX = 520
local kRightX = 655
local kChoiceW = 150
local kChoiceH = 36
local kChoiceStep = 160
local kStyleW = 104
local kStyleH = 32

local kChoiceGraphics = { "images/settings/choice.png", "images/settings/choice_checked.png",
                          "images/settings/choice_over.png", "images/settings/choice_over_checked.png" }
local kStyleGraphics = { "images/settings/style.png", "images/settings/style_checked.png",
                         "images/settings/style_over.png", "images/settings/style_over_checked.png" }
-- The sliders' pictures; a press on a rail moves the thumb there.
local kSliderImages = {
  railtop = "images/hub/rail_top.png", railmid = "images/hub/rail_mid.png", railbot = "images/hub/rail_bot.png",
  sliderimage = "images/hub/thumb.png", sliderrollimage = "images/hub/thumb_over.png",
  jump = true,
}

-- The caption of a row.
local function RowLabel(name, label, x, y, w)
  return Text{
    name = name, label = label,
    x = x, y = y, w = w or 140, h = kChoiceH,
    font = { "__DEFAULT", 20, kHubInk },
    flags = kHubTextMiddle,
  }
end

-- The heading of a group of rows.
local function Heading(name, label, x, y)
  return Text{
    name = name, label = label,
    x = x, y = y, w = 300, h = 32,
    font = { "__DEFAULT", 24, Color(46, 94, 140) },
    flags = kHubTextMiddle,
  }
end

-- A radio or toggle button with its label; `first` begins a radio group.
local function Choice(name, label, kind, x, y, first, graphics, w, h, size)
  w = w or kChoiceW
  h = h or kChoiceH
  local button = Button{
    name = name,
    type = kind,
    x = x, y = y, w = w, h = h,
    graphics = graphics or kChoiceGraphics,
    Text{
      name = name .. "label", label = label,
      x = 0, y = 0, w = w, h = h,
      font = { "__DEFAULT", size or 17, kHubInk },
      flags = kHubTextCenter + kHubTextMiddle,
    },
  }
  if first then
    return function()
      SetBeginGroup()
      button()
    end
  end
  return button
end

local function Radio(name, label, x, y, first)
  return Choice(name, label, kRadio, x, y, first)
end

local function Toggle(name, label, x, y)
  return Choice(name, label, kToggle, x, y)
end

-- A radio group's frame; radios inside it are placed relative to it.
local function Frame(name, x, y, w, h, children)
  children.name = name
  children.x = x
  children.y = y
  children.w = w
  children.h = h
  return Window(children)
end

-- A volume slider with its caption.
local function Volume(name, label, y)
  local slider = {
    name = name,
    x = kRightX - kRightLabelX, y = 0, w = 300, h = 40,
    hslider = true,
  }
  for key, value in pairs(kSliderImages) do
    slider[key] = value
  end
  return Frame(name .. "row", kRightLabelX, y, 470, 40, {
    RowLabel(name .. "label", label, 0, 2),
    Slider(slider),
  })
end

-- The music styles, a grid of four by three: each plays at once.
local kStyles = { "blues", "classical", "country", "easy", "jazz", "reggae", "rock", "hiphop", "worldbeat", "dance",
                  "latin", "kids" }
local function Styles(y)
  local styles = { name = "musicstyles", x = kRightLabelX, y = y, w = 450, h = 3 * (kStyleH + 8) - 8 }
  local column, row = 0, 0
  for i, style in ipairs(kStyles) do
    local name = style
    local button = Button{
      name = "music_" .. style,
      type = kRadio,
      x = column * (kStyleW + 8), y = row * (kStyleH + 8), w = kStyleW, h = kStyleH,
      graphics = kStyleGraphics,
      command = function()
        SelectMusic(name)
      end,
      Text{
        name = "music_" .. style .. "label", label = "settings_style_" .. style,
        x = 0, y = 0, w = kStyleW, h = kStyleH,
        font = { "__DEFAULT", 16, kHubInk },
        flags = kHubTextCenter + kHubTextMiddle,
      },
    }
    if i == 1 then
      styles[i] = function()
        SetBeginGroup()
        button()
      end
    else
      styles[i] = button
    end
    column = column + 1
    if column == 4 then
      column, row = 0, row + 1
    end
  end
  return Window(styles)
end

SettingsWindow{
  name = "settings",
  x = 0, y = 0, w = 1024, h = 768,
  HubPage("settings", 90),
  Text{
    name = "settingstitle", label = "settings_title",
    x = 30, y = 15, w = 480, h = 60,
    font = { "__DEFAULT", 38, kHubWhite },
    flags = kHubTextMiddle,
  },
  Text{
    name = "welcome", label = "",
    x = 524, y = 15, w = 470, h = 60,
    font = { "__DEFAULT", 22, kHubWhite },
    flags = kHubTextMiddle + kHubTextRight,
  },

  -- The player, the language, the keyboard with the goal, the screen.
  RowLabel("playerlabel", "settings_player", kLeftLabelX, 110),
  Text{
    name = "txt_name_txt", label = "",
    x = kLeftX, y = 110, w = 310, h = kChoiceH,
    font = { "__DEFAULT", 22, kHubInk },
    flags = kHubTextMiddle,
  },
  RowLabel("languagelabel", "settings_language", kLeftLabelX, 156),
  Frame("languages", kLeftX, 156, 2 * kChoiceStep, kChoiceH, {
    Radio("rad_english", "settings_english", 0, 0, true),
    Radio("rad_spanish", "settings_spanish", kChoiceStep, 0),
  }),
  RowLabel("keyboardlabel", "settings_keyboard", kLeftLabelX, 202),
  Frame("keyboards", kLeftX, 202, 2 * kChoiceStep, 82, {
    Radio("rad_standard", "settings_standard", 0, 0, true),
    Radio("rad_microsoft", "settings_microsoft", kChoiceStep, 0),
    Radio("rad_tenkey", "settings_tenkey", 0, 46),
  }),
  Text{
    name = "txt_sub_goal", label = "",
    x = kLeftLabelX, y = 292, w = 460, h = 30,
    font = { "__DEFAULT", 18, kHubInk },
    flags = kHubTextMiddle,
  },
  RowLabel("goallabel", "settings_goal", kLeftLabelX, 328),
  Slider{
    name = "sld_wpm",
    x = kLeftX, y = 326, w = 230, h = 40,
    hslider = true,
    railtop = kSliderImages.railtop, railmid = kSliderImages.railmid, railbot = kSliderImages.railbot,
    sliderimage = kSliderImages.sliderimage, sliderrollimage = kSliderImages.sliderrollimage,
    jump = true,
  },
  -- The goal as a number beside the slider.
  Text{
    name = "txt_WPM_Goal", label = "",
    x = kLeftX + 236, y = 324, w = 74, h = 44,
    font = { "__DEFAULT", 30, kHubInk },
    flags = kHubTextCenter + kHubTextMiddle,
  },
  Text{
    name = "txt_wpm_min", label = "",
    x = kLeftX, y = 368, w = 110, h = 22,
    font = { "__DEFAULT", 15, kHubInk },
    flags = kHubTextMiddle,
  },
  Text{
    name = "txt_wpm_max", label = "",
    x = kLeftX + 120, y = 368, w = 110, h = 22,
    font = { "__DEFAULT", 15, kHubInk },
    flags = kHubTextRight + kHubTextMiddle,
  },
  Text{
    name = "txt_wpm_value", label = "",
    x = kLeftX + 236, y = 368, w = 74, h = 22,
    font = { "__DEFAULT", 15, kHubInk },
    flags = kHubTextCenter + kHubTextMiddle,
  },
  RowLabel("screenlabel", "settings_screen", kLeftLabelX, 404),
  Frame("screens", kLeftX, 404, 2 * kChoiceStep, kChoiceH, {
    Radio("rad_full_on", "settings_full_on", 0, 0, true),
    Radio("rad_full_off", "settings_full_off", kChoiceStep, 0),
  }),

  -- The lessons' options.
  Heading("lessonsheading", "settings_lessons", kLeftLabelX, 462),
  Toggle("btn_timer", "settings_timer", kLeftLabelX, 502),
  Toggle("btn_guide", "settings_guide", kLeftLabelX + kChoiceStep, 502),
  Toggle("btn_backspace", "settings_backspace", kLeftLabelX + 2 * kChoiceStep, 502),
  Toggle("btn_end", "settings_end", kLeftLabelX, 546),
  Toggle("btn_meter", "settings_meter", kLeftLabelX + kChoiceStep, 546),
  RowLabel("spaceslabel", "settings_spaces", kLeftLabelX, 594, 160),
  Frame("spaces", kLeftX + 15, 594, 2 * kChoiceStep, kChoiceH, {
    Radio("rad_one", "settings_one", 0, 0, true),
    Radio("rad_two", "settings_two", kChoiceStep, 0),
  }),
  RowLabel("layoutlabel", "settings_layout", kLeftLabelX, 638),
  Frame("layouts", kLeftX + 15, 638, 2 * kChoiceStep, kChoiceH, {
    Radio("rad_standard_layout", "settings_standard_layout", 0, 0, true),
    Radio("rad_overstrike", "settings_overstrike", kChoiceStep, 0),
  }),
  RowLabel("fontlabel", "settings_font", kRightLabelX, 518),
  Frame("fonts", kRightLabelX + 110, 520, 330, kStyleH, {
    Choice("rad_small", "settings_small", kRadio, 0, 0, true, kStyleGraphics, kStyleW, kStyleH, 16),
    Choice("rad_medium", "settings_medium", kRadio, kStyleW + 8, 0, false, kStyleGraphics, kStyleW, kStyleH, 16),
    Choice("rad_large", "settings_large", kRadio, 2 * (kStyleW + 8), 0, false, kStyleGraphics, kStyleW, kStyleH, 16),
  }),

  -- The volumes, heard while they move.
  Heading("volumesheading", "settings_volumes", kRightLabelX, 104),
  Volume("sld_voice", "settings_voice", 140),
  Volume("sld_music", "settings_music_volume", 186),
  Volume("sld_sounds", "settings_sounds", 232),

  -- The music: Tolva's styles, or a file of the player's own.
  Heading("musicheading", "settings_music", kRightLabelX, 290),
  Frame("musickinds", kRightLabelX, 328, 2 * kChoiceStep, kChoiceH, {
    Radio("rad_tolva", "settings_builtin", 0, 0, true),
    Radio("rad_custom", "settings_custom", kChoiceStep, 0),
  }),
  Choice("btn_browse", "settings_browse", nil, kRightLabelX + 2 * kChoiceStep, 328),
  Styles(378),

  HubDialogButton("btn_ok", "settings_ok", 254, 700, true, function()
    -- A screen mode the display refused leaves the page open under its error.
    if Ok() then
      CloseWindow()
    end
  end),
  HubDialogButton("btn_cancel", "settings_cancel", 404, 700, false, function()
    Cancel()
    CloseWindow()
  end),
  HubDialogButton("btn_reset", "settings_reset", 554, 700, false, function()
    Reset()
  end),
  HubHelpButton(704, 700, "FROMSETTINGS"),
}()

SetMusicSelection()
SetWelcomeName()
