#!/usr/bin/env bash
# The CUPS schedulers that the printing tests talk to, set up from nothing in
# a folder of the build:
#   cups_test_server.sh start DIR   makes DIR anew and starts them there
#   cups_test_server.sh stop DIR    stops what start left running
#
# DIR/cups.sock is a scheduler with three queues on file devices in DIR/out/:
# "good" (the default) hands PDF through unchanged, "broken" has a filter
# that fails, "closed" refuses jobs. DIR/empty/cups.sock is a scheduler with
# no queue at all. They listen on nothing but their sockets (no network port,
# no browsing, no host name), and everything they write stays in DIR.
#
# A scheduler started by root runs its filters as lp. When lp cannot reach DIR
# (a folder above it is closed to others), the schedulers live in a folder of
# their own in /tmp instead, which DIR/server names; DIR/cups.sock, DIR/empty
# and DIR/out lead there, and stop removes it.
#
# Both commands exit 0 whatever happens, so that a machine that cannot run a
# scheduler still runs the other tests: start leaves DIR/ready when the
# schedulers serve, otherwise DIR/unavailable with the reason, which the tests
# give when they skip. Every client call is bounded in time; stop ends only
# the processes whose ids start wrote down.
set -uo pipefail
umask 022

mode=${1:-}
dir=${2:-}
dir=${dir%/}
case "$dir" in
  /?*) ;;
  *) echo "usage: $0 start|stop DIR (an absolute path below /)" >&2; exit 0 ;;
esac

client_timeout=10  # seconds for any one client call
ready_polls=100    # times 0.1 s for a scheduler to come up

# The folder the schedulers live in: DIR, or the one in /tmp that DIR/server names.
srv=$dir
if [ -L "$dir/server" ]; then
  srv=$(readlink "$dir/server")
fi

# The id of the scheduler that start left running in $1, when that process is
# still the one started on $1's configuration; its record is removed.
scheduler_of() {
  local root=$1 pid
  [ -f "$root/cupsd.pid" ] || return 0
  pid=$(cat "$root/cupsd.pid")
  rm -f "$root/cupsd.pid"
  [[ "$pid" =~ ^[0-9]+$ ]] || return 0
  tr '\0' ' ' < "/proc/$pid/cmdline" 2>/dev/null | grep -qF -- "-c $root/cupsd.conf" && echo "$pid"
}

# Whether the process runs (a zombie has ended; its parent may never reap it).
alive() {
  local state=""
  read -r _ _ state _ < "/proc/$1/stat" 2>/dev/null
  [ -n "$state" ] && [ "$state" != Z ]
}

# Asks both schedulers to stop, waits up to 5 s, then kills what is left; a
# folder of theirs in /tmp goes too.
stop_all() {
  local pids pid
  pids=$(scheduler_of "$srv"; scheduler_of "$srv/empty")
  rm -f "$dir/ready"
  if [ -n "$pids" ]; then
    kill -TERM $pids 2>/dev/null
    for _ in $(seq 1 50); do
      for pid in $pids; do
        alive "$pid" && break
        pid=""
      done
      [ -z "$pid" ] && break
      sleep 0.1
    done
    [ -n "$pid" ] && kill -KILL $pids 2>/dev/null
  fi
  if [ "$srv" != "$dir" ]; then
    case "$srv" in /tmp/tolva-cups-*) rm -rf "$srv" ;; esac
    rm -f "$dir/server" "$dir/cups.sock" "$dir/empty" "$dir/out"
    srv=$dir
  fi
  return 0
}

unavailable() {
  echo "$*" > "$dir/unavailable"
  echo "CUPS test server not started: $*"
  stop_all
  exit 0
}

# A scheduler in $1 listening on $1/cups.sock, its files under $1.
start_one() {
  local root=$1
  mkdir -p "$root"/{lib/filter,out,spool,tmp,cache,state,log,ppd,home}
  ln -s /usr/lib/cups/backend "$root/lib/backend"
  ln -s /usr/lib/cups/daemon "$root/lib/daemon"   # cups-exec, which runs the filters
  printf '#!/bin/sh\nexec cat "${6:--}"\n' > "$root/lib/filter/passthrough"
  printf '#!/bin/sh\necho "ERROR: broken on purpose" >&2\nexit 1\n' > "$root/lib/filter/broken"
  chmod 755 "$root/lib/filter/passthrough" "$root/lib/filter/broken"

  cat > "$root/cupsd.conf" <<EOF
LogLevel info
Listen $root/cups.sock
Browsing No
BrowseLocalProtocols none
DefaultAuthType None
WebInterface No
<Location />
  Order allow,deny
  Allow all
</Location>
<Policy default>
  <Limit All>
    Order deny,allow
  </Limit>
</Policy>
EOF
  {
    echo "ServerRoot $root"
    echo "ServerBin $root/lib"
    echo "StateDir $root/state"
    echo "CacheDir $root/cache"
    echo "RequestRoot $root/spool"
    echo "TempDir $root/tmp"
    echo "ErrorLog $root/log/error_log"
    echo "AccessLog $root/log/access_log"
    echo "PageLog $root/log/page_log"
    echo "Printcap $root/printcap"
    echo "FileDevice Yes"
    if [ "$(id -u)" -eq 0 ]; then
      # The scheduler runs its filters as lp, never as root.
      echo "User lp"
      echo "Group lp"
      echo "SystemGroup root"
    else
      echo "SystemGroup $(id -gn)"
    fi
  } > "$root/cups-files.conf"

  local pid
  (cd "$root" && exec cupsd -f -c "$root/cupsd.conf" -s "$root/cups-files.conf") \
    </dev/null >"$root/log/cupsd.out" 2>&1 &
  pid=$!
  echo "$pid" > "$root/cupsd.pid"
  for _ in $(seq 1 "$ready_polls"); do
    # lpstat -r exits 0 whether or not a scheduler answers.
    if [ "$(CUPS_SERVER=$root/cups.sock HOME=$root/home timeout $client_timeout lpstat -r 2>/dev/null)" = \
         "scheduler is running" ]; then
      return 0
    fi
    if ! alive "$pid"; then
      unavailable "cupsd stopped at start: $(tail -n 3 "$root/log/cupsd.out" "$root/log/error_log" 2>/dev/null | tr '\n' ' ')"
    fi
    sleep 0.1
  done
  unavailable "cupsd did not answer on $root/cups.sock within $((ready_polls / 10)) s"
}

# A queue on a PDF file device with a PPD of two sizes, 18 pt margins and the
# named filter. (A raw queue would write nothing to a file device.)
add_queue() {
  local name=$1 filter=$2
  cat > "$srv/ppd/$name.ppd" <<EOF
*PPD-Adobe: "4.3"
*FormatVersion: "4.3"
*FileVersion: "1.0"
*LanguageVersion: English
*LanguageEncoding: ISOLatin1
*PCFileName: "$name.ppd"
*Manufacturer: "Tolva"
*Product: "(Test)"
*ModelName: "Tolva test $name"
*ShortNickName: "Tolva test $name"
*NickName: "Tolva test $name"
*PSVersion: "(3010.000) 0"
*LanguageLevel: "3"
*ColorDevice: True
*DefaultColorSpace: RGB
*FileSystem: False
*Throughput: "1"
*LandscapeOrientation: Plus90
*TTRasterizer: Type42
*cupsFilter: "application/pdf 0 $filter"
*OpenUI *PageSize/Media Size: PickOne
*OrderDependency: 10 AnySetup *PageSize
*DefaultPageSize: Letter
*PageSize Letter/Letter: "<</PageSize[612 792]>>setpagedevice"
*PageSize A4/A4: "<</PageSize[595 842]>>setpagedevice"
*CloseUI: *PageSize
*OpenUI *PageRegion/Media Size: PickOne
*OrderDependency: 10 AnySetup *PageRegion
*DefaultPageRegion: Letter
*PageRegion Letter/Letter: "<</PageSize[612 792]>>setpagedevice"
*PageRegion A4/A4: "<</PageSize[595 842]>>setpagedevice"
*CloseUI: *PageRegion
*DefaultImageableArea: Letter
*ImageableArea Letter/Letter: "18 18 594 774"
*ImageableArea A4/A4: "18 18 577 824"
*DefaultPaperDimension: Letter
*PaperDimension Letter/Letter: "612 792"
*PaperDimension A4/A4: "595 842"
EOF
  client lpadmin -p "$name" -v "file://$srv/out/$name.pdf" -P "$srv/ppd/$name.ppd" -E ||
    unavailable "lpadmin could not add the queue $name: $(cat "$srv/log/client.err")"
}

# A client call on the scheduler with the queues; its errors go to log/client.err.
client() {
  CUPS_SERVER=$srv/cups.sock HOME=$srv/home timeout $client_timeout "$@" \
    </dev/null >/dev/null 2>"$srv/log/client.err"
}

case "$mode" in
  start)
    stop_all
    # Only a folder of an earlier start is made anew.
    if [ -n "$(ls -A "$dir" 2>/dev/null)" ] && [ ! -e "$dir/cupsd.conf" ] && [ ! -e "$dir/unavailable" ]; then
      echo "$dir holds files of something else: no CUPS test server started there"
      exit 0
    fi
    rm -rf "$dir"
    mkdir -p "$dir" || { echo "cannot make $dir"; exit 0; }
    for tool in cupsd lpstat lpadmin cupsreject timeout; do
      command -v "$tool" >/dev/null || unavailable "$tool is not installed (tools/setup.sh installs cups-daemon and cups-client)"
    done
    if [ "$(id -u)" -eq 0 ]; then
      getent passwd lp >/dev/null || unavailable "there is no user lp to run the filters as"
      if command -v runuser >/dev/null && ! runuser -u lp -- test -x "$dir"; then
        srv=$(mktemp -d /tmp/tolva-cups-XXXXXX) || unavailable "the filter user lp cannot reach $dir, nor a folder in /tmp"
        chmod 755 "$srv"
        ln -s "$srv" "$dir/server"
        runuser -u lp -- test -x "$srv" || unavailable "the filter user lp cannot reach $dir, nor $srv"
        ln -s "$srv/cups.sock" "$dir/cups.sock"
        ln -s "$srv/empty" "$dir/empty"
        ln -s "$srv/out" "$dir/out"
      fi
    fi
    # A socket address holds at most 107 bytes.
    [ ${#srv} -le 80 ] || unavailable "the path $srv is too long for a socket address"
    start_one "$srv"
    add_queue good passthrough
    add_queue broken broken
    add_queue closed passthrough
    client lpadmin -d good || unavailable "lpadmin -d good failed: $(cat "$srv/log/client.err")"
    client cupsreject closed || unavailable "cupsreject closed failed: $(cat "$srv/log/client.err")"
    start_one "$srv/empty"
    touch "$dir/ready"
    echo "CUPS test server running on $srv/cups.sock"
    ;;
  stop)
    stop_all
    echo "CUPS test server stopped"
    ;;
  *)
    echo "usage: $0 start|stop DIR" >&2
    ;;
esac
exit 0
