-- The end of a typing game, shown by the game's host:
--   DisplayDialog{ "scripts/endtypinggame.lua", body = "#" .. <text>, gamename = <name> }
-- The body is shown as it stands (its "#" marks it literal). It covers the
-- screen; OK (Enter) closes it with the game's screen below and tells the
-- lesson that the game is over.

local kTextCenter = 1
local kTextMiddle = 4

local kInk = Color(30, 52, 77)
local kButtonInk = Color(255, 255, 255)

-- Each game's title label and, where it is not "scripts/<name>game.lua", the
-- name of the layer its screen runs in (a screen opened by DoModal without a
-- name of its own is named after its script), by the name its host gives.
local kGames = {
  gumball = { title = "games_gumball_title" },
  chameleon = { title = "games_chameleon_title" },
  pirate = { title = "games_pirate_title" },
  undersea = { title = "games_undersea_title" },
  shark = { title = "games_shark_title" },
  ridewave = { title = "games_ridewave_title" },
  checkout = { title = "games_checkout_title" },
  space = { title = "games_space_title" },
  roadrace = { title = "games_roadrace_title" },
  faroff = { title = "games_faroff_title" },
  roadtrip = { title = "games_roadtrip_title" },
  crazy = { title = "games_catering_title", screen = "scripts/cateringgame.lua" },
  rockslide = { title = "games_rockslide_title" },
  penguin = { title = "games_penguin_title" },
  bubblepop = { title = "games_bubble_title", screen = "scripts/bubblegame.lua" },
  creature = { title = "games_creature_title" },
}

local name = gDialogTable.gamename or ""
local game = kGames[name] or {}
local screen = game.screen or ("scripts/" .. name .. "game.lua")
local body = gDialogTable.body or ""

local kPanelX = 252
local kPanelY = 264

Bitmap{ name = "endbackdrop", image = "images/dialog/backdrop.png", x = 0, y = 0, w = 1024, h = 768 }()
Bitmap{ name = "endpanel", image = "images/dialog/panel.png", x = kPanelX, y = kPanelY, w = 520, h = 240 }()
Text{
  name = "endtitle", label = game.title or "games_end_title",
  x = kPanelX + 24, y = kPanelY + 20, w = 472, h = 40,
  font = { "__DEFAULT", 26, kInk },
  flags = kTextCenter + kTextMiddle,
}()
Text{
  name = "endbody", label = body,
  x = kPanelX + 32, y = kPanelY + 64, w = 456, h = 100,
  font = { "__DEFAULT", 18, kInk },
  flags = kTextCenter + kTextMiddle,
}()

local done = false
Button{
  name = "ok",
  x = kPanelX + 190, y = kPanelY + 174, w = 140, h = 44,
  graphics = { "images/dialog/button.png", "images/dialog/button_pressed.png", "images/dialog/button_over.png" },
  default = true,
  command = function()
    if done then
      return
    end
    done = true
    CloseWindow("ok")
    DoPopModal(screen)
    OnGameComplete()
  end,
  Text{
    name = "oklabel", label = "games_end_ok",
    x = 0, y = 0, w = 140, h = 44,
    font = { "__DEFAULT", 20, kButtonInk },
    flags = kTextCenter + kTextMiddle,
  },
}()
