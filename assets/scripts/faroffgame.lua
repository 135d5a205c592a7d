-- The far-off voyage's screen, opened with DoModal by the lesson screen for a
-- lesson of type 5 (from the games hall or a lesson file): the sky and the
-- sea behind, and the voyage's host ("FarOffGame") over the whole screen,
-- which builds the voyage and its typing session from the current lesson.
-- Esc pauses it (the dialog "scripts/pausegame.lua"); its end opens
-- "scripts/endtypinggame.lua", whose OK closes this screen.

MakeDialog{
  Bitmap{ name = "faroffbackdrop", image = "games/faroff/background.png", x = 0, y = 0, w = 1024, h = 768 },
  FarOffGame{ name = "faroffhost", x = 0, y = 0, w = 1024, h = 768 },
}
