-- The credits: the project's credits in the player's language, rolled
-- upwards without end in two columns with headers. Opened with DoModal from
-- the classroom; Back closes them.

ReadFile("scripts/hubparts.lua")

Window{
  name = "credits",
  x = 0, y = 0, w = 1024, h = 768,
  HubPage("credits", 120),
  TCredits{
    name = "creditsroll",
    x = 40, y = 136, w = 944, h = 512,
    file = "credits/" .. GetCurrentLanguage() .. ".txt",
    font = "__DEFAULT", fontsize = 24,
    columngap = 24, columnwidth = 436,
    time = 40000, intropause = 1500,
    fontcolor = kHubInk, headercolor = Color(46, 94, 140),
  },
  Text{
    name = "creditstitle", label = "credits_title",
    x = 40, y = 30, w = 600, h = 60,
    font = { "__DEFAULT", 40, kHubWhite },
    flags = kHubTextMiddle,
  },
  HubMenuButton("back", "credits_back", 382, 680, function()
    CloseWindow()
  end, true),
  HubHelpButton(842, 684, "FROMCLASSROOM"),
}()
