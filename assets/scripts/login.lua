-- The login screen, built by the main script in the bottom layer: it greets
-- the current player and offers to start (on to the classroom), to change
-- player, the typing tips and to quit. "welcome" and "changeplayer" hide
-- themselves while there is no player (SetWelcomeName).

local kTextCenter = 1
local kTextMiddle = 4
local kInk = Color(30, 52, 77)
local kWhite = Color(255, 255, 255)

local function MenuButton(name, label, y, command)
  return Button{
    name = name,
    x = 382, y = y, w = 260, h = 52,
    graphics = { "images/hub/button.png", "images/hub/button_pressed.png", "images/hub/button_over.png" },
    command = command,
    Text{
      name = name .. "label", label = label,
      x = 0, y = 0, w = 260, h = 52,
      font = { "__DEFAULT", 22, kWhite },
      flags = kTextCenter + kTextMiddle,
    },
  }
end

LoginWindow{
  name = "login",
  x = 0, y = 0, w = 1024, h = 768,
  RWindow{ name = "loginbackground", x = 0, y = 0, w = 1024, h = 768, bgcolor = { 0.957, 0.945, 0.910, 1 } },
  RWindow{ name = "loginband", x = 0, y = 0, w = 1024, h = 220, bgcolor = { 0.180, 0.369, 0.549, 1 } },
  RWindow{ name = "loginstripe", x = 0, y = 220, w = 1024, h = 8, bgcolor = { 0.969, 0.788, 0.282, 1 } },
  Text{
    name = "logintitle", label = "login_title",
    x = 40, y = 70, w = 944, h = 80,
    font = { "__DEFAULT", 46, kWhite },
    flags = kTextCenter + kTextMiddle,
  },
  Text{
    name = "welcome", label = "",
    x = 40, y = 262, w = 944, h = 56,
    font = { "__DEFAULT", 30, kInk },
    flags = kTextCenter + kTextMiddle,
  },
  MenuButton("start", "login_start", 350, function()
    -- Only a player logs in: with none, the classroom asks for one.
    if GetNumUsers() > 0 then
      UserLogin()
    end
    SwapToModal("scripts/classroomwindow.lua")
  end),
  MenuButton("changeplayer", "login_changeplayer", 420, function()
    DisplayDialog{ "scripts/chooseplayer.lua", keepscreen = true }
    SetWelcomeName()
  end),
  MenuButton("tips", "login_tips", 490, function()
    SetWhereFrom("FROMLOGIN")
    DoModal("scripts/tips.lua")
  end),
  MenuButton("quit", "login_quit", 560, function()
    PostMessage(CreateNamedMessage(kQuitNow, "Quit"))
  end),
}()
