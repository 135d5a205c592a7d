-- The chameleon game's screen, opened with DoModal by the lesson screen: the
-- scene's backdrop and the game's host ("ChameleonGame"), which builds the
-- game from the current lesson and runs it. Esc pauses it (the dialog
-- "scripts/pausegame.lua"); its end opens "scripts/endtypinggame.lua", whose
-- OK closes this screen.

MakeDialog{
  Bitmap{ name = "chameleonbackdrop", image = "games/chameleon/background.png", x = 0, y = 0, w = 1024, h = 768 },
  ChameleonGame{ name = "chameleonhost", x = 0, y = 0, w = 1024, h = 768 },
}
