-- The program's main script. It opens no screen yet: it becomes the script
-- host's coroutine, which waits for messages and on each turn runs what the
-- program hands it (a call offered while it waits, or a command queued in
-- gCommandQueue), such as the question asked when the window is closed.
return function()
  while true do
    WaitForMessage()
  end
end
