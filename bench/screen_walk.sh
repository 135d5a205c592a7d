# Sourced by the benchmark scripts: the way to each screen of the running
# program, with clicks and keys (xdotool) as a person gives them, at points of
# the 1024 by 768 frame (the program full screen on a server of that size).
# Needs DISPLAY; installs xdotool when it is missing. Each to_<screen> starts
# from a fresh install on the login screen.

if ! command -v xdotool >/dev/null; then
  walk_sudo=""
  [ "$(id -u)" -ne 0 ] && walk_sudo="sudo"
  $walk_sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $walk_sudo apt-get install -y -qq --no-install-recommends xdotool
fi

click() { xdotool mousemove "$1" "$2" sleep 0.1 click 1; sleep 1; }
key() { xdotool key "$1"; sleep 1; }
# The pointer rests in a corner, over nothing that reacts to it.
rest() { xdotool mousemove 1020 764; }

# A new player from the login screen, on the classroom.
to_classroom() {
  click 512 446
  xdotool type --delay 50 "Idle"
  click 479 290
  click 422 660
  sleep 1
  rest
}
to_tips() { to_classroom; click 662 496; rest; }
to_credits() { to_classroom; click 662 566; rest; }
to_games() { to_classroom; click 362 636; rest; }
to_reports() { to_classroom; click 662 636; rest; }
to_settings() { to_classroom; click 362 706; rest; }
to_practice() { to_classroom; click 662 706; rest; }
to_changeplayer() { to_classroom; click 362 496; rest; }
to_help() { to_classroom; click 362 566; rest; }
# The designer: Practice, its "Custom lesson" tab, "Design a lesson".
to_designer() { to_practice; click 560 113; click 170 621; rest; }
# The first lesson's ready panel, then the lesson begun with no key typed.
to_lessonready() { to_classroom; click 512 340; rest; }
to_lessontyping() { to_lessonready; key Return; key Return; rest; }
# The one-minute speed test on the lesson screen, begun (its first key starts
# the clock); then typed into once and left to run out: its results.
to_speedtest() {
  to_practice
  click 770 113
  click 286 182
  click 794 712
  rest
}
to_lessonresults() {
  to_speedtest
  key x
  sleep 62
  rest
}
# A game from the custom lessons (the shark race), begun, then paused with
# Esc: its pause dialog over the game.
to_gamepaused() {
  to_practice
  click 560 113
  click 286 338
  click 794 712
  sleep 1
  key Return
  key Escape
  rest
}
