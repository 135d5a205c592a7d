-- The classroom, the main hub: it greets the player, pulses the label of
-- the lesson button ("txt_lesson1"), shows "txt_spanish_on" while the
-- player's profile is Spanish, and leads to the other screens, each button
-- telling its screen where it was opened from. When nobody is logged in the
-- classroom asks for a player; RequestRefresh runs this script again with
-- gClassroomRefresh set, and its contents are built into the classroom that
-- is there.

local kTextCenter = 1
local kTextMiddle = 4
local kInk = Color(30, 52, 77)
local kWhite = Color(255, 255, 255)

local function MenuButton(name, label, x, y, command)
  return Button{
    name = name,
    x = x, y = y, w = 260, h = 52,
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

local contents = {
  RWindow{ name = "classroombackground", x = 0, y = 0, w = 1024, h = 768, bgcolor = { 0.957, 0.945, 0.910, 1 } },
  RWindow{ name = "classroomband", x = 0, y = 0, w = 1024, h = 120, bgcolor = { 0.180, 0.369, 0.549, 1 } },
  RWindow{ name = "classroomstripe", x = 0, y = 120, w = 1024, h = 6, bgcolor = { 0.969, 0.788, 0.282, 1 } },
  Text{
    name = "classroomtitle", label = "classroom_title",
    x = 40, y = 30, w = 600, h = 60,
    font = { "__DEFAULT", 40, kWhite },
    flags = kTextMiddle,
  },
  Text{
    name = "txt_spanish_on", label = "classroom_spanish",
    x = 784, y = 40, w = 200, h = 40,
    font = { "__DEFAULT", 22, Color(247, 201, 72) },
    flags = kTextCenter + kTextMiddle,
  },
  Text{
    name = "welcome", label = "",
    x = 40, y = 170, w = 944, h = 56,
    font = { "__DEFAULT", 32, kInk },
    flags = kTextCenter + kTextMiddle,
  },
  -- The lesson screen enables this button when it lands.
  RDisableButton{
    name = "lessonbutton",
    x = 302, y = 280, w = 420, h = 120,
    graphics = { "images/hub/lesson.png", "images/hub/lesson_pressed.png", "images/hub/lesson_over.png",
                 "images/hub/lesson_disabled.png" },
    disabled = true,
    Text{
      name = "txt_lesson1", label = "classroom_lesson",
      x = 0, y = 0, w = 420, h = 120,
      font = { "__DEFAULT", 34, Color(0, 0, 0) },
      flags = kTextCenter + kTextMiddle,
    },
  },
  MenuButton("changeplayer", "login_changeplayer", 232, 470, function()
    DisplayDialog{ "scripts/chooseplayer.lua", keepscreen = true }
    RequestRefresh()
  end),
  MenuButton("tips", "login_tips", 532, 470, function()
    SetWhereFrom("FROMCLASSROOM")
    DoModal("scripts/tips.lua")
  end),
}

if gClassroomRefresh then
  Group(contents)()
else
  ClassroomWindow{ name = "classroom", x = 0, y = 0, w = 1024, h = 768, Group(contents) }()
end
SetWelcomeName()
