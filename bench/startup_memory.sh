#!/usr/bin/env bash
# Start-up and memory beside a peer: starts build/tolva and Tux Typing (a
# typing tutor from Debian, installed here when missing) in turn on the same
# virtual X server, each as a new user would (default options, a fresh home),
# and reports for each, through build/bench/first_frame_watch: the time from
# exec until its window is mapped, until its first frame (the first drawing
# into the shown window) and until it first shows a picture that is not all
# black, then,
# once it has settled at its first screen, resident memory, threads and
# whether an OpenGL stack was loaded. Runs without a window manager, then with
# one (openbox), and ends with build/bench/present_bench in that window. Run by
# hand; it prints figures and fails only when it cannot measure. The machine is
# shared: times are wall time.
#
#   bench/startup_memory.sh [build folder] [rounds]      (defaults: build 3)
#
# Targets for tolva: RSS at most 60 MB, at most 4 threads besides SDL's own,
# no OpenGL, its first frame no later than the peer's window; a whole frame
# presented in under 1 ms.
set -euo pipefail
cd "$(dirname "$0")/.."

build=${1:-build}
rounds=${2:-3}
settle=3
watch="$build/bench/first_frame_watch"

for program in "$build/tolva" "$watch"; do
  if [ ! -x "$program" ]; then
    echo "startup_memory: $program is missing; build first (cmake --build $build --target benchmarks)" >&2
    exit 2
  fi
done

# What the measurement needs: only here, never in the build or CI.
need=()
[ -x /usr/games/tuxtype ] || need+=(tuxtype)
command -v openbox >/dev/null || need+=(openbox)
if [ ${#need[@]} -gt 0 ]; then
  sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${need[@]}" >/dev/null
fi

work=$(mktemp -d)
xvfb_pid=""
wm_pid=""
cleanup() {
  [ -n "$wm_pid" ] && kill "$wm_pid" 2>/dev/null && wait "$wm_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

. bench/virtual_display.sh
start_virtual_display "$work"

run=0
# One start of one program with a home and data folders of its own.
measure() {
  local label=$1; shift
  run=$((run + 1))
  local home="$work/run$run"
  mkdir -p "$home/runtime" "$home/data"
  chmod 700 "$home/runtime"
  echo "$label:"
  HOME="$home" XDG_RUNTIME_DIR="$home/runtime" XDG_DATA_HOME="$home/data" \
    "$watch" --settle "$settle" -- "$@" 2>"$home/stderr" || {
      echo "  (failed; its error output:)"
      grep -v '^ALSA lib' "$home/stderr" | head -20 | sed 's/^/    /'
    }
}

pass() {
  echo "== $1 (Xvfb 1280x1024x24) =="
  for round in $(seq "$rounds"); do
    echo "-- round $round"
    measure "Tux Typing" /usr/games/tuxtype
    measure "tolva" "$build/tolva"
  done
}

pass "no window manager"

openbox --sm-disable >"$work/openbox.log" 2>&1 &
wm_pid=$!
sleep 1
pass "with a window manager (openbox)"

if [ -x "$build/bench/present_bench" ]; then
  echo "== presenting 1024x768 frames into a window (openbox) =="
  "$build/bench/present_bench" 2>&1 | grep -E '^(BM_|Benchmark|---)'
fi
