-- The road race's screen, opened with DoModal by the lesson screen for a
-- lesson of type 6 (from the games hall or a lesson file): the road behind,
-- and the race's host ("RoadRaceGame") over the whole screen, which builds
-- the race and its typing session from the current lesson. Esc pauses it
-- (the dialog "scripts/pausegame.lua"); its end opens
-- "scripts/endtypinggame.lua", whose OK closes this screen.

MakeDialog{
  Bitmap{ name = "roadracebackdrop", image = "games/roadrace/background.png", x = 0, y = 0, w = 1024, h = 768 },
  RoadRaceGame{ name = "roadracehost", x = 0, y = 0, w = 1024, h = 768 },
}
