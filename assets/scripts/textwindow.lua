-- What the designer's lesson is typed from: a text made for each lesson
-- from the program's lists and passages, or the text of a file. Opened by
-- ChangeTextWindow; the ten-key pad's chooser is textwindownums.lua.

ReadFile("scripts/diychooser.lua")

DiyChooser{
  name = "textchooser",
  title = "diy_text_title",
  prefix = "text_",
  choices = {
    "commonwords", "top500words", "hurdlewords",
    "misspelledword", "pattern", "knownkeys",
    "singlekey", "drillkey", "sentences",
    "paragraphs", "fiction", "famousquotes",
    "funfacts", "businessquizzes", "number",
    "symbol", "10key", "import",
  },
  choose = function(kind)
    ChangeText(kind)
    DisplayTextPreview()
  end,
  mark = function()
    GetCurrentText()
  end,
}
