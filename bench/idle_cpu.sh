#!/usr/bin/env bash
# What an idle program costs: runs build/tolva (nothing to draw) and, as the
# floor, build/bench/idle_floor (an SDL window blocking in SDL_WaitEvent) on a
# virtual X server, lets each settle, then reports per thread over a span of
# seconds, from /proc: CPU in percent of one core and wake-ups per second
# (voluntary context switches: each is a sleep that a wake-up ends). Then the
# program again on each screen a learner reaches (the classroom, every screen
# a button of the classroom opens, the designer, a lesson's ready panel, a
# lesson begun with no key typed, a speed test before its first key and after
# its results, and a game paused), reached with clicks and keys (xdotool,
# bench/screen_walk.sh) as a person reaches them, one fresh start each. The
# programs and the server run on the cores of TOLVA_BENCH_CPUS (default "0,1";
# empty: anywhere). Run by hand; it prints figures and fails only when it
# cannot measure.
#
#   bench/idle_cpu.sh [build folder] [seconds] [screens]
#
# Defaults: build, 10, "all"; screens "none" measures the login screen and the
# floor only, or name some of: classroom tips credits games reports settings
# practice changeplayer help designer lessonready lessontyping speedtest
# lessonresults gamepaused.
#
# Targets with nothing moving: under 0.5 % of a core and under 10 wake-ups a
# second in all. A screen that animates (the classroom's pulsing lesson
# button, the keyboard panel's glowing Start button, the credits' roll) draws
# only what changes, when it changes: under 2 % of a core.
set -euo pipefail
cd "$(dirname "$0")/.."

build=${1:-build}
seconds=${2:-10}
screens=${3:-all}
settle=3
cpus=${TOLVA_BENCH_CPUS-0,1}
pin=()
[ -n "$cpus" ] && pin=(taskset -c "$cpus")

programs=("$build/bench/idle_floor" "$build/tolva")
for program in "${programs[@]}"; do
  if [ ! -x "$program" ]; then
    echo "idle_cpu: $program is missing; build first (cmake --build $build --target benchmarks)" >&2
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
[ -n "$cpus" ] && taskset -pc "$cpus" "$xvfb_pid" >/dev/null
echo "cores: ${cpus:-any}; load average at the start: $(cut -d' ' -f1-3 /proc/loadavg)"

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
    "${pin[@]}" "$program" >"$work/$label.out" 2>&1 &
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
. bench/screen_walk.sh

all=(classroom tips credits games reports settings practice changeplayer help designer lessonready lessontyping
  speedtest lessonresults gamepaused)
[ "$screens" = all ] && screens="${all[*]}"
for screen in $screens; do
  if ! declare -F "to_$screen" >/dev/null; then
    echo "idle_cpu: no screen $screen (one of: ${all[*]})" >&2
    exit 2
  fi
  measure "$build/tolva" "$screen" "to_$screen"
done
