-- The program's main script. It opens no screen yet: it becomes the script
-- host's coroutine, which runs what the program hands it (a call offered
-- while it waits, such as the question asked when the window is closed, or a
-- command queued in gCommandQueue) and otherwise sleeps until something is
-- delivered to it, so that an idle program does no work at all.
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
