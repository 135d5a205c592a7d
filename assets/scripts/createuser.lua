-- The new player dialog, shown by DisplayDialog over the screen that asked
-- for it (the login screen, the player chooser):
--   DisplayDialog{ "scripts/createuser.lua" }
-- returns "ok" once the new player is stored, current and logged in, or
-- "cancel". The window "CreateUserWindow" keeps the goal slider and its
-- labels in step with the keyboard chosen and switches the display with the
-- screen radios; Done (shown once a name is typed, and pressed by Enter)
-- asks it to store the player, and says why when it refuses.

ReadFile("scripts/hubparts.lua")

local kPanelX = 212
local kPanelY = 64
local kPanelW = 600
local kPanelH = 640
local kLabelX = 30
local kLabelW = 130
local kOptionX = 170
local kOptionStep = 205
local kOptionRowStep = 46
local kRefusalInk = Color(176, 32, 32)

local kOptionGraphics = { "images/hub/option.png", "images/hub/option_checked.png", "images/hub/option_over.png",
                          "images/hub/option_over_checked.png" }

-- The caption of a row of the dialog.
local function RowLabel(name, label, y)
  return Text{
    name = name, label = label,
    x = kLabelX, y = y, w = kLabelW, h = 40,
    font = { "__DEFAULT", 22, kHubInk },
    flags = kHubTextMiddle,
  }
end

-- A radio button with its label, at a column and row of its group; `first`
-- begins the group.
local function Option(name, label, column, row, first)
  local option = Button{
    name = name,
    type = kRadio,
    x = column * kOptionStep, y = row * kOptionRowStep, w = 195, h = 40,
    graphics = kOptionGraphics,
    Text{
      name = name .. "label", label = label,
      x = 0, y = 0, w = 195, h = 40,
      font = { "__DEFAULT", 19, kHubInk },
      flags = kHubTextCenter + kHubTextMiddle,
    },
  }
  if first then
    return function()
      SetBeginGroup()
      option()
    end
  end
  return option
end

-- A group of radio buttons, `rows` high, beside its caption.
local function Options(name, y, rows, options)
  options.name = name
  options.x = kOptionX
  options.y = y
  options.w = kOptionStep + 195
  options.h = rows * kOptionRowStep - (kOptionRowStep - 40)
  return Window(options)
end

-- Why CreateNewUser refused, asked in the order it asks.
local function Refusal()
  if GetNumUsers() >= 999 then
    return "create_too_many"
  end
  if IsNameInUse(string.sub(GetLabel("txt_userrname"), 1, 15)) then
    return "create_name_taken"
  end
  return "create_first_char"
end

-- A frame around the panel (a window over the whole screen would hide the
-- screen below from drawing).
RWindow{ name = "createframe", x = kPanelX - 4, y = kPanelY - 4, w = kPanelW + 8, h = kPanelH + 8,
         bgcolor = { 0.118, 0.247, 0.376, 1 } }()
CreateUserWindow{
  name = "createuser",
  x = kPanelX, y = kPanelY, w = kPanelW, h = kPanelH,
  RWindow{ name = "createpanel", x = 0, y = 0, w = kPanelW, h = kPanelH, bgcolor = { 0.957, 0.945, 0.910, 1 } },
  RWindow{ name = "createband", x = 0, y = 0, w = kPanelW, h = 64, bgcolor = { 0.180, 0.369, 0.549, 1 } },
  Text{
    name = "createtitle", label = "create_title",
    x = 20, y = 0, w = kPanelW - 40, h = 64,
    font = { "__DEFAULT", 30, kHubWhite },
    flags = kHubTextCenter + kHubTextMiddle,
  },

  -- The name, in a white box; the prompt goes at the first key or click.
  RowLabel("createnamelabel", "create_name", 86),
  RWindow{ name = "createnameedge", x = kOptionX - 2, y = 82, w = 404, h = 48, bgcolor = { 0.722, 0.769, 0.816, 1 } },
  RWindow{ name = "createnamebox", x = kOptionX, y = 84, w = 400, h = 44, bgcolor = { 1, 1, 1, 1 } },
  TextEdit{
    name = "txt_userrname", label = "",
    x = kOptionX + 12, y = 84, w = 380, h = 44,
    font = { "__DEFAULT", 24, kHubInk },
    flags = kHubTextMiddle,
    length = 15,
    clearinitial = true,
    enablewindow = "btn_done",
  },

  RowLabel("createlanguage", "create_language", 148),
  Options("createlanguages", 148, 1, {
    Option("rad_english", "create_english", 0, 0, true),
    Option("rad_spanish", "create_spanish", 1, 0),
  }),

  RowLabel("createkeyboard", "create_keyboard", 206),
  Options("createkeyboards", 206, 2, {
    Option("rad_standard", "create_standard", 0, 0, true),
    Option("rad_microsoft", "create_microsoft", 1, 0),
    Option("rad_tenkey", "create_tenkey", 0, 1),
  }),

  -- The goal: the caption says what is measured, the number follows the
  -- slider, the ends carry the unit.
  Text{
    name = "txt_sub_goal", label = "",
    x = kLabelX, y = 312, w = kPanelW - 2 * kLabelX, h = 32,
    font = { "__DEFAULT", 20, kHubInk },
    flags = kHubTextMiddle,
  },
  RowLabel("creategoal", "create_goal", 354),
  Slider{
    name = "sld_wpm",
    x = kOptionX, y = 352, w = 300, h = 44,
    hslider = true,
    railtop = "images/hub/rail_top.png", railmid = "images/hub/rail_mid.png", railbot = "images/hub/rail_bot.png",
    sliderimage = "images/hub/thumb.png", sliderrollimage = "images/hub/thumb_over.png",
    jump = true,
  },
  Text{
    name = "txt_wpm", label = "",
    x = kOptionX + 310, y = 350, w = 90, h = 48,
    font = { "__DEFAULT", 34, kHubInk },
    flags = kHubTextCenter + kHubTextMiddle,
  },
  Text{
    name = "txt_min", label = "",
    x = kOptionX, y = 400, w = 140, h = 26,
    font = { "__DEFAULT", 17, kHubInk },
    flags = kHubTextMiddle,
  },
  Text{
    name = "txt_max", label = "",
    x = kOptionX + 160, y = 400, w = 140, h = 26,
    font = { "__DEFAULT", 17, kHubInk },
    flags = kHubTextRight + kHubTextMiddle,
  },

  RowLabel("createscreen", "create_screen", 446),
  Options("createscreens", 446, 1, {
    Option("rad_full_on", "create_full_on", 0, 0, true),
    Option("rad_full_off", "create_full_off", 1, 0),
  }),

  -- Why a name was refused; the name stays for the player to mend.
  Text{
    name = "txt_refusal", label = "",
    x = kLabelX, y = 504, w = kPanelW - 2 * kLabelX, h = 56,
    font = { "__DEFAULT", 19, kRefusalInk },
    flags = kHubTextCenter + kHubTextMiddle,
  },

  HubDialogButton("btn_done", "create_done", 140, kPanelH - 66, true, function()
    if CreateNewUser() then
      UserLogin()
      CloseWindow("ok")
    else
      SetLabel("txt_refusal", GetString(Refusal()))
    end
  end),
  HubDialogButton("btn_cancel", "create_cancel", 320, kPanelH - 66, false, function()
    CloseWindow("cancel")
  end),
}()
SetFocus("txt_userrname")
