-- The catering game's screen, opened with DoModal by the lesson screen for a
-- lesson of type 10 (a lesson file: no syllabus lesson and no games-hall
-- entry opens it): the dining room behind, and the game's host
-- ("CateringGame") over the whole screen, which makes the word bank, the
-- game and its typing session from the current lesson. Esc pauses it (the
-- dialog "scripts/pausegame.lua"); its end opens
-- "scripts/endtypinggame.lua", whose OK closes this screen.

MakeDialog{
  Bitmap{ name = "cateringbackdrop", image = "games/catering/background.png", x = 0, y = 0, w = 1024, h = 768 },
  CateringGame{ name = "cateringhost", x = 0, y = 0, w = 1024, h = 768 },
}
