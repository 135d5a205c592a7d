-- The space game, opened with DoModal by the lesson screen for a lesson of
-- type 9 (from the course or the games hall): the starry sky behind, and the
-- game's host window over the whole screen. The host builds the game and its
-- typing session, and queues the pause ("spacejunk") and end ("space")
-- dialogs; the end dialog closes this layer by its script's name.

Bitmap{ name = "spacebackground", image = "games/spacejunk/background.png", x = 0, y = 0, w = 1024, h = 768 }()
SpaceGame{ name = "spacegame", x = 0, y = 0, w = 1024, h = 768 }()
