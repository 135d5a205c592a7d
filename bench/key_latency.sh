#!/usr/bin/env bash
# Key to screen, beside a peer: on a virtual X server of its own, starts
# build/tolva as a new player, opens the one-minute speed test, then has
# build/bench/key_latency type into it (XTest keys, the lesson's text area
# watched through DAMAGE) and reports the median and the 90th percentile of
# the time from each key to the first drawing of it. Then the same for
# Klavaro's speed exercise when Debian's klavaro is installed (the script
# does not install it). The server, the programs and the measuring tool run on the
# cores of TOLVA_BENCH_CPUS (default "0,1"; empty: anywhere). Run by hand;
# it prints figures and fails only when it cannot measure. The machine may be
# shared: the load average at the start is printed with the figures.
#
#   bench/key_latency.sh [build folder] [keys]      (defaults: build 60)
set -euo pipefail
cd "$(dirname "$0")/.."

build=${1:-build}
keys=${2:-60}
cpus=${TOLVA_BENCH_CPUS-0,1}
pin=()
[ -n "$cpus" ] && pin=(taskset -c "$cpus")
tool="$build/bench/key_latency"

for program in "$build/tolva" "$tool"; do
  if [ ! -x "$program" ]; then
    echo "key_latency: $program is missing; build it first (cmake --build $build --target key_latency)" >&2
    exit 2
  fi
done

work=$(mktemp -d)
xvfb_pid=""
program_pid=""
stop_program() {
  if [ -n "$program_pid" ]; then
    kill "$program_pid" 2>/dev/null || true
    wait "$program_pid" 2>/dev/null || true
    program_pid=""
  fi
}
cleanup() {
  stop_program
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

. bench/virtual_display.sh
start_virtual_display "$work" 1024x768x24
[ -n "$cpus" ] && taskset -pc "$cpus" "$xvfb_pid" >/dev/null
. bench/screen_walk.sh
echo "cores: ${cpus:-any}; load average at the start: $(cut -d' ' -f1-3 /proc/loadavg)"

# Starts a program with a home of its own, its output in the work folder.
start() {
  local label=$1; shift
  mkdir -p "$work/$label/runtime" "$work/$label/data" "$work/$label/config"
  chmod 700 "$work/$label/runtime"
  HOME="$work/$label" XDG_RUNTIME_DIR="$work/$label/runtime" XDG_DATA_HOME="$work/$label/data" \
    XDG_CONFIG_HOME="$work/$label/config" "${pin[@]}" "$@" >"$work/$label.out" 2>&1 &
  program_pid=$!
  sleep 3
  if ! kill -0 "$program_pid" 2>/dev/null; then
    echo "key_latency: $1 ended early:" >&2
    cat "$work/$label.out" >&2
    exit 2
  fi
}

# Tolva: the speed test (a text long enough for the keys); its text rows
# are where keys show.
start tolva "$build/tolva"
to_speedtest
"${pin[@]}" "$tool" --name Tolva --label "Tolva, speed test" --region 40,116,640,424 --keys "$keys"
stop_program

# Klavaro, when installed: its speed exercise ("3 - Speed" of the main menu,
# then any key begins it); the text it shows is where keys show (its entry
# line, with a blinking caret, is left out).
if command -v klavaro >/dev/null; then
  start klavaro klavaro
  click 200 225
  sleep 2
  xdotool mousemove 400 300
  key space
  "${pin[@]}" "$tool" --name "Klavaro - Velocity" --label "Klavaro, speed exercise" --region 8,54,734,382 --keys "$keys"
  stop_program
else
  echo "Klavaro is not installed (apt-get install klavaro): no figures beside Tolva's"
fi
