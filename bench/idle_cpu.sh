#!/usr/bin/env bash
# What an idle program costs: runs build/tolva (nothing to draw) and, as the
# floor, build/bench/idle_floor (an SDL window blocking in SDL_WaitEvent) on a
# virtual X server, lets each settle, then reports per thread over a span of
# seconds, from /proc: CPU in percent of one core and wake-ups per second
# (voluntary context switches: each is a sleep that a wake-up ends). Then the
# program again on each hub screen (the classroom and every screen a button
# of the classroom opens) and on a lesson (its panel before typing, and begun
# with no key typed), reached with clicks and keys (xdotool) as a person
# reaches them, one fresh start each. Run by hand; it prints figures and fails
# only when it cannot measure.
#
#   bench/idle_cpu.sh [build folder] [seconds] [screens]
#
# Defaults: build, 10, "all"; screens "none" measures the login screen and the
# floor only, or name some of: classroom tips credits games reports settings
# practice changeplayer help lessonready lessontyping.
#
# Target with nothing to draw: under 0.5 % of a core in all, the main thread
# under 100 wake-ups a second. A screen that animates (the classroom's
# pulsing lesson button, the credits) draws what changes, each frame.
set -euo pipefail
cd "$(dirname "$0")/.."

build=${1:-build}
seconds=${2:-10}
screens=${3:-all}
settle=3

programs=("$build/bench/idle_floor" "$build/tolva")
for program in "${programs[@]}"; do
  if [ ! -x "$program" ]; then
    echo "idle_cpu: $program is missing; build first (cmake --build $build)" >&2
    exit 2
  fi
done

work=$(mktemp -d)
xvfb_pid=""
program_pid=""
cleanup() {
  [ -n "$program_pid" ] && kill "$program_pid" 2>/dev/null && wait "$program_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

# The virtual X server: Xvfb is installed here when missing (CI does not need it).
. bench/virtual_display.sh
# The program's frame size: full screen covers it exactly, and a point of a
# screen script is the same point on the server's screen.
start_virtual_display "$work" 1024x768x24
display=$DISPLAY

# One line per thread: tid name cpu-ns voluntary-switches involuntary-switches.
sample() {
  local pid=$1 task
  for task in /proc/"$pid"/task/*; do
    [ -r "$task/schedstat" ] || continue
    local tid=${task##*/} name cpu vol nonvol
    name=$(tr ' ' '_' <"$task/comm" 2>/dev/null) || continue
    cpu=$(cut -d' ' -f1 "$task/schedstat" 2>/dev/null) || continue
    vol=$(awk '/^voluntary_ctxt_switches/ {print $2}' "$task/status" 2>/dev/null) || continue
    nonvol=$(awk '/^nonvoluntary_ctxt_switches/ {print $2}' "$task/status" 2>/dev/null) || continue
    echo "$tid $name $cpu $vol $nonvol"
  done
}

measure() {
  local program=$1 label=$2 reach=${3:-}
  # A folder of its own for the program's data and its single-instance lock.
  mkdir -p "$work/$label/runtime" "$work/$label/data"
  chmod 700 "$work/$label/runtime"
  DISPLAY=$display XDG_RUNTIME_DIR="$work/$label/runtime" XDG_DATA_HOME="$work/$label/data" \
    "$program" >"$work/$label.out" 2>&1 &
  program_pid=$!
  sleep "$settle"
  if [ -n "$reach" ]; then
    # The way to the screen, then time for it to settle.
    $reach
    sleep "$settle"
  fi
  if ! kill -0 "$program_pid" 2>/dev/null; then
    echo "idle_cpu: $program ended early:" >&2
    cat "$work/$label.out" >&2
    exit 2
  fi
  local pid=$program_pid
  sample "$pid" >"$work/$label.before"
  sleep "$seconds"
  sample "$pid" >"$work/$label.after"
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  program_pid=""

  echo "$label ($program), $seconds s after $settle s to settle:"
  awk -v seconds="$seconds" -v pid="$pid" '
    NR == FNR { cpu[$1] = $3; vol[$1] = $4; nonvol[$1] = $5; next }
    ($1 in cpu) {
      c = ($3 - cpu[$1]) / (seconds * 1e7)   # ns over the span, in % of a core
      w = ($4 - vol[$1]) / seconds
      n = ($5 - nonvol[$1]) / seconds
      printf "  %-6s %-8s %-16s %7.3f %% CPU %9.1f wake-ups/s %7.1f preempted/s\n", \
             ($1 == pid ? "main" : "thread"), $1, $2, c, w, n
      tc += c; tw += w
    }
    END { printf "  all threads                     %7.3f %% CPU %9.1f wake-ups/s\n", tc, tw }
  ' "$work/$label.before" "$work/$label.after"
}

measure "$build/bench/idle_floor" floor
measure "$build/tolva" tolva

[ "$screens" = none ] && exit 0
if ! command -v xdotool >/dev/null; then
  sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends xdotool
fi

# Input as a person gives it (points of the 1024 by 768 frame).
click() { DISPLAY=$display xdotool mousemove "$1" "$2" sleep 0.1 click 1; sleep 1; }
key() { DISPLAY=$display xdotool key "$1"; sleep 1; }
rest() { DISPLAY=$display xdotool mousemove 1020 764; }
# A fresh install: a new player from the login screen, on the classroom.
to_classroom() {
  click 512 446
  DISPLAY=$display xdotool type --delay 50 "Idle"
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
to_lessonready() { to_classroom; click 512 340; rest; }
to_lessontyping() { to_lessonready; key Return; key Return; rest; }

all=(classroom tips credits games reports settings practice changeplayer help lessonready lessontyping)
[ "$screens" = all ] && screens="${all[*]}"
for screen in $screens; do
  if ! declare -F "to_$screen" >/dev/null; then
    echo "idle_cpu: no screen $screen (one of: ${all[*]})" >&2
    exit 2
  fi
  measure "$build/tolva" "$screen" "to_$screen"
done
