-- The road trip's screen, opened with DoModal by the lesson screen for a
-- lesson of type 16 (from the games hall or a lesson file): the roads of the
-- map behind, and the trip's host ("RoadTripGame") over the whole screen,
-- which builds the game and its typing session from the current lesson; the
-- game draws the map's dots over the roads. Esc pauses it (the dialog
-- "scripts/pausegame.lua"); its end opens "scripts/endtypinggame.lua", whose
-- OK closes this screen.

MakeDialog{
  Bitmap{ name = "roadtripbackdrop", image = "games/roadtrip/background.png", x = 0, y = 0, w = 1024, h = 768 },
  RoadTripGame{ name = "roadtriphost", x = 0, y = 0, w = 1024, h = 768 },
}
