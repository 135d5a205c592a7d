-- The creature lab's screen, opened with DoModal by the lesson screen for a
-- lesson of type 13 (from the games hall or a lesson file): the lab behind,
-- with the gauges of the time left and the errors in the troughs of its
-- panel, and the lab's host ("CreatureGame") over the whole screen, which
-- builds the lab and its typing session from the current lesson and finds
-- the two gauges here by their names. Esc pauses it (the dialog
-- "scripts/pausegame.lua"); its end opens "scripts/endtypinggame.lua",
-- whose OK closes this screen.

-- A bar that fills its 58 x 194 trough from the foot up.
local function Gauge(name, x, bar, start)
  return KBar{
    name = name, x = x, y = 318, w = 58, h = 194,
    bar = bar,
    BasePosX = 0, BasePosY = 194, StartPosX = 58, StartPosY = 194, EndPosX = 58, EndPosY = 0,
    startingPos = start,
  }
end

MakeDialog{
  Bitmap{
    name = "game_background_image", image = "games/creature/background.png", x = 0, y = 0, w = 1024, h = 768,
    Gauge("timeBar", 850, "games/creature/timebar.png", 1),
    Gauge("errorBar", 932, "games/creature/errorbar.png", 0),
  },
  CreatureGame{ name = "creaturehost", x = 0, y = 0, w = 1024, h = 768 },
}
