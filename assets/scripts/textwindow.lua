-- What the designer's lesson is typed from: a text made for each lesson
-- from the program's lists and passages, or the text of a file. Opened by
-- ChangeTextWindow; the ten-key pad's chooser is textwindownums.lua.

ReadFile("scripts/diychooser.lua")

DiyChooser("text", {
  "commonwords", "top500words", "hurdlewords",
  "misspelledword", "pattern", "knownkeys",
  "singlekey", "drillkey", "sentences",
  "paragraphs", "fiction", "famousquotes",
  "funfacts", "businessquizzes", "number",
  "symbol", "10key", "import",
})
