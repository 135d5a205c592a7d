-- The lesson screen: the layer "LessonDialog" holding the lesson window
-- ("LessonWindow"), which finds its controls here by name. The paper shows
-- the text to type on the even rows "txt_line0" to "txt_line11" and what was
-- typed on the odd ones; to its right the keyboard panel ("keyboard", built
-- by scripts/keyboard.lua: the speed, the bars, the start and pause
-- buttons), the clock and the counts below it; the key guide of a lesson
-- that introduces keys on the paper; under the paper the buttons that start
-- the lesson over and end it and the on-screen keyboard ("KeysWindow").
-- Over the paper lie the panel shown before typing ("PreWindow", with the
-- first lesson's note "firstTime" under it), the results ("PostWindow") and
-- the note of a paused lesson ("PausedWindow"); the window hides them, and
-- the back and print buttons, when it is built. The Classroom button sends
-- the close message, which the lesson window sees on its way to the layer.
--
-- Opened with DoModal (the classroom, the choosers) or SwapToModal (the
-- speed test); the caller tells the window where it was opened from.

ReadFile("scripts/hubparts.lua")

local kPaperX, kPaperY, kPaperW, kPaperH = 40, 116, 640, 424
-- The rows' type size and spacing by the player's text size (GetFontSize:
-- 0, 1 or 2), so that the widest row the window writes (56, 49 and 41
-- columns, a blank ending the line, the pilcrow and the cursor) stays on
-- one line; the largest size shows ten rows.
local kRowFonts = { [0] = 18, 21, 24 }
local kRowSteps = { [0] = 34, 34, 41 }
local textSize = GetFontSize()
if not kRowFonts[textSize] then
  textSize = 0
end
local kRowStep = kRowSteps[textSize]
local kLessonText = { "fonts/couriermono.mvec", kRowFonts[textSize], kHubInk }

local function Label(name, label, x, y, w, h, size, colour, flags)
  return Text{
    name = name, label = label,
    x = x, y = y, w = w, h = h,
    font = { "__DEFAULT", size, colour or kHubInk },
    flags = flags,
  }
end

local function Panel(name, x, y, w, h, colour, children)
  children.name = name
  children.x, children.y, children.w, children.h = x, y, w, h
  children.bgcolor = colour
  return RWindow(children)
end

-- The rows of the text to type and of the typed text.
local rows = {}
for r = 0, 11 do
  rows[r + 1] = Text{
    name = "txt_line" .. r, label = "",
    x = kPaperX + 16, y = kPaperY + 8 + r * kRowStep, w = kPaperW - 32, h = kRowStep - 2,
    font = kLessonText,
    flags = kHubTextMiddle,
  }
end

-- A button under the paper, 150 by 44, with its caption.
local function LessonButton(name, label, x, y, command)
  return Button{
    name = name,
    x = x, y = y, w = 150, h = 44,
    graphics = { "images/designer/button.png", "images/designer/button_pressed.png",
                 "images/designer/button_over.png" },
    command = command,
    Label(name .. "label", label, 0, 0, 150, 44, 17, kHubWhite, kHubTextCenter + kHubTextMiddle),
  }
end

-- A caption and its result on the results panel.
local function Result(i, caption, name)
  local y = 150 + i * 36
  return Group{
    Label("caption_" .. name, caption, 24, y, 220, 32, 22, kHubInk, kHubTextMiddle),
    Label(name, "", 252, y, 200, 32, 22, kHubInk, kHubTextMiddle),
  }
end

MakeDialog{
  name = "LessonDialog",
  LessonWindow{
    name = "lessonwindow",
    x = 0, y = 0, w = 1024, h = 768,
    HubPage("lesson", 84),
    Label("txt_window_title", "lesson_header", 40, 14, 640, 56, 34, kHubWhite, kHubTextMiddle),
    HubMenuButton("btn_classroom", "classroom_title", 724, 16, function()
      CloseWindow()
    end),

    -- The paper and its rows.
    Panel("lessonpaper", kPaperX, kPaperY, kPaperW, kPaperH, { 1, 1, 1, 1 }, {}),
    Group(rows),

    -- The keyboard panel in the right-hand column, the speed's unit over
    -- it under the number; the clock and the counts below it.
    KeyboardWindow{ name = "keyboard", x = 704, y = kPaperY, w = 280, h = kPaperH },
    Label("txt_wpm_guage", "lesson_wpm", 744, kPaperY + 240, 200, 22, 16, kHubInk, kHubTextCenter + kHubTextMiddle),
    Panel("lessonmeters", 704, 552, 280, 208, { 0.859, 0.898, 0.937, 1 }, {}),
    Label("txt_timer_guage", "lesson_count_up", 724, 558, 240, 24, 18),
    Label("txt_timer", "", 724, 582, 240, 44, 36),
    Label("txt_errors", "", 724, 636, 240, 28, 20),
    Label("txt_accuracy", "", 724, 668, 240, 28, 20),
    Label("txt_userlevel", "", 724, 700, 240, 28, 20),

    -- The key guide of a lesson that introduces keys, on the paper (such a
    -- lesson writes no rows); under the paper the buttons that start the
    -- lesson over and end it, and the on-screen keyboard at about half its
    -- size, large enough to read its caps.
    Label("txt_instructions1", "", kPaperX + 20, kPaperY + 140, kPaperW - 40, 56, 34, kHubInk,
          kHubTextCenter + kHubTextMiddle),
    Label("txt_instructions2", "", kPaperX + 20, kPaperY + 204, kPaperW - 40, 40, 24, kHubInk,
          kHubTextCenter + kHubTextMiddle),
    LessonButton("btn_startover", "lesson_start_over", kPaperX, 600, function()
      StartLessonOver()
    end),
    LessonButton("btn_endlesson", "lesson_end", kPaperX, 660, function()
      EndLesson()
    end),
    BKeyboard{ name = "KeysWindow", mode = "current", x = 205, y = 549, w = 466, h = 218, scale = 0.49 },

    -- Before typing.
    Panel("PreWindow", 120, 170, 480, 220, { 1, 0.973, 0.859, 1 }, {
      Label("txt_note2", "lesson_enter", 24, 24, 432, 120, 26, kHubInk, kHubTextCenter + kHubTextMiddle),
      Label("txt_note1", "", 24, 150, 432, 56, 18, kHubInk, kHubTextCenter),
    }),
    Panel("firstTime", 120, 400, 480, 120, { 0.957, 0.945, 0.910, 1 }, {
      Label("firsttimenote", "lesson_first_time", 16, 8, 448, 48, 18, kHubInk, kHubTextCenter + kHubTextMiddle),
      HubMenuButton("btn_SkipFirstLesson", "lesson_skip_first", 110, 60),
    }),

    -- The results.
    Panel("PostWindow", 120, 140, 480, 330, { 0.890, 0.957, 0.890, 1 }, {
      Bitmap{ name = "img_goodJob", image = "images/lesson/goodjob.png", x = 24, y = 24, w = 96, h = 96 },
      -- The coach's comment runs to seven lines (in Spanish): the label
      -- reaches from the panel's top to the results, centred where the
      -- picture is.
      Label("txt_message", "", 136, 0, 320, 144, 20, kHubInk, kHubTextMiddle),
      Result(0, "lesson_result_accuracy", "txt_ResAccuracy"),
      Result(1, "lesson_result_speed", "txt_ResSpeed"),
      Result(2, "lesson_result_errors", "txt_ResErrors"),
      Result(3, "lesson_result_adjusted", "txt_adjustedSpeed"),
    }),
    -- While the lesson is paused; Start or Enter goes on.
    Panel("PausedWindow", 160, 262, 400, 124, { 1, 0.973, 0.859, 1 }, {
      Label("txt_paused", "lesson_paused", 16, 12, 368, 48, 30, kHubInk, kHubTextCenter + kHubTextMiddle),
      Label("txt_paused_note", "lesson_paused_note", 16, 64, 368, 48, 19, kHubInk, kHubTextCenter + kHubTextMiddle),
    }),
    HubMenuButton("btn_back", "lesson_back", 96, 478),
    HubMenuButton("btn_Print", "lesson_print", 364, 478),
  },
}
