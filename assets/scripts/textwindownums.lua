-- What the designer's lesson is typed from, for a ten-key pad user: every
-- text made for a lesson on the pad is digits, so the choice is between
-- those and the digits of a file. Opened by ChangeTextWindow.

ReadFile("scripts/diychooser.lua")

DiyChooser("text", { "10key", "import" })
