-- The gumball lab, opened with DoModal by the lesson screen for a gumball
-- lesson: the lab's backdrop and its host window ("GumballGame"), which
-- judges the keys, runs the lab over the backdrop and plays its theme. The
-- host opens the pause dialog on Esc and the end dialog when the lab is
-- over; the end dialog closes this screen.

Window{
  name = "gumballscreen",
  x = 0, y = 0, w = 1024, h = 768,
  Bitmap{ name = "gumballbackground", image = "games/gumball/background.png", x = 0, y = 0, w = 1024, h = 768 },
  GumballGame{ name = "gumballgame", x = 0, y = 0, w = 1024, h = 768 },
}()
