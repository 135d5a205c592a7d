-- The rock slide's screen, opened with DoModal by the lesson screen for a
-- lesson of type 21 (a lesson file): the cliff behind, and the game's host
-- ("RockSlideGame") over the whole screen, which builds the game and its
-- typing session. Esc pauses it (the dialog "scripts/pausegame.lua"); its
-- end opens "scripts/endtypinggame.lua", whose OK closes this screen.

MakeDialog{
  Bitmap{ name = "rockslidebackdrop", image = "games/rockslide/background.png", x = 0, y = 0, w = 1024, h = 768 },
  RockSlideGame{ name = "rockslidehost", x = 0, y = 0, w = 1024, h = 768 },
}
