-- The animation library: the functions that animation scripts are written
-- with. Every animated sprite runs it in its own script state, beside the
-- functions bound to that sprite (SetCurrentFrame, WaitLuaNextFrame, Die,
-- Pause, IsPlaying, Load, GetScript, SetAlpha, SetLayer, RemoveSprite,
-- Random). An animation is a global function run as a coroutine: it shows
-- frames and waits between them, and the sprite's task resumes it when the
-- wait is over.
--
-- The globals alpha, alphadelta, alphacount, count and frame stay visible to
-- the animations.

-- Milliseconds between two frames.
local frameDelay = 16

alpha = 1.0
alphadelta = 0.0
alphacount = 0.0

function delay(ms)
  frameDelay = ms
end

function pause(ms)
  WaitLuaNextFrame(ms)
end

function showFrame()
  WaitLuaNextFrame(frameDelay)
end

-- Fades to transparent, or to opaque, over the next n frames shown.
function fadeout(n)
  alphadelta = -alpha / n
  alphacount = n
end

function fadein(n)
  alphadelta = (1.0 - alpha) / n
  alphacount = n
end

function setAlpha(a)
  alpha = a
  SetAlpha(a)
end

-- Shows the frames of the list (numbered from 1) one after another, each
-- for the frame delay.
function frames(list)
  count = table.getn(list)
  for i = 1, count do
    frame = list[i]
    if alphacount ~= 0 then
      alpha = alpha + alphadelta
      SetAlpha(alpha)
      alphacount = alphacount - 1
      if alphacount == 0 then
        alphadelta = 0
      end
    end
    SetCurrentFrame(frame - 1)
    WaitLuaNextFrame(frameDelay)
  end
end

function loop(n, list)
  for i = 1, n do
    frames(list)
  end
end

-- run{ "name", image = "...", mask = "...", anim = "..." }: loads another
-- animation file and runs its animation (DoAnim unless named) inside the
-- running animation.
function run(request)
  local name = request[1]
  local image = request.image or ""
  local mask = request.mask or ""
  local anim = request.anim or "DoAnim"
  if Load(name, image, mask) then
    local animation = loadstring(GetScript() .. "; " .. anim .. "()")
    if animation then
      animation()
    end
  end
end

function die()
  Die()
end

function halt()
  Pause(true, -1)
end

function isPlaying(depth)
  return IsPlaying(depth or -1)
end

function endReferences()
end

-- Pauses the sprite (and its children), leaving the animations where they are.
function stop(depth)
  Pause(true, depth or -1)
end

function random(a, b)
  return Random(a, b)
end
