-- The penguin game's screen, opened with DoModal by the lesson screen for a
-- lesson of type 12 (from the games hall or a lesson file): the bay behind
-- (the game draws none), and the game's host ("PenguinGame") over the whole
-- screen, which builds the game and its typing session from the current
-- lesson. Esc pauses it (the dialog "scripts/pausegame.lua"); its end opens
-- "scripts/endtypinggame.lua", whose OK closes this screen.

MakeDialog{
  Bitmap{ name = "penguinbackdrop", image = "games/penguin/background.png", x = 0, y = 0, w = 1024, h = 768 },
  PenguinGame{ name = "penguinhost", x = 0, y = 0, w = 1024, h = 768 },
}
