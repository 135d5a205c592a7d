-- The tips screen: a few typing tips over the whole screen, opened with
-- DoModal from the login screen or the classroom; Back closes it.

local kTextCenter = 1
local kTextMiddle = 4
local kInk = Color(30, 52, 77)
local kWhite = Color(255, 255, 255)

local function Tip(i)
  return Group{
    RWindow{ name = "tipmark" .. i, x = 150, y = 170 + i * 84, w = 14, h = 14, bgcolor = { 0.969, 0.788, 0.282, 1 } },
    Text{
      name = "tip" .. i, label = "tips_" .. i,
      x = 184, y = 150 + i * 84, w = 690, h = 72,
      font = { "__DEFAULT", 24, kInk },
    },
  }
end

TipsWindow{
  name = "tips",
  x = 0, y = 0, w = 1024, h = 768,
  RWindow{ name = "tipsbackground", x = 0, y = 0, w = 1024, h = 768, bgcolor = { 0.957, 0.945, 0.910, 1 } },
  RWindow{ name = "tipsband", x = 0, y = 0, w = 1024, h = 120, bgcolor = { 0.180, 0.369, 0.549, 1 } },
  RWindow{ name = "tipsstripe", x = 0, y = 120, w = 1024, h = 6, bgcolor = { 0.969, 0.788, 0.282, 1 } },
  Text{
    name = "tipstitle", label = "tips_title",
    x = 40, y = 30, w = 600, h = 60,
    font = { "__DEFAULT", 40, kWhite },
    flags = kTextMiddle,
  },
  Text{
    name = "welcome", label = "",
    x = 584, y = 30, w = 400, h = 60,
    font = { "__DEFAULT", 22, kWhite },
    flags = kTextMiddle + 2,
  },
  Tip(1), Tip(2), Tip(3), Tip(4), Tip(5),
  Button{
    name = "back",
    x = 382, y = 668, w = 260, h = 52,
    graphics = { "images/hub/button.png", "images/hub/button_pressed.png", "images/hub/button_over.png" },
    default = true,
    command = function()
      CloseWindow()
    end,
    Text{
      name = "backlabel", label = "tips_back",
      x = 0, y = 0, w = 260, h = 52,
      font = { "__DEFAULT", 22, kWhite },
      flags = kTextCenter + kTextMiddle,
    },
  },
}()
SetWelcomeName()
