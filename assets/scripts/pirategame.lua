-- The pirate race, opened with DoModal by the lesson screen for a lesson of
-- type 19 (from the course or the games hall): the sky and the sea behind,
-- and the race's host window over the whole screen. The host builds the race
-- and its typing session, and queues the pause and end dialogs; the end
-- dialog closes this layer by its script's name.

Bitmap{ name = "piratebackground", image = "games/pirate/background.png", x = 0, y = 0, w = 1024, h = 768 }()
PirateGame{ name = "pirategame", x = 0, y = 0, w = 1024, h = 768 }()
