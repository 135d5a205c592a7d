-- The player chooser, shown by DisplayDialog over the screen that asked for
-- it. A column of radio buttons "button0" to "button4" shows five players
-- at a time; the arrows and the slider "userlist_scrollbar" move the column
-- over the list. OK logs the chosen player in; Delete asks first, and logs
-- the player out before a slot moves; New player logs the player out too,
-- and a player made there joins the list, checked and logged in; Cancel goes
-- back, or to the login screen when the screen below has nobody logged in
-- (opened without keepscreen, or after a deletion or a new player given up).
--   DisplayDialog{ "scripts/chooseplayer.lua" [, keepscreen = true] }
-- returns "ok" or "cancel".

ReadFile("scripts/hubparts.lua")

local kTextCenter = 1
local kTextMiddle = 4
local kInk = Color(30, 52, 77)
local kWhite = Color(255, 255, 255)
local kRows = 5

local kPanelX = 252
local kPanelY = 104
local kRowX = 40
local kRowY = 96
local kRowStep = 60

-- Read now: a question asked from here replaces gDialogTable.
local keepScreen = gDialogTable.keepscreen
local loggedOut = false
-- The names on the buttons (mark-up), from the first button on.
local shownNames = {}
-- The number of players listed (a record without a name is not).
local shownCount = 0

-- The script's side of the chooser window: the names from the first visible
-- player on, and the current player's row among them.
function UpdatePlayerChoices(current, count, names)
  shownNames = names
  shownCount = count
  for i = 0, kRows - 1 do
    local button = "button" .. i
    local name = names[i + 1]
    EnableWindow(button, name ~= nil)
    SetLabel(button, name or "")
    SetButtonToggleState(button, i == current)
  end
  EnableWindow("chooserempty", count == 0)
  EnableWindow("userlist_scrollbar", count > kRows)
  EnableWindow("up", count > kRows)
  EnableWindow("down", count > kRows)
end

-- The name on the checked button, as the string table's argument: a
-- leading "%" would be read as a place holder.
local function CheckedName()
  for i = 0, kRows - 1 do
    if GetButtonToggleState("button" .. i) then
      local name = shownNames[i + 1] or ""
      if string.sub(name, 1, 1) == "%" then
        name = "\\" .. name
      end
      return name
    end
  end
  return ""
end

local function PlayerRow(i)
  local row = Button{
    name = "button" .. i,
    type = kRadio,
    x = kRowX, y = kRowY + i * kRowStep, w = 380, h = 48,
    graphics = { "images/hub/row.png", "images/hub/row_checked.png", "images/hub/row_over.png",
                 "images/hub/row_over_checked.png" },
    Text{
      name = "label", label = "",
      x = 18, y = 0, w = 344, h = 48,
      font = { "__DEFAULT", 22, kInk },
      flags = kTextMiddle,
    },
  }
  if i == 0 then
    return function()
      SetBeginGroup()
      row()
    end
  end
  return row
end

-- A frame around the panel (a window over the whole screen would hide the
-- screen below from drawing).
RWindow{ name = "chooserframe", x = kPanelX - 4, y = kPanelY - 4, w = 528, h = 568, bgcolor = { 0.118, 0.247, 0.376, 1 } }()
ChoosePlayerWindow{
  name = "chooser",
  x = kPanelX, y = kPanelY, w = 520, h = 560,
  RWindow{ name = "chooserpanel", x = 0, y = 0, w = 520, h = 560, bgcolor = { 0.957, 0.945, 0.910, 1 } },
  RWindow{ name = "chooserband", x = 0, y = 0, w = 520, h = 72, bgcolor = { 0.180, 0.369, 0.549, 1 } },
  Text{
    name = "choosertitle", label = "chooser_title",
    x = 20, y = 0, w = 480, h = 72,
    font = { "__DEFAULT", 30, kWhite },
    flags = kTextCenter + kTextMiddle,
  },
  Text{
    name = "chooserempty", label = "chooser_empty",
    x = kRowX, y = kRowY, w = 380, h = 48,
    font = { "__DEFAULT", 22, kInk },
    flags = kTextCenter + kTextMiddle,
  },
  PlayerRow(0), PlayerRow(1), PlayerRow(2), PlayerRow(3), PlayerRow(4),
  Button{
    name = "up",
    x = 440, y = kRowY, w = 48, h = 48,
    graphics = { "images/hub/up.png", "images/hub/up_pressed.png", "images/hub/up_over.png" },
    command = function()
      ScrollUp()
    end,
  },
  Slider{
    name = "userlist_scrollbar",
    x = 456, y = kRowY + 56, w = 16, h = 172,
    railtop = "images/hub/rail_top.png", railmid = "images/hub/rail_mid.png", railbot = "images/hub/rail_bot.png",
    sliderimage = "images/hub/thumb.png", sliderrollimage = "images/hub/thumb_over.png",
  },
  Button{
    name = "down",
    x = 440, y = kRowY + 4 * kRowStep, w = 48, h = 48,
    graphics = { "images/hub/down.png", "images/hub/down_pressed.png", "images/hub/down_over.png" },
    command = function()
      ScrollDown()
    end,
  },
  HubMenuButton("newplayer", "chooser_new", 130, 402, function()
    -- The records of the player logged in are written before the new
    -- player takes them.
    Logout()
    loggedOut = true
    if DisplayDialog{ "scripts/createuser.lua" } == "ok" then
      loggedOut = false
      PlayerListChanged()
    end
  end),
  HubDialogButton("ok", "chooser_ok", 40, 474, true, function()
    if shownCount > 0 then
      Logout()
      SetCurrentUser(GetCurrentSelectedUser())
      UserLogin()
      LoadPlayerVolumes()
      CloseWindow("ok")
    end
  end),
  HubDialogButton("delete", "chooser_delete", 190, 474, false, function()
    if shownCount == 0 then
      return
    end
    local index = GetCurrentSelectedUser()
    local body = "#" .. GetString("chooser_delete_body", CheckedName())
    if DisplayDialog{ "scripts/yesno.lua", title = "chooser_delete_title", body = body } == "yes" then
      -- The records of the player logged in are written before the slots
      -- move, or they would land on another player.
      Logout()
      loggedOut = true
      DeleteUser(index)
      PlayerListChangedOnDelete()
    end
  end),
  HubDialogButton("cancel", "chooser_cancel", 340, 474, false, function()
    if keepScreen and not loggedOut then
      CloseWindow("cancel")
    else
      -- Nobody is logged in below: back to the login screen.
      PopModal("scripts/chooseplayer.lua")
      SwapToModal("scripts/login.lua")
      ModalReturn("cancel")
    end
  end),
}()
SetButtonCount(kRows)
