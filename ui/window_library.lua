-- The window and dialog library. Every screen and dialog script is written
-- against these functions, constants and globals; the script host runs this
-- chunk once, after it has bound its window functions and window types.
--
-- The waiting functions (WaitForMessage and everything built on it) yield:
-- they run inside the coroutine that the script host resumes.
--
-- A dialog is a table: its named fields are window attributes, its array part
-- holds child constructors, functions run in order while the window is built
-- (made by the type functions such as Text{...}, by Group, or by the style
-- functions).

LUA_PATH = "?;../?;../../?"

kHAlignLeft = 0
kHAlignCenter = 1
kHAlignRight = 2
kVAlignTop = 0
kVAlignCenter = 4
kVAlignBottom = 8

kPush = 0
kToggle = 1
kRadio = 2

kAllLayers = -1
kCenter = 80000
kMax = 160000
kDefault = 128

kPushButtonAlignment = kHAlignCenter + kVAlignCenter
kRadioButtonAlignment = kHAlignLeft + kVAlignCenter
kToggleButtonAlignment = kHAlignCenter + kVAlignCenter

-- Message types.
kCloseWindow = 1
kDefaultAction = kCloseWindow + 1
kButtonPress = kDefaultAction + 1
kPressAnyKey = kButtonPress + 1
kQuitNow = kPressAnyKey + 1
kModalClosed = kQuitNow + 1
-- What the program sends to wake a script for the commands it queued.
kScriptCommand = 8

-- Game-state keys.
kCmdLine = "cmdline"
kLevel = "level"
kSubLevel = "sublevel"
kPause = "pause"
kMute = "mute"
kBreakNow = "breaknow"
kScore = "score"
kGameMode = "gamemode"
kGameOver = "gameover"
kSystemMode = "systemmode"

gReturnValue = nil

-- Names of framework settings.
kCheatMode = "cheatmode"
kComputerId = "computerid"
kInstallKey = "installkey"
kGameName = "gamename"
kGameVersion = "version"
kEncryptionKey = "encryptionkey"
kHiscoreLocalOnly = "hiscorelocal"
kHiscoreAnonymous = "hiscoreanon"

idtable = {}
gParent = {}
gCurrentDefaultStyle = {}
gCurID = 100
gBeginGroup = 0

-- Styles searched at most above the first: a longer chain is a cycle.
local kMaxStyleParents = 32

-- Milliseconds since a time of GetTimer, across the timer's wrap.
local function Elapsed(start)
  local elapsed = GetTimer() - start
  if elapsed < 0 then
    elapsed = elapsed + 4294967296
  end
  return elapsed
end

-- The compiled script "assets/<name>", or nil (the reason told to _ALERT)
-- when it is missing or does not compile.
local function LoadScript(name)
  local kind = type(name)
  if kind ~= "string" and kind ~= "number" then
    _ALERT("ReadFile: a script name is expected, not a " .. kind)
    return nil
  end
  local chunk, problem = loadfile("assets/" .. name)
  if not chunk then
    _ALERT(problem)
    return nil
  end
  return chunk
end

-- Builds the script's windows in the layer `id` just pushed for it; false,
-- with the layer popped again, when the script cannot be read.
local function BuildLayer(id, script)
  local chunk = LoadScript(script)
  if not chunk then
    PopModal(id)
    return false
  end
  chunk()
  return true
end

-- The value a closing button or ModalReturn left, taken.
local function TakeReturnValue()
  local value = gReturnValue
  gReturnValue = nil
  return value
end

-- --- Colours and the parent list ---

function Color(r, g, b, a)
  if not a then
    a = 255
  end
  return { r / 255, g / 255, b / 255, a / 255 }
end

function FColor(r, g, b, a)
  if not a then
    a = 1
  end
  return { r, g, b, a }
end

function Push(x)
  table.insert(gParent, 1, x)
end

function Pop()
  table.remove(gParent, 1)
end

-- --- Building windows ---

-- Creates the window the table describes under the current window, builds
-- its children into it and goes back to its parent. A window that cannot be
-- made leaves its children unbuilt: they would land in the parent.
function DoWindow(t)
  t.beginGroup = gBeginGroup
  gBeginGroup = 0
  if not GenericCreate(t) then
    _ALERT("DoWindow: no window of the type " .. tostring(GetTag(t, "typename")) .. " was made")
    return
  end
  MakeDialog(t)
  PopWindow()
end

function DoDialogCommand(i, f)
  f()
end

-- Names the current window, runs the table's child constructors, puts the
-- default style back and finishes the current window.
function MakeDialog(t)
  local style = gCurrentDefaultStyle
  if t.name and t.name ~= "" then
    SetWindowName(t.name)
  end
  table.foreachi(t, DoDialogCommand)
  typename = t.typename
  SetDefaultStyle(style)
  if typename then
    PostCreate(t, typename)
  end
end

function Creating(name, t)
end

function SetBeginGroup()
  gBeginGroup = 1
end

-- The next window built begins a radio group.
function BeginGroup()
  return function()
    SetBeginGroup()
  end
end

-- --- Styles ---

-- The value of t[key] unless it is nil or false; else the default style's,
-- then its parents'. With `inherited`, t is a style: its parents follow.
function GetTag(t, key, inherited)
  if type(t) == "table" then
    local value = t[key]
    if value then
      return value
    end
  end
  local style
  if inherited then
    if type(t) == "table" then
      style = t.parent
    end
  else
    style = gCurrentDefaultStyle
  end
  local parents = 0
  while type(style) == "table" do
    local value = style[key]
    if value then
      return value
    end
    parents = parents + 1
    if parents > kMaxStyleParents then
      return nil
    end
    style = style.parent
  end
  return nil
end

function SetDefaultStyle(s)
  gCurrentDefaultStyle = s
end

-- Child constructors: the style for the siblings that follow.
function SetStyle(s)
  return function()
    SetDefaultStyle(s)
  end
end

function AppendStyle(s)
  return function()
    s.parent = gCurrentDefaultStyle
    SetDefaultStyle(s)
  end
end

function SetFocus(name)
  RealSetFocus(name)
end

function SetDefault(x)
  return function()
  end
end

function DistributeX(n)
  divisor = n + 1
  d = {}
  for i = 1, n do
    d[i] = i / divisor * gDialogWidth
  end
  return d
end

function DistributeY(n)
  local divisor = n + 1
  local d = {}
  for i = 1, n do
    d[i] = i / divisor * gDialogHeight
  end
  return d
end

-- --- Modal windows and dialogs ---

-- Layers that closed while another was awaited, by id text.
gClosedWindows = {}

-- Takes messages until the layer `id` is gone; one that went while another
-- was awaited returns at once.
function WaitForCloseMessage(id)
  while true do
    if gClosedWindows[id] then
      gClosedWindows[id] = nil
      return
    end
    local msg = WaitForMessage()
    if msg then
      gLastMessage = msg
      if msg.type == kModalClosed then
        if msg.name == id then
          return
        end
        gClosedWindows[msg.name] = true
      end
    end
  end
end

-- Runs the script in a new layer and waits until the layer is closed; the
-- value a closing button or ModalReturn left. A script that cannot be read
-- takes its layer with it: nil.
function DoModal(script)
  local id = PushModal(script)
  if not BuildLayer(id, script) then
    return nil
  end
  DoFitToChildren()
  WaitForCloseMessage(id)
  return TakeReturnValue()
end

-- Runs the script in a new layer and takes messages until that layer (or a
-- layer below it) is gone.
function DoMainWindow(script)
  local id = PushModal(script)
  local depth = GetWindowDepth()
  if not BuildLayer(id, script) then
    return nil
  end
  DoFitToChildren()
  while true do
    local msg = WaitForMessage()
    if msg then
      gLastMessage = msg
      if GetWindowDepth() < depth then
        return
      end
    end
  end
end

function ModalReturn(v)
  gReturnValue = v
end

function DisplaySplash(movie, image, duration)
  local id = PushModal("DisplaySplash")
  local translate = GetTag({}, "translate") or false
  local allowInput = GetTag({}, "allowInput") or false
  inMovie = StartMovie(movie, translate, allowInput)
  local start = GetTimer()
  duration = tonumber(duration) or 0
  local noAbort = GetTag({}, "disableAbort") or false
  if not inMovie then
    local overlay = GetTag({}, "splashoverlay") or Group({})
    if not image then
      PopModal(id)
      return
    end
    MakeDialog({ Bitmap({ name = "splashimage", image = image, overlay }) })
    UpdateWindow()
    Pause(50)
    UpdateWindow()
    Pause(50)
  end
  if inMovie or ImageLoaded("splashimage") then
    while true do
      local msg = WaitForMessage(1)
      if not inMovie and Elapsed(start) >= duration then
        break
      end
      if msg then
        if msg.type == kCloseWindow then
          break
        end
        if msg.type == kModalClosed then
          if msg.name == id then
            break
          end
          gClosedWindows[msg.name] = true
        end
        if not noAbort and msg.type == kPressAnyKey then
          break
        end
      end
      if inMovie and not IsMoviePlaying() then
        break
      end
    end
  end
  if inMovie then
    StopMovie()
  end
  PopModal(id)
end

-- --- Messages and commands ---

-- Messages that arrived while nobody waited for them, and commands for the
-- coroutine (the program queues them by the deferred-command convention).
gCommandQueue = {}
gMessageQueue = {}

-- Runs a call or a command of the program. It may come between a dialog's
-- answer and the dialog's close (the dialog's button set the answer and
-- asked for the close): that answer stays for the dialog, and a dialog the
-- call shows gets an answer of its own.
local function RunAside(call)
  local answer = gReturnValue
  gReturnValue = nil
  local result = call()
  if gReturnValue == nil then
    gReturnValue = answer
  end
  return result
end

-- Waits a millisecond at a time until no message comes, running the calls
-- that come meanwhile; then drops every queued message and command.
function FlushMessages()
  while true do
    local msg, f = HandleGetMessage(1)
    if f then
      gYieldResult = RunAside(f)
    end
    if not msg then
      break
    end
  end
  gCommandQueue = {}
  gMessageQueue = {}
end

-- Takes one message for the script: the most recently queued one, else the
-- next one delivered (or nil once the timeout passes). Without a timeout the
-- coroutine sleeps until something is delivered to it, or, while commands
-- wait in gCommandQueue, until the next frame. A function that comes with
-- it, an offered call of the program or else the most recently queued
-- command, runs here, inside the coroutine; its result is what the
-- coroutine yields next. A command queued by a call that then closed its
-- layer (a dialog's button that has the program queue a message, then closes
-- the dialog) does not run on the turn of the message that woke the script
-- for it, which was sent before the close: a dialog it showed then would go
-- with the closing layer. It runs on the next turn, once the layer is gone.
function WaitForMessage(timeout, skipQueue)
  if not skipQueue then
    local n = table.getn(gMessageQueue)
    if n > 0 then
      message = gMessageQueue[n]
      table.remove(gMessageQueue)
      return message
    end
  end
  local msg, f
  if timeout then
    msg, f = HandleGetMessage(timeout)
  elseif table.getn(gCommandQueue) > 0 then
    msg, f = HandleGetMessage(0)
  else
    msg, f = HandleGetMessage()
  end
  local closing = gCloseAsked and msg and msg.type == kScriptCommand
  gCloseAsked = nil
  if f then
    gYieldResult = RunAside(f)
  elseif not closing then
    local n = table.getn(gCommandQueue)
    if n > 0 then
      local command = gCommandQueue[n]
      table.remove(gCommandQueue)
      gYieldResult = RunAside(command)
    end
  end
  return msg
end

-- Lets the host go on until it resumes the coroutine: at the script task's
-- next run (the next frame while the task repeats), or with a delivery. A call of the program that
-- it brings runs here, and its result is gYieldResult, what the coroutine
-- yields next; a message it brings waits in gMessageQueue, where the next
-- WaitForMessage takes it.
-- Yield returns nothing, by design: most callers only let a frame pass and
-- would drop a message handed back to them. Read messages with
-- WaitForMessage; nothing that comes during a Yield is lost.
function Yield()
  local msg, f = coroutine.yield(gYieldResult)
  if f then
    gYieldResult = RunAside(f)
  end
  if msg then
    table.insert(gMessageQueue, msg)
  end
end

-- Runs a dialog script in the current window; nothing when it is missing or
-- does not compile.
function ReadFile(name)
  local chunk = LoadScript(name)
  if chunk then
    return chunk()
  end
end

function CloseWindow(v)
  PostMessage(CreateCloseMessage())
  gCloseAsked = true
  if v then
    ModalReturn(v)
  end
end

function CustomCreator(x)
end

function GetString(label, a1, a2, a3, a4, a5)
  return _GetString(label, a1 or "", a2 or "", a3 or "", a4 or "", a5 or "")
end

function SetBitmap(name, file, scale)
  if scale == nil then
    scale = 1
  end
  _SetBitmap(name, file, scale)
end

function PopModal(name)
  DoPopModal(name)
end

-- The top layer gets the script's windows in place of its own.
function SwapToModal(script)
  ClearModalChildren()
  ReadFile(script)
  DoFitToChildren()
end

-- The table of the dialog shown last: its script reads its parameters there.
gDialogTable = {}

function DisplayDialog(t)
  local script
  if type(t) == "table" then
    script = t[1]
  end
  if not script or script == "" then
    DebugOut("DisplayDialog called with empty script; aborting")
    return
  end
  local id = PushModal(script)
  gDialogTable = t
  if not BuildLayer(id, script) then
    return nil
  end
  WaitForCloseMessage(id)
  return TakeReturnValue()
end

function SelectLayer(n)
  return function()
    DoSelectLayer(n)
  end
end

-- Children built into the current window, without a window of their own.
function Group(t)
  return function()
    MakeDialog(t)
  end
end

function FitToChildren()
  return function()
    DoFitToChildren()
  end
end

-- Waits `ms` milliseconds; with `anyKey`, input that no window took ends it
-- early. Other messages wait in gMessageQueue.
function Pause(ms, anyKey)
  anyKey = anyKey or false
  ms = tonumber(ms) or 0
  local start = GetTimer()
  while true do
    local elapsed = Elapsed(start)
    if elapsed >= ms then
      return
    end
    local msg = WaitForMessage(ms - elapsed, true)
    if msg then
      if anyKey and msg.type == kPressAnyKey then
        return
      end
      table.insert(gMessageQueue, msg)
    end
  end
end

function SetState(key, value)
  if value == true then
    value = 1
  elseif value == false then
    value = 0
  end
  _SetState(tostring(key), tostring(value))
end
