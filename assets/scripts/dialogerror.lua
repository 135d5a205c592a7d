-- The settings window's form of the message with one answer: the same
-- dialog as "scripts/error.lua", with the same title and body labels.
ReadFile("scripts/error.lua")
