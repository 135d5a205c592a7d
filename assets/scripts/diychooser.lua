-- The designer's two choosers (what the lesson's text is made of, where the
-- lesson is typed), each shown by DisplayDialog over the designer. Read by
-- each chooser script with ReadFile; DiyChooser builds one of a kind:
--   DiyChooser("text", { "commonwords", ... })
-- Each choice is a radio button named "text_" or "environment_" and the
-- choice, with the label of the same name. The designer marks the current
-- choice; a click hands the choice to the designer, brings its screen up to
-- date and closes the chooser with the choice; Cancel closes it with
-- "cancel".

ReadFile("scripts/hubparts.lua")

local kOptionW = 195
local kOptionH = 40
local kColumnStep = 205
local kRowStep = 46
local kMargin = 32
local kBand = 64
local kOptionGraphics = { "images/hub/option.png", "images/hub/option_checked.png", "images/hub/option_over.png",
                          "images/hub/option_over_checked.png" }

local function Choice(t, choice, column, row)
  local option = Button{
    name = t.prefix .. choice,
    type = kRadio,
    x = column * kColumnStep, y = row * kRowStep, w = kOptionW, h = kOptionH,
    graphics = kOptionGraphics,
    command = function()
      t.choose(choice)
      CloseWindow(choice)
    end,
    Text{
      name = t.prefix .. choice .. "label", label = t.prefix .. choice,
      x = 4, y = 0, w = kOptionW - 8, h = kOptionH,
      font = { "__DEFAULT", 16, kHubInk },
      flags = kHubTextCenter + kHubTextMiddle,
    },
  }
  if column == 0 and row == 0 then
    return function()
      SetBeginGroup()
      option()
    end
  end
  return option
end

-- The two kinds: how a choice reaches the designer and how the designer
-- marks the current one.
local kKinds = {
  text = {
    name = "textchooser", title = "diy_text_title", prefix = "text_",
    choose = function(choice)
      ChangeText(choice)
      DisplayTextPreview()
    end,
    mark = function()
      GetCurrentText()
    end,
  },
  environment = {
    name = "environmentchooser", title = "diy_environment_title", prefix = "environment_",
    choose = function(choice)
      ChangeEnvironment(choice)
    end,
    mark = function()
      GetCurrentEnvironment()
    end,
  },
}

function DiyChooser(kind, choices)
  local t = kKinds[kind]
  t.choices = choices
  local count = table.getn(t.choices)
  local columns = 3
  if count < columns then
    columns = count
  end
  local optionsW = (columns - 1) * kColumnStep + kOptionW
  local options = { name = t.name .. "choices", x = 0, y = kBand + 24, w = optionsW, h = 0 }
  local column = 0
  local rows = 0
  for i = 1, count do
    table.insert(options, Choice(t, t.choices[i], column, rows))
    column = column + 1
    if column == columns or i == count then
      column = 0
      rows = rows + 1
    end
  end
  options.h = rows * kRowStep

  -- Coordinates are whole pixels: a half is dropped.
  local panelW = optionsW + 2 * kMargin
  if panelW < 420 then
    panelW = 420
  end
  local panelH = kBand + 24 + rows * kRowStep - (kRowStep - kOptionH) + 24 + 66
  local panelX = (1024 - panelW) / 2
  local panelY = (768 - panelH) / 2
  options.x = (panelW - optionsW) / 2

  -- A frame around the panel (a window over the whole screen would hide the
  -- designer below from drawing).
  RWindow{ name = t.name .. "frame", x = panelX - 4, y = panelY - 4, w = panelW + 8, h = panelH + 8,
           bgcolor = { 0.118, 0.247, 0.376, 1 } }()
  Window{
    name = t.name,
    x = panelX, y = panelY, w = panelW, h = panelH,
    RWindow{ name = t.name .. "panel", x = 0, y = 0, w = panelW, h = panelH, bgcolor = { 0.957, 0.945, 0.910, 1 } },
    RWindow{ name = t.name .. "band", x = 0, y = 0, w = panelW, h = kBand, bgcolor = { 0.180, 0.369, 0.549, 1 } },
    Text{
      name = t.name .. "title", label = t.title,
      x = 20, y = 0, w = panelW - 40, h = kBand,
      font = { "__DEFAULT", 26, kHubWhite },
      flags = kHubTextCenter + kHubTextMiddle,
    },
    Window(options),
    HubDialogButton(t.name .. "cancel", "diy_chooser_cancel", (panelW - 140) / 2, panelH - 66, false, function()
      CloseWindow("cancel")
    end),
  }()
  t.mark()
end
