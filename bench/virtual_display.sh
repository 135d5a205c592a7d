# Sourced by the benchmark scripts: a virtual X server of their own.
#
#   start_virtual_display WORK_FOLDER [SCREEN]     (SCREEN default: 1280x1024x24)
#
# installs Xvfb when it is missing, starts it on a free display number, sets
# xvfb_pid and exports DISPLAY; the caller stops it (kill "$xvfb_pid").
start_virtual_display() {
  local work=$1 screen=${2:-1280x1024x24}
  if ! command -v Xvfb >/dev/null; then
    local sudo=""
    [ "$(id -u)" -ne 0 ] && sudo="sudo"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends xvfb xauth
  fi
  # The server picks a free display number and writes it to fd 3.
  Xvfb -displayfd 3 -screen 0 "$screen" -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
  xvfb_pid=$!
  for _ in $(seq 100); do
    [ -s "$work/display" ] && break
    sleep 0.1
  done
  if [ ! -s "$work/display" ]; then
    echo "$(basename "$0"): Xvfb did not start:" >&2
    cat "$work/xvfb.log" >&2
    exit 2
  fi
  export DISPLAY=":$(head -n1 "$work/display")"
}
