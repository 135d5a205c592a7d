-- The shark race's screen, opened by the lesson screen for a lesson of type
-- 7 and from the games hall: the open sea behind the race, and the race's
-- host window ("SharkGame"), which builds the race over the whole screen and
-- takes the keys. The layer keeps the script's name, which the end dialog
-- closes.

MakeDialog{
  Bitmap{ name = "sharkbackground", image = "games/shark/background.png", x = 0, y = 0, w = 1024, h = 768 },
  SharkGame{ name = "sharkgame", x = 0, y = 0, w = 1024, h = 768 },
}
