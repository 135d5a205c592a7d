-- The tips screen: a few typing tips over the whole screen, opened with
-- DoModal from the login screen or the classroom; Back closes it.

ReadFile("scripts/hubparts.lua")

local function Tip(i)
  return Group{
    RWindow{ name = "tipmark" .. i, x = 150, y = 158 + i * 84, w = 14, h = 14, bgcolor = { 0.969, 0.788, 0.282, 1 } },
    Text{
      name = "tip" .. i, label = "tips_" .. i,
      x = 184, y = 150 + i * 84, w = 690, h = 72,
      font = { "__DEFAULT", 24, kHubInk },
    },
  }
end

TipsWindow{
  name = "tips",
  x = 0, y = 0, w = 1024, h = 768,
  HubPage("tips", 120),
  Text{
    name = "tipstitle", label = "tips_title",
    x = 40, y = 30, w = 600, h = 60,
    font = { "__DEFAULT", 40, kHubWhite },
    flags = kHubTextMiddle,
  },
  Text{
    name = "welcome", label = "",
    x = 584, y = 30, w = 400, h = 60,
    font = { "__DEFAULT", 22, kHubWhite },
    flags = kHubTextMiddle + kHubTextRight,
  },
  Tip(1), Tip(2), Tip(3), Tip(4), Tip(5),
  HubMenuButton("back", "tips_back", 382, 668, function()
    CloseWindow()
  end, true),
}()
SetWelcomeName()
