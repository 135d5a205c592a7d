-- The program's main script. It builds the first screen, the login screen,
-- in the bottom layer, then becomes the script host's coroutine, which runs
-- what the program hands it (a call offered while it waits, such as the
-- question asked when the window is closed, or a command queued in
-- gCommandQueue) and otherwise sleeps until something is delivered to it, so
-- that an idle program does no work at all.

-- The login screen; a program without one (a test that ships this script
-- alone) only sleeps. A screen that does not compile or fails is told to
-- the log, and the loop runs all the same.
local login, problem = loadfile("assets/scripts/login.lua")
if login then
  local ran, failure = pcall(login)
  if ran then
    DoFitToChildren()
  else
    _ALERT(failure)
  end
elseif string.find(problem, "cannot read", 1, true) ~= 1 then
  _ALERT(problem)
end

return function()
  while true do
    if table.getn(gCommandQueue) > 0 then
      -- One queued command a turn, the next turn at the next frame.
      WaitForMessage(0)
    else
      local msg, f = HandleGetMessage()
      if f then
        gYieldResult = f()
      end
    end
  end
end
