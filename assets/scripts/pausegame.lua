-- The pause screen of a typing game, shown by the game's host on Esc:
--   DisplayDialog{ "scripts/pausegame.lua", gamename = <name> }
-- It covers the screen (the game below stands still and is not drawn) and
-- shows the game's title and how to play it, in a pause window whose text
-- scrolls when it is long. "Continue" (Enter) resumes the game and closes
-- the screen; "Quit game" leaves the game unfinished: its screen closes and
-- the lesson screen below carries on as after a game's end, with nothing
-- recorded.

ReadFile("scripts/hubparts.lua")

-- Each game's title and how-to-play labels and, where it is not
-- "scripts/<name>game.lua", the name of the layer its screen runs in (a
-- screen opened by DoModal without a name of its own is named after its
-- script), by the name its host gives.
local kGames = {
  gumball = { title = "games_gumball_title", howto = "games_gumball_howto" },
  chameleon = { title = "games_chameleon_title", howto = "games_chameleon_howto" },
  pirate = { title = "games_pirate_title", howto = "games_pirate_howto" },
  undersea = { title = "games_undersea_title", howto = "games_undersea_howto" },
  shark = { title = "games_shark_title", howto = "games_shark_howto" },
  ridewave = { title = "games_ridewave_title", howto = "games_ridewave_howto" },
  checkout = { title = "games_checkout_title", howto = "games_checkout_howto" },
  spacejunk = { title = "games_space_title", howto = "games_space_howto", screen = "scripts/spacegame.lua" },
  roadrace = { title = "games_roadrace_title", howto = "games_roadrace_howto" },
  faroff = { title = "games_faroff_title", howto = "games_faroff_howto" },
  roadtrip = { title = "games_roadtrip_title", howto = "games_roadtrip_howto" },
  cazy = { title = "games_catering_title", howto = "games_catering_howto", screen = "scripts/cateringgame.lua" },
  rockslide = { title = "games_rockslide_title", howto = "games_rockslide_howto" },
  penguin = { title = "games_penguin_title", howto = "games_penguin_howto" },
  bubblepop = { title = "games_bubble_title", howto = "games_bubble_howto", screen = "scripts/bubblegame.lua" },
  creature = { title = "games_creature_title", howto = "games_creature_howto" },
}

local name = gDialogTable.gamename or ""
local game = kGames[name]
local screen = game and (game.screen or ("scripts/" .. name .. "game.lua"))
game = game or {}

-- The panel: a pause window, whose how-to text scrolls with the slider and
-- the buttons "btn_scrollUp" and "btn_scrollDown" when it is longer than its
-- area (the window hides the buttons when it fits).
local kPanelW = 560
local kPanelH = 330
local kPanelX = (1024 - kPanelW) / 2
local kPanelY = (768 - kPanelH) / 2
local kAreaX = 32
local kAreaY = 70
local kAreaW = kPanelW - 2 * kAreaX
local kAreaH = 170

Bitmap{ name = "pausebackdrop", image = "images/dialog/backdrop.png", x = 0, y = 0, w = 1024, h = 768 }()
local kButtonGraphics = { "images/dialog/button.png", "images/dialog/button_pressed.png",
                          "images/dialog/button_over.png" }

-- One press only: a second click while the screens close does nothing.
-- Quitting needs the game's screen; for a game not known here only
-- Continue is offered.
local done = false
PauseWindow{
  name = "pausepanel", image = "images/dialog/pause_panel.png",
  x = kPanelX, y = kPanelY, w = kPanelW, h = kPanelH,
  Text{
    name = "pausetitle", label = game.title or "games_pause_title",
    x = 24, y = 20, w = kPanelW - 48, h = 40,
    font = { "__DEFAULT", 26, kHubInk },
    flags = kHubTextCenter + kHubTextMiddle,
  },
  HubHelpScroller(kAreaX, kAreaY, kAreaW, kAreaH, game.howto or "", 20, kHubTextCenter),
  Button{
    name = "continue",
    x = screen and 120 or 210, y = kPanelH - 64, w = 140, h = 44,
    graphics = kButtonGraphics,
    default = true,
    command = function()
      if done then
        return
      end
      done = true
      ResumeGame()
      CloseWindow("continue")
    end,
    Text{
      name = "continuelabel", label = "games_pause_continue",
      x = 0, y = 0, w = 140, h = 44,
      font = { "__DEFAULT", 20, kHubWhite },
      flags = kHubTextCenter + kHubTextMiddle,
    },
  },
}()
if not screen then
  return
end
Button{
  name = "quit",
  x = kPanelX + 300, y = kPanelY + kPanelH - 64, w = 140, h = 44,
  graphics = kButtonGraphics,
  command = function()
    if done then
      return
    end
    done = true
    CloseWindow("quit")
    DoPopModal(screen)
    OnGameComplete()
  end,
  Text{
    name = "quitlabel", label = "games_pause_quit",
    x = 0, y = 0, w = 140, h = 44,
    font = { "__DEFAULT", 20, kHubWhite },
    flags = kHubTextCenter + kHubTextMiddle,
  },
}()
