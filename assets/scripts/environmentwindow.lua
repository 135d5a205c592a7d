-- Where the designer's lesson is typed: on the lesson screen, as a speed
-- test, or in one of the typing games. Opened by ChangeEnvironmentWindow;
-- the ten-key pad's chooser is environmentwindownums.lua.

ReadFile("scripts/diychooser.lua")

DiyChooser("environment", {
  "standard", "speed", "chameleon",
  "faroff", "roadrace", "shark",
  "checkout", "spacejunk", "crazy",
  "penguin", "creature", "gumball",
  "ridewave", "roadtrip", "undersea",
  "pirate", "bubblepop", "rockslide",
})
