-- The bubble dance's screen, opened with DoModal by the lesson screen for a
-- lesson of type 20 (a custom lesson): the dance stage behind (the game
-- draws no background of its own), and the dance's host ("BubbleGame") over
-- the whole screen, which builds the game and its typing session from the
-- current lesson. Esc pauses it (the dialog "scripts/pausegame.lua"); its end
-- opens "scripts/endtypinggame.lua", whose OK closes this screen.

MakeDialog{
  Bitmap{ name = "bubblebackdrop", image = "games/bubble/background.png", x = 0, y = 0, w = 1024, h = 768 },
  BubbleGame{ name = "bubblehost", x = 0, y = 0, w = 1024, h = 768 },
}
