-- The classroom, the main hub: it greets the player, pulses the label of
-- the lesson button ("txt_lesson1"), shows "txt_spanish_on" while the
-- player's profile is Spanish, leads to the other screens, each button
-- telling its screen where it was opened from, and quits the program. When nobody is logged in the
-- classroom asks for a player; RequestRefresh runs this script again with
-- gClassroomRefresh set, and its contents are built into the classroom that
-- is there.

ReadFile("scripts/hubparts.lua")

-- The help opened here is the classroom's.
SetWhereFrom("FROMCLASSROOM")

local contents = {
  HubPage("classroom", 120),
  Text{
    name = "classroomtitle", label = "classroom_title",
    x = 40, y = 30, w = 600, h = 60,
    font = { "__DEFAULT", 40, kHubWhite },
    flags = kHubTextMiddle,
  },
  Text{
    name = "txt_spanish_on", label = "classroom_spanish",
    x = 640, y = 40, w = 200, h = 40,
    font = { "__DEFAULT", 22, kHubGold },
    flags = kHubTextCenter + kHubTextMiddle,
  },
  -- The way out, also for a full screen without a window frame; it saves and
  -- asks first, as closing the window does.
  HubDialogButton("quit", "login_quit", 860, 38, false, function()
    if QuitQuestion() == "yes" then
      PostMessage(CreateNamedMessage(kQuitNow, "Quit"))
    end
  end),
  Text{
    name = "welcome", label = "",
    x = 40, y = 170, w = 944, h = 56,
    font = { "__DEFAULT", 32, kHubInk },
    flags = kHubTextCenter + kHubTextMiddle,
  },
  -- The lessons of the syllabus, on the lesson screen.
  RDisableButton{
    name = "lessonbutton",
    x = 302, y = 280, w = 420, h = 120,
    graphics = { "images/hub/lesson.png", "images/hub/lesson_pressed.png", "images/hub/lesson_over.png",
                 "images/hub/lesson_disabled.png" },
    command = function()
      SetWhereFrom("FROMLESSON")
      DoModal("scripts/lessonwindow.lua")
    end,
    Text{
      name = "txt_lesson1", label = "classroom_lesson",
      x = 0, y = 0, w = 420, h = 120,
      font = { "__DEFAULT", 34, Color(0, 0, 0) },
      flags = kHubTextCenter + kHubTextMiddle,
    },
  },
  HubMenuButton("changeplayer", "login_changeplayer", 232, 470, function()
    DisplayDialog{ "scripts/chooseplayer.lua", keepscreen = true }
    RequestRefresh()
  end),
  HubMenuButton("tips", "login_tips", 532, 470, function()
    SetWhereFrom("FROMCLASSROOM")
    DoModal("scripts/tips.lua")
  end),
  -- The classroom's own help, whichever screen the player came back from.
  HubMenuButton("helpbutton", "help_button", 232, 540, function()
    SetWhereFrom("FROMCLASSROOM")
    DisplayDialog{ "scripts/help.lua", keepscreen = true }
  end),
  HubMenuButton("credits", "classroom_credits", 532, 540, function()
    DoModal("scripts/credits.lua")
  end),
  -- The games hall.
  HubMenuButton("games", "classroom_games", 232, 610, function()
    SetWhereFrom("FROMGAMEHALL")
    DoModal("scripts/gameshall.lua")
  end),
  HubMenuButton("reports", "classroom_reports", 532, 610, function()
    SetWhereFrom("FROMREPORTS")
    DoModal("scripts/reports.lua")
  end),
  -- The player's settings; the classroom is built again in the language
  -- they chose.
  HubMenuButton("settings", "classroom_settings", 232, 680, function()
    DoModal("scripts/settings.lua")
    RequestRefresh()
  end),
  -- Free practice on texts of the player's choice.
  HubMenuButton("practice", "classroom_practice", 532, 680, function()
    SetWhereFrom("FROMPRACTICE")
    DoModal("scripts/practicewindow.lua")
  end),
}

if gClassroomRefresh then
  Group(contents)()
else
  ClassroomWindow{ name = "classroom", x = 0, y = 0, w = 1024, h = 768, Group(contents) }()
end
SetWelcomeName()
