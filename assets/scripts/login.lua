-- The login screen, built by the main script in the bottom layer: it greets
-- the current player and offers to start (on to the classroom), a new player
-- (on to the classroom once the player is made; the way in on a fresh
-- install), to change player, the typing tips and to quit. "welcome" and
-- "changeplayer" hide themselves while there is no player (SetWelcomeName).

ReadFile("scripts/hubparts.lua")

LoginWindow{
  name = "login",
  x = 0, y = 0, w = 1024, h = 768,
  HubPage("login", 220),
  Text{
    name = "logintitle", label = "login_title",
    x = 40, y = 70, w = 944, h = 80,
    font = { "__DEFAULT", 46, kHubWhite },
    flags = kHubTextCenter + kHubTextMiddle,
  },
  Text{
    name = "welcome", label = "",
    x = 40, y = 262, w = 944, h = 56,
    font = { "__DEFAULT", 30, kHubInk },
    flags = kHubTextCenter + kHubTextMiddle,
  },
  HubMenuButton("start", "login_start", 382, 350, function()
    -- Only a player logs in: with none, the classroom asks for one.
    if GetNumUsers() > 0 then
      UserLogin()
    end
    SwapToModal("scripts/classroomwindow.lua")
  end),
  HubMenuButton("newplayer", "login_newplayer", 382, 420, function()
    -- The player logged in is saved first: the new one takes the records.
    Logout()
    if DisplayDialog{ "scripts/createuser.lua" } == "ok" then
      SwapToModal("scripts/classroomwindow.lua")
    end
  end),
  HubMenuButton("changeplayer", "login_changeplayer", 382, 490, function()
    DisplayDialog{ "scripts/chooseplayer.lua", keepscreen = true }
    SetWelcomeName()
  end),
  HubMenuButton("tips", "login_tips", 382, 560, function()
    SetWhereFrom("FROMLOGIN")
    DoModal("scripts/tips.lua")
  end),
  -- Nobody is logged in: the program quits at once, unless what there is
  -- to keep cannot be saved, which is asked about first.
  HubMenuButton("quit", "login_quit", 382, 630, function()
    if QuitQuestion(false) == "yes" then
      PostMessage(CreateNamedMessage(kQuitNow, "Quit"))
    end
  end),
}()
