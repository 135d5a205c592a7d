-- The keyboard panel (RKeyboardWindow), 280 by 424, run by the panel as it
-- is made: the speed dial with its scale and the speed as a number, the
-- skill bar and the lesson's percent bar over their troughs, and the start
-- and pause buttons. The panel sets the bars' widths, the dial's needle, the
-- number and, on the ten-key pad, the scale's texts; the lesson window and
-- the choosers enable and disable the buttons.
--
-- The glow that pulses on the start button lives in the sprite layer under
-- it, at the layer's (38, 27), the middle of the button: made before the
-- button, the layer lies behind it and never takes its clicks.

local kInk = { 0.118, 0.204, 0.302, 1 }
local kCenter, kMiddle = 1, 4

local function Caption(name, label, x, y, w, h, size)
  return Text{
    name = name, label = label,
    x = x, y = y, w = w, h = h,
    font = { "__DEFAULT", size, kInk },
    flags = kCenter + kMiddle,
  }
end

-- The dial's scale on the standard keyboard, words per minute; the panel
-- puts the keystroke scale in its place on the ten-key pad. The marks sit
-- 80 pixels from the needle's pivot, every quarter turn of pi from the
-- lower left over the top to the lower right.
local scale = {
  { "txt_wpmguage_min", "0", 27, 149 },
  { "txt_wpmguage_low", "20", 4, 92 },
  { "txt_wpmguage_lowmid", "40", 27, 35 },
  { "txt_wpmguage_mid", "60", 84, 12 },
  { "txt_wpmguage_midhigh", "80", 141, 35 },
  { "txt_wpmguage_high", "100", 164, 92 },
  { "txt_wpmguage_max", "120", 141, 149 },
}
local dial = {
  name = "dial_wpm",
  x = 40, y = 0, w = 200, h = 200,
  needle = "images/gauges/needle.png",
  centerX = 100, centerY = 100, needle_regX = 6, needle_regY = 48,
  -- The needle is drawn pointing up: a quarter turn more than a needle
  -- pointing right, from 5/4 pi (lower left) to 11/4 pi (lower right).
  minRot = 3.92699082, maxRot = 8.63937980, startingPos = 0,
  Bitmap{ name = "dial_face", x = 40, y = 40, w = 120, h = 120, image = "images/gauges/dial.png" },
}
for i = 1, table.getn(scale) do
  local mark = scale[i]
  table.insert(dial, Text{
    name = mark[1], label = mark[2],
    x = mark[3], y = mark[4], w = 32, h = 16,
    font = { "__DEFAULT", 13, kInk },
    flags = kCenter + kMiddle,
  })
end

-- A bar: its trough, and over it the fill at full length, which the panel
-- cuts to the fraction shown.
local function Bar(name, caption, label, y)
  return Group{
    Caption(caption, label, 20, y, 240, 22, 16),
    Bitmap{ name = name .. "_trough", x = 40, y = y + 24, w = 200, h = 20, image = "images/gauges/bar_trough.png" },
    Bitmap{ name = name, x = 40, y = y + 24, w = 200, h = 20, image = "images/gauges/bar_fill.png" },
  }
end

-- A button of the panel in four layers with its caption; the start button's
-- message climbs to the window that holds the panel.
local function PanelButton(name, picture, label, x, y, disabled, command)
  return RDisableButton{
    name = name,
    x = x, y = y, w = 76, h = 54,
    disabled = disabled,
    command = command,
    graphics = { picture .. ".png", picture .. "_pressed.png", picture .. "_over.png", picture .. "_disabled.png" },
    Text{
      name = name .. "_caption", label = label,
      x = 0, y = 0, w = 76, h = 54,
      font = { "__DEFAULT", 16, { 1, 1, 1, 1 } },
      flags = kCenter + kMiddle,
    },
  }
end

RWindow{ name = "panel_back", x = 0, y = 0, w = 280, h = 424, bgcolor = { 0.859, 0.898, 0.937, 1 } }()
KDial(dial)()
Text{
  name = "txt_wpm", label = "",
  x = 40, y = 196, w = 200, h = 44,
  font = { "__DEFAULT", 36, kInk },
  flags = kCenter + kMiddle,
}()
Bar("lesson_skill_bar", "txt_skill_caption", "lesson_skill", 262)()
Bar("lesson_percent_bar", "txt_percent_caption", "lesson_progress", 310)()
RSpriteLayer{ name = "btn_start_spritelayer", x = 52, y = 362, w = 76, h = 54 }()
PanelButton("btn_start", "images/lesson/start", "lesson_start", 52, 362, false)()
-- No window takes the pause button's message: it pauses the lesson itself.
PanelButton("btn_pause", "images/lesson/pause", "lesson_pause", 152, 362, true, function()
  PauseLesson()
end)()
