-- The games hall, opened with DoModal from the classroom. The hall
-- ("GamesWindow") shows a preview in its frame ("Split9"): the picture
-- "GameImage", the title "GameTitle" and the description "GameBody". Each
-- entry of the column on the left is a preview button ("JPreviewButton"):
-- pointing at it shows its picture and texts there and speaks its clip;
-- leaving it puts the resting ones back. Choosing an entry stores its lesson
-- type and opens the lesson screen in place of the hall; the lesson screen's
-- Classroom button then leads back to the classroom.

ReadFile("scripts/hubparts.lua")

-- The help opened here is the hall's.
SetWhereFrom("FROMGAMEHALL")

-- The entries, in the order shown: the lesson-type name that SetLessonType
-- knows, the picture, the labels of the title and the description, and the
-- clip. Only lessons that can start are listed: those the lesson screen runs
-- by itself and the games whose screens exist.
local kGames = {
  { type = "LT_SPEED_TEST", picture = "images/games/speedtest.png", title = "games_speedtest_title",
    body = "games_speedtest_body", clip = "games_speedtest" },
  { type = "LT_SPACEGAME", picture = "games/spacejunk/preview.png", title = "games_space_title",
    body = "games_space_body", clip = "games_space" },
  { type = "LT_MAZEGAME", picture = "games/roadtrip/preview.png", title = "games_roadtrip_title",
    body = "games_roadtrip_body", clip = "games_roadtrip" },
  { type = "LT_DOHRAYME", picture = "images/games/steady.png", title = "games_steady_title",
    body = "games_steady_body", clip = "games_steady" },
  { type = "LT_STARISBORN", picture = "games/undersea/hall.png", title = "games_undersea_title",
    body = "games_undersea_body", clip = "games_undersea" },
  { type = "LT_GUMBALLGAME", picture = "games/gumball/hall.png", title = "games_gumball_title",
    body = "games_gumball_body", clip = "games_gumball" },
  { type = "LT_CHAMGAME", picture = "games/chameleon/preview.png", title = "games_chameleon_title",
    body = "games_chameleon_body", clip = "games_chameleon" },
  { type = "LT_SNAILSPACE", picture = "images/games/pirate.png", title = "games_pirate_title",
    body = "games_pirate_body", clip = "games_pirate" },
  { type = "LT_SUBGAME", picture = "games/shark/preview.png", title = "games_shark_title",
    body = "games_shark_howto", clip = "games_shark" },
  { type = "LT_WATERRACEGAME", picture = "games/wave/hall.png", title = "games_ridewave_title",
    body = "games_ridewave_body", clip = "games_ridewave" },
  { type = "LT_GROCGAME", picture = "games/checkout/preview.png", title = "games_checkout_title",
    body = "games_checkout_body", clip = "games_checkout" },
  { type = "LT_RACEGAME", picture = "games/roadrace/preview.png", title = "games_roadrace_title",
    body = "games_roadrace_body", clip = "games_roadrace" },
  { type = "LT_FLYGAME", picture = "games/faroff/preview.png", title = "games_faroff_title",
    body = "games_faroff_body", clip = "games_faroff" },
  { type = "LT_PENGUIN_GAME", picture = "games/penguin/preview.png", title = "games_penguin_title",
    body = "games_penguin_body", clip = "games_penguin" },
  { type = "LT_DNA", picture = "games/creature/preview.png", title = "games_creature_title",
    body = "games_creature_game_body", clip = "games_creature" },
}

local kRestPicture = "images/games/rest.png"
local kRestTitle = "games_rest_title"
local kRestBody = "games_rest_body"

-- The frame of the preview and what lies in it.
local kFrameX, kFrameY, kFrameW, kFrameH = 364, 150, 620, 510
local kInset = 40

-- The column of entries. It shows eight at a time above the Classroom
-- button and scrolls with its slider, which shows only when there are more,
-- and with the mouse wheel, an entry at a time: no entry shows cut.
local kEntryX, kEntryY, kEntryW, kEntryH, kEntryStep = 40, 160, 260, 52, 64
local kColumnRows = 8
local kColumnH = kColumnRows * kEntryStep - (kEntryStep - kEntryH)
local kSliderGap, kSliderW = 12, 16

local function Entry(i, game)
  return JPreviewButton{
    name = "game_" .. string.lower(game.type),
    x = 0, y = (i - 1) * kEntryStep, w = kEntryW, h = kEntryH,
    graphics = { "images/hub/button.png", "images/hub/button_pressed.png", "images/hub/button_over.png" },
    previewtexture = game.picture, resttexture = kRestPicture,
    gametitle = game.title, resttitle = kRestTitle,
    gamebody = game.body, restbody = kRestBody,
    vofile = game.clip,
    command = function()
      SetLessonType(game.type)
      SetWhereFrom("FROMGAMEHALL")
      SwapToModal("scripts/lessonwindow.lua")
    end,
    Text{
      name = "game_" .. string.lower(game.type) .. "_label", label = game.title,
      x = 0, y = 0, w = kEntryW, h = kEntryH,
      font = { "__DEFAULT", 22, kHubWhite },
      flags = kHubTextCenter + kHubTextMiddle,
    },
  }
end

local entries = {}
for i, game in ipairs(kGames) do
  entries[i] = Entry(i, game)
end

GamesWindow{
  name = "GamesWindow",
  x = 0, y = 0, w = 1024, h = 768,
  HubPage("games", 120),
  Text{
    name = "gamestitle", label = "games_title",
    x = 40, y = 30, w = 600, h = 60,
    font = { "__DEFAULT", 40, kHubWhite },
    flags = kHubTextMiddle,
  },
  Text{
    name = "welcome", label = "",
    x = 584, y = 30, w = 400, h = 60,
    font = { "__DEFAULT", 22, kHubWhite },
    flags = kHubTextMiddle + kHubTextRight,
  },
  RScrollable{
    name = "games_column",
    x = kEntryX, y = kEntryY, w = kEntryW + kSliderGap + kSliderW, h = kColumnH,
    step = kEntryStep,
    Group(entries),
    Slider{
      name = "games_slider",
      x = kEntryW + kSliderGap, y = 0, w = kSliderW, h = kColumnH,
      railtop = "images/hub/rail_top.png", railmid = "images/hub/rail_mid.png", railbot = "images/hub/rail_bot.png",
      sliderimage = "images/hub/thumb.png", sliderrollimage = "images/hub/thumb_over.png",
    },
  },
  Split9{
    name = "gameframe",
    image = "images/games/frame.png",
    x1 = 24, x2 = 24, y1 = 24, y2 = 24,
    x = kFrameX, y = kFrameY, w = kFrameW, h = kFrameH,
    Bitmap{ name = "GameImage", image = kRestPicture, x = kInset, y = kInset - 12 },
    Text{
      name = "GameTitle", label = kRestTitle,
      x = kInset, y = 300, w = kFrameW - 2 * kInset, h = 48,
      font = { "__DEFAULT", 30, kHubInk },
      flags = kHubTextMiddle,
    },
    Text{
      name = "GameBody", label = kRestBody,
      x = kInset, y = 352, w = kFrameW - 2 * kInset, h = 130,
      font = { "__DEFAULT", 22, kHubInk },
    },
  },
  HubMenuButton("back", "games_back", 40, 690, function()
    CloseWindow()
  end),
  HubHelpButton(844, 694, "FROMGAMEHALL"),
}()
SetWelcomeName()
