-- What the designer's lesson is typed from, for a ten-key pad user: every
-- text made for a lesson on the pad is digits, so the choice is between
-- those and the digits of a file. Opened by ChangeTextWindow.

ReadFile("scripts/diychooser.lua")

DiyChooser{
  name = "textchooser",
  title = "diy_text_title",
  prefix = "text_",
  choices = { "10key", "import" },
  choose = function(kind)
    ChangeText(kind)
    DisplayTextPreview()
  end,
  mark = function()
    GetCurrentText()
  end,
}
