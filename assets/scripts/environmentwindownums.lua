-- Where the designer's lesson is typed, for a ten-key pad user: the lesson
-- screen, a speed test, and the games that are played with digits on the
-- pad (the checkout game is the pad's own; the others pace themselves by
-- keystrokes on it). Opened by ChangeEnvironmentWindow.

ReadFile("scripts/diychooser.lua")

DiyChooser("environment", {
  "standard", "speed", "checkout",
  "faroff", "penguin", "roadtrip",
  "bubblepop",
})
