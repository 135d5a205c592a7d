-- The lesson designer, opened by the custom lesson list:
--   SetWhereFrom("FROMDOITYOURSELF"); DoModal("scripts/diywindow.lua")
-- The window "DiyWindow" holds the lesson being edited. On the left, the
-- list of the player's custom lessons (rows "btn_file0" to "btn_file18",
-- with the arrows and the slider "sliderContent" shown when the list is
-- longer than its rows) and "btn_import", which reads a lesson file; on the
-- right, the editing panel "DiyRightWindow": the title, the five settings
-- sliders with their values and ends, where the lesson is typed and what
-- its text is made of (each changed in a chooser opened over this screen),
-- and a preview of the text. Below, Save, Undo changes, Delete and Start,
-- which stay disabled until there is something to undo, delete or start.

ReadFile("scripts/hubparts.lua")

-- Another lesson was clicked while this one has unsaved changes: "yes"
-- discards them and shows the clicked lesson; "no" saves them first.
function AskToSave()
  local answer = DisplayDialog{ "scripts/yesno.lua", title = "diy_save_question_title", body = "diy_save_question" }
  if answer == "yes" then
    Cancel()
  else
    Save(false)
  end
end

local kBand = 88
local kListX = 20
local kListY = 136
local kRowW = 264
local kRowH = 26
local kRowStep = 28
local kRows = 19
local kListH = (kRows - 1) * kRowStep + kRowH
local kPanelX = 360
local kPanelY = 136
local kPanelW = 644
local kPanelH = 548
local kCaptionX = 16
local kCaptionW = 150
local kControlX = 170
local kSliderW = 250
local kSettingY = 64
local kSettingStep = 62
local kButtonY = 700

local kRowGraphics = { "images/designer/row.png", "images/designer/row_checked.png", "images/designer/row_over.png",
                       "images/designer/row_over_checked.png" }
local kButtonGraphics = { "images/designer/button.png", "images/designer/button_pressed.png",
                          "images/designer/button_over.png" }
local kDisableGraphics = { "images/designer/button.png", "images/designer/button_pressed.png",
                           "images/designer/button_over.png", "images/designer/button_disabled.png" }
local kWideGraphics = { "images/designer/wide.png", "images/designer/wide_pressed.png",
                        "images/designer/wide_over.png" }

-- A caption of the editing panel.
local function Caption(name, label, x, y, w)
  return Text{
    name = name, label = label,
    x = x, y = y, w = w, h = 36,
    font = { "__DEFAULT", 20, kHubInk },
    flags = kHubTextMiddle,
  }
end

-- A small text at an end of a slider, or a value beside it.
local function Figure(name, x, y, w, h, size, align)
  return Text{
    name = name, label = "",
    x = x, y = y, w = w, h = h,
    font = { "__DEFAULT", size, kHubInk },
    flags = align + kHubTextMiddle,
  }
end

-- A row of the list: the lesson's name and a picture place.
local function LessonRow(i)
  return Button{
    name = "btn_file" .. i,
    type = kRadio,
    x = kListX, y = kListY + i * kRowStep, w = kRowW, h = kRowH,
    graphics = kRowGraphics,
    Bitmap{ name = "img", x = 4, y = 3, w = 20, h = 20 },
    Text{
      name = "txt", label = "",
      x = 30, y = 0, w = kRowW - 38, h = kRowH,
      font = { "__DEFAULT", 16, kHubInk },
      flags = kHubTextMiddle,
    },
  }
end

-- A settings row: its caption, the slider, the value (and the speed's unit)
-- and the slider's two ends under it.
local function SettingRow(panel, caption, label, key, i)
  local children = {
    name = panel,
    x = 0, y = kSettingY + i * kSettingStep, w = kPanelW, h = kSettingStep,
    Caption(caption, label, kCaptionX, 4, kCaptionW),
    Slider{
      name = "sld_" .. key,
      x = kControlX, y = 0, w = kSliderW, h = 44,
      hslider = true,
      railtop = "images/hub/rail_top.png", railmid = "images/hub/rail_mid.png", railbot = "images/hub/rail_bot.png",
      sliderimage = "images/hub/thumb.png", sliderrollimage = "images/hub/thumb_over.png",
      jump = true,
    },
    Figure("txt_" .. key .. "_value", kControlX + kSliderW + 16, 4, 80, 36, 26, kHubTextRight),
    Figure("txt_" .. key .. "_min", kControlX, 44, 120, 18, 14, 0),
    Figure("txt_" .. key .. "_max", kControlX + kSliderW - 120, 44, 120, 18, 14, kHubTextRight),
  }
  if key == "wpm" then
    table.insert(children, Figure("txt_wpm", kControlX + kSliderW + 104, 4, 80, 36, 18, 0))
  end
  return Window(children)
end

-- A button of the screen, 150 by 44 (the wide one 320), its label small
-- enough for the longest ("Deshacer cambios") to keep a margin; an
-- RDisableButton for those that can be disabled, which start so.
local function DesignerButton(name, label, x, y, command, kind)
  local w = 150
  local graphics = kButtonGraphics
  if kind == "wide" then
    w = 320
    graphics = kWideGraphics
  end
  local make = Button
  if kind == "disabled" then
    make = RDisableButton
    graphics = kDisableGraphics
  end
  return make{
    name = name,
    x = x, y = y, w = w, h = 44,
    graphics = graphics,
    disabled = kind == "disabled",
    command = command,
    Text{
      name = name .. "label", label = label,
      x = 0, y = 0, w = w, h = 44,
      font = { "__DEFAULT", 17, kHubWhite },
      flags = kHubTextCenter + kHubTextMiddle,
    },
  }
end

DiyWindow{
  name = "designer",
  x = 0, y = 0, w = 1024, h = 768,
  HubPage("diy", kBand),
  Text{
    name = "diytitle", label = "diy_title",
    x = 24, y = 0, w = 420, h = kBand,
    font = { "__DEFAULT", 36, kHubWhite },
    flags = kHubTextMiddle,
  },
  Text{
    name = "welcome", label = "",
    x = 440, y = 0, w = 400, h = kBand,
    font = { "__DEFAULT", 22, kHubWhite },
    flags = kHubTextRight + kHubTextMiddle,
  },
  DesignerButton("btn_diy_menu0", "diy_back", 854, 22, function()
    CloseWindow("back")
  end),

  -- The list of lessons.
  Caption("diylessons", "diy_lessons", kListX, kBand + 10, kRowW),
  BeginGroup(), LessonRow(0), LessonRow(1), LessonRow(2), LessonRow(3), LessonRow(4), LessonRow(5), LessonRow(6),
  LessonRow(7), LessonRow(8), LessonRow(9), LessonRow(10), LessonRow(11), LessonRow(12), LessonRow(13),
  LessonRow(14), LessonRow(15), LessonRow(16), LessonRow(17), LessonRow(18),
  Window{
    name = "ScrollLock",
    x = kListX + kRowW + 8, y = kListY, w = 48, h = kListH,
    Button{
      name = "btn_scrollUp",
      x = 0, y = 0, w = 48, h = 48,
      graphics = { "images/hub/up.png", "images/hub/up_pressed.png", "images/hub/up_over.png" },
    },
    Button{
      name = "btn_scrollDown",
      x = 0, y = kListH - 48, w = 48, h = 48,
      graphics = { "images/hub/down.png", "images/hub/down_pressed.png", "images/hub/down_over.png" },
    },
  },
  Slider{
    name = "sliderContent",
    x = kListX + kRowW + 24, y = kListY + 56, w = 16, h = kListH - 112,
    railtop = "images/hub/rail_top.png", railmid = "images/hub/rail_mid.png", railbot = "images/hub/rail_bot.png",
    sliderimage = "images/hub/thumb.png", sliderrollimage = "images/hub/thumb_over.png",
  },
  DesignerButton("btn_import", "diy_import", kListX, kButtonY, nil, "wide"),

  -- What to do, over the editing panel.
  Text{
    name = "txt_select", label = "",
    x = kPanelX, y = kBand + 10, w = kPanelW, h = 36,
    font = { "__DEFAULT", 20, kHubInk },
    flags = kHubTextMiddle,
  },

  -- The editing panel.
  Window{
    name = "DiyRightWindow",
    x = kPanelX, y = kPanelY, w = kPanelW, h = kPanelH,
    RWindow{ name = "BackgroundSubWindow", x = 0, y = 0, w = kPanelW, h = kPanelH, bgcolor = { 1, 1, 1, 1 } },

    Caption("diytitlecaption", "diy_lesson_title", kCaptionX, 12, kCaptionW),
    RWindow{ name = "diytitleedge", x = kControlX - 2, y = 8, w = kPanelW - kControlX - 14, h = 44,
             bgcolor = { 0.722, 0.769, 0.816, 1 } },
    RWindow{ name = "diytitlebox", x = kControlX, y = 10, w = kPanelW - kControlX - 18, h = 40,
             bgcolor = { 0.957, 0.945, 0.910, 1 } },
    TextEdit{
      name = "txt_title_txt", label = "",
      x = kControlX + 10, y = 10, w = kPanelW - kControlX - 38, h = 40,
      font = { "__DEFAULT", 22, kHubInk },
      flags = kHubTextMiddle,
      length = 40,
    },

    SettingRow("TimeSubWindow", "txt_time", "diy_time", "time", 0),
    SettingRow("ErrorsSubWindow", "txt_errors", "diy_errors", "errors", 1),
    SettingRow("WordsSubWindow", "txt_words", "diy_words", "words", 2),
    SettingRow("WpmSubWindow", "txt_speed", "diy_speed", "wpm", 3),
    SettingRow("AccuracySubWindow", "txt_accuracy", "diy_accuracy", "accuracy", 4),

    -- Where the lesson is typed.
    Caption("diyenvironment", "diy_environment", kCaptionX, 384, kCaptionW),
    Text{
      name = "txt_lesson_environment", label = "",
      x = kControlX, y = 384, w = 300, h = 36,
      font = { "__DEFAULT", 20, kHubInk },
      flags = kHubTextMiddle,
    },
    DesignerButton("btn_environment", "diy_change", kPanelW - 166, 380, function()
      ChangeEnvironmentWindow()
    end),

    -- What the text is made of, and the text as it will be typed.
    Window{
      name = "LessonTextSubWindow",
      x = 0, y = 430, w = kPanelW, h = kPanelH - 430,
      Caption("diytext", "diy_text", kCaptionX, 4, kCaptionW),
      DesignerButton("btn_text", "diy_change", kPanelW - 166, 0, function()
        ChangeTextWindow()
      end),
      Bitmap{ name = "scroll_container", x = kCaptionX, y = 48, w = kPanelW - 2 * kCaptionX, h = 66 },
      Text{
        name = "txt_text_preview", label = "",
        x = kCaptionX + 8, y = 50, w = kPanelW - 2 * kCaptionX - 16, h = 62,
        font = { "__DEFAULT", 15, kHubInk },
      },
      Slider{
        name = "sld_scroll",
        x = kPanelW - kCaptionX - 16, y = 48, w = 16, h = 66,
        railtop = "images/hub/rail_top.png", railmid = "images/hub/rail_mid.png", railbot = "images/hub/rail_bot.png",
        sliderimage = "images/hub/thumb.png", sliderrollimage = "images/hub/thumb_over.png",
      },
    },
  },

  DesignerButton("btn_save", "diy_save", kPanelX, kButtonY, function()
    Save(false)
  end),
  DesignerButton("btn_cancel", "diy_cancel", kPanelX + 164, kButtonY, function()
    Cancel()
  end, "disabled"),
  -- Nothing is deleted without asking.
  DesignerButton("btn_delete", "diy_delete", kPanelX + 328, kButtonY, function()
    local answer = DisplayDialog{ "scripts/yesno.lua", title = "diy_delete_question_title",
                                  body = "diy_delete_question" }
    if answer == "yes" then
      Delete()
    end
  end, "disabled"),
  DesignerButton("btn_start", "diy_start", kPanelX + 494, kButtonY, nil, "disabled"),

  -- Hidden before the designer is finished: the list starts empty (the
  -- designer shows the rows, arrows and slider its lessons need), and the
  -- preview shows its first lines, which nothing scrolls.
  function()
    for i = 0, kRows - 1 do
      EnableWindow("btn_file" .. i, false)
    end
    EnableWindow("ScrollLock", false)
    EnableWindow("sliderContent", false)
    EnableWindow("sld_scroll", false)
  end,
}()
SetWelcomeName()
