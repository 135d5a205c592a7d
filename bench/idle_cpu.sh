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
# bench/screen_walk.sh) as a person reaches them, one fresh start each.
#
# Each program is measured twice in a row: without a sound device (SDL is
# given an audio driver that does not exist, so it opens none) and with one
# (SDL_AUDIODRIVER=dummy: SDL's audio thread runs in real time while the
# device is open, as with a desktop's sound server). SDL 2's audio threads
# have a line of their own ("audio thread"; SDL 1.2, Tux Typing's, leaves its
# own unnamed among the threads); a thread that begins or ends within the
# span is not counted.
#
# Peers, when installed (apt-get install tuxtype klavaro; the script does not
# install them): Tux Typing's menu and its first lesson waiting for the
# first key, Klavaro's window and its speed exercise, each measured the same
# way, in between Tolva's screens. The programs and the server run on the
# cores of TOLVA_BENCH_CPUS (default "0,1"; empty: anywhere). Run by hand; it
# prints figures and fails only when it cannot measure. The machine may be
# shared: the load average at the start and the end is printed.
#
#   bench/idle_cpu.sh [build folder] [seconds] [screens]
#
# Defaults: build, 10, "all"; screens "none" measures the login screen and the
# floor only, or name some of: classroom tips credits games reports settings
# practice changeplayer help designer lessonready lessontyping speedtest
# lessonresults gamepaused, and of the peers' tuxmenu tuxlesson klavaro
# klavaroexercise ("all" takes them all, peers that are installed included).
#
# A new player hears the built-in music from the classroom on; with
# TOLVA_BENCH_MUSIC=off the walk switches it off in the settings first.
#
# Targets with nothing moving, with a sound device or without (and no music): under 0.5 % of
# a core and under 10 wake-ups a second in all, the audio thread asleep. A
# screen that animates draws and presents only what changes, when it changes:
# a pulsing or glowing button (the classroom's lesson button, the keyboard
# panel's Start button) at most 0.8 % of a core, the credits' roll under 2 %.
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
# Ends the program measured; one that goes on after being asked to end
# (Tux Typing in a lesson) is killed.
stop_program() {
  [ -n "$program_pid" ] || return 0
  kill "$program_pid" 2>/dev/null || true
  for _ in $(seq 30); do
    kill -0 "$program_pid" 2>/dev/null || break
    sleep 0.1
  done
  kill -9 "$program_pid" 2>/dev/null || true
  wait "$program_pid" 2>/dev/null || true
  program_pid=""
}
cleanup() {
  stop_program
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

# measure LABEL AUDIO REACH PROGRAM [ARGUMENTS]: AUDIO is "none" or "dummy";
# REACH is the function that walks to the screen (empty: the first screen).
run=0
measure() {
  local label=$1 audio=$2 reach=$3
  shift 3
  local program=$1 driver=no-such-driver
  [ "$audio" = dummy ] && driver=dummy
  run=$((run + 1))
  local home="$work/run$run"
  # A home of its own for the program's data and its single-instance lock.
  mkdir -p "$home/runtime" "$home/data" "$home/config"
  chmod 700 "$home/runtime"
  # Tux Typing now and then fails to open the display at its start: it is
  # given three tries.
  local try
  for try in 1 2 3; do
    DISPLAY=$display HOME="$home" XDG_RUNTIME_DIR="$home/runtime" XDG_DATA_HOME="$home/data" \
      XDG_CONFIG_HOME="$home/config" SDL_AUDIODRIVER=$driver "${pin[@]}" "$@" >"$home.out" 2>&1 &
    program_pid=$!
    sleep "$settle"
    kill -0 "$program_pid" 2>/dev/null && break
    wait "$program_pid" 2>/dev/null || true
  done
  if [ -n "$reach" ]; then
    # The way to the screen, then time for it to settle.
    $reach
    sleep "$settle"
  fi
  if ! kill -0 "$program_pid" 2>/dev/null; then
    echo "idle_cpu: $program ended early:" >&2
    cat "$home.out" >&2
    exit 2
  fi
  local pid=$program_pid
  sample "$pid" >"$home.before"
  sleep "$seconds"
  sample "$pid" >"$home.after"
  stop_program

  local device="no sound device"
  [ "$audio" = dummy ] && device="a sound device (SDL_AUDIODRIVER=dummy)"
  echo "$label ($program), $device, $seconds s after $settle s to settle:"
  awk -v seconds="$seconds" -v pid="$pid" '
    NR == FNR { cpu[$1] = $3; vol[$1] = $4; nonvol[$1] = $5; next }
    ($1 in cpu) {
      c = ($3 - cpu[$1]) / (seconds * 1e7)   # ns over the span, in % of a core
      w = ($4 - vol[$1]) / seconds
      n = ($5 - nonvol[$1]) / seconds
      printf "  %-6s %-8s %-16s %7.3f %% CPU %9.1f wake-ups/s %7.1f preempted/s\n", \
             ($1 == pid ? "main" : "thread"), $1, $2, c, w, n
      tc += c; tw += w
      if ($2 ~ /^SDLAudio/) { ac += c; aw += w; audio = 1 }   # SDL 2 names it
    }
    END {
      if (audio) printf "  audio thread                    %7.3f %% CPU %9.1f wake-ups/s\n", ac, aw
      else       printf "  audio thread                    none\n"
      printf "  all threads                     %7.3f %% CPU %9.1f wake-ups/s\n", tc, tw
    }
  ' "$home.before" "$home.after"
}

# Both ways, one after the other.
measure_both() {
  measure "$1" none "$2" "${@:3}"
  measure "$1" dummy "$2" "${@:3}"
}

. bench/screen_walk.sh

# TOLVA_BENCH_MUSIC=off: the new player's music is switched off in the
# settings ("My own music" with no file) on the way to the classroom, so
# that the screens after it are measured without music (a new player has
# the built-in track, which plays on every screen after the classroom).
if [ "${TOLVA_BENCH_MUSIC:-on}" = off ]; then
  eval "$(declare -f to_classroom | sed '1s/to_classroom/to_classroom_with_music/')"
  to_classroom() { to_classroom_with_music; click 362 706; click 755 345; click 324 721; rest; }
fi

# The peers' screens: Tux Typing's main menu and its first lesson's exercise
# before its first key ("Lessons", the first lesson, then space); Klavaro's
# window and its speed exercise begun ("3 - Speed", then space), as
# bench/key_latency.sh opens it.
to_tuxlesson() { click 480 248; click 510 43; key space; rest; }
to_klavaroexercise() { click 200 225; sleep 1; xdotool mousemove 400 300; key space; rest; }
peer_program() {
  case $1 in
    tuxmenu | tuxlesson) echo /usr/games/tuxtype ;;
    klavaro | klavaroexercise) echo klavaro ;;
  esac
}
peer_installed() { command -v "$(peer_program "$1")" >/dev/null; }

measure_both floor "" "$build/bench/idle_floor"
measure_both login "" "$build/tolva"

[ "$screens" = none ] && exit 0

all=(tuxmenu klavaro classroom tips credits games reports settings practice changeplayer help designer lessonready
  tuxlesson lessontyping klavaroexercise speedtest lessonresults gamepaused)
peers=(tuxmenu tuxlesson klavaro klavaroexercise)
[ "$screens" = all ] && screens="${all[*]}"
for screen in $screens; do
  if [[ " ${peers[*]} " == *" $screen "* ]]; then
    if ! peer_installed "$screen"; then
      echo "$screen: $(peer_program "$screen") is not installed (apt-get install tuxtype klavaro)"
      continue
    fi
    reach=""
    declare -F "to_$screen" >/dev/null && reach="to_$screen"
    measure_both "$screen" "$reach" "$(peer_program "$screen")"
    continue
  fi
  if ! declare -F "to_$screen" >/dev/null; then
    echo "idle_cpu: no screen $screen (one of: ${all[*]})" >&2
    exit 2
  fi
  measure_both "$screen" "to_$screen" "$build/tolva"
done
echo "load average at the end: $(cut -d' ' -f1-3 /proc/loadavg)"
