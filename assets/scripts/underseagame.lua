-- The undersea sing-along, opened with DoModal by the lesson screen for a
-- lesson of type 18 (from the course or the games hall): the sea behind, the
-- two arrows that choose the singer before the first key, and the game's
-- host over the whole screen with the game's keyboard in it. The host finds
-- the arrows and its keyboard when it is built, hides the arrows on the
-- first key, and queues the pause and end dialogs; the end dialog closes
-- this layer by its script's name.

Bitmap{ name = "underseabackground", image = "games/undersea/background.png", x = 0, y = 0, w = 1024, h = 768 }()

-- Either side of the singer's rock.
local function Arrow(name, x, press)
  Button{
    name = name,
    x = x, y = 223, w = 64, h = 64,
    graphics = { "games/undersea/" .. name .. ".png", "games/undersea/" .. name .. "_pressed.png",
                 "games/undersea/" .. name .. "_over.png" },
    command = press,
  }()
end
Arrow("left_arrow", 268, function() PressLeftArrow() end)
Arrow("right_arrow", 692, function() PressRightArrow() end)

UnderseaGame{
  name = "underseagame",
  x = 0, y = 0, w = 1024, h = 768,
  -- Below the rock, between the score and the time.
  BKeyboard{ name = "ukeyboard", mode = "undersea", x = 250, y = 540, w = 524, h = 228, scale = 0.55 },
}()
