-- The main script of the end-to-end test: it waits, and on each turn runs a
-- command that the program queued.
return function()
  while true do
    WaitForMessage()
    turns = (turns or 0) + 1
  end
end
