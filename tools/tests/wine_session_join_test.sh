#!/usr/bin/env bash
# wine_session_join_test.sh <scratch dir> <kxhost.exe>
# A second Wine session on a state directory in use joins the running one: it ends while
# the first still runs, on the same display and wineserver, and leaves the first running.
set -u
here=$(cd "$(dirname "$0")/.." && pwd)
session="$here/wine-session.sh"
scratch=${1:?scratch directory}
kxhost=${2:?kxhost.exe}
kxhost="$(cd "$(dirname "$kxhost")" && pwd)/$(basename "$kxhost")"
state="$scratch/state"  # its prefix is made once and reused
run="$scratch/run"
rm -rf "$run"
mkdir -p "$run" "$state"
unset KX_WINE_SESSION

first=
fail() {
  echo "FAIL: $*"
  for f in "$run"/*.log; do echo "--- $f"; cat "$f"; done
  exit 1
}
finish() {
  touch "$run/stop"
  if [ -n "$first" ]; then
    for _ in $(seq 300); do kill -0 "$first" 2>/dev/null || break; sleep 0.1; done
    kill "$first" 2>/dev/null
  fi
}
trap finish EXIT

# Waits up to $1 tenths of a second for the command to succeed.
within() {
  local tenths=$1; shift
  for _ in $(seq "$tenths"); do "$@" && return 0; sleep 0.1; done
  return 1
}
notepad_on() { DISPLAY=$1 xdotool search --name Notepad >/dev/null 2>&1; }

# The first session holds a long-running Wine program with a window until told to stop.
"$session" "$state" -- bash -c '
  echo "$DISPLAY" >"$1/first.display"
  wine notepad.exe >/dev/null 2>&1 </dev/null &
  echo $! >"$1/notepad.pid"
  while [ ! -e "$1/stop" ]; do sleep 0.1; done
  kill -0 "$(cat "$1/notepad.pid")" && echo running >"$1/first.after"
  kill "$(cat "$1/notepad.pid")"
  wait
' _ "$run" >"$run/first.log" 2>&1 &
first=$!
within 1200 test -s "$run/first.display" || fail "the first session did not start"
display=$(cat "$run/first.display")
within 600 notepad_on "$display" || fail "no Notepad window on the first session's display $display"

# The second session runs a short Wine program: one that finds the first one's window,
# which it sees only through the same wineserver. A session that waited for the first one
# would never end here: the 60 s limit only catches that.
echo 'waitwindow "Notepad" 5000' >"$run/second.kxs"
timeout 60 "$session" "$state" -- bash -c '
  echo "$DISPLAY" >"$1/second.display"
  cd "$1" && wine "$2" second.kxs >"$1/second.kxhost" 2>&1 </dev/null
  echo $? >"$1/second.rc"
  xdotool search --name Notepad >"$1/second.windows" 2>/dev/null
' _ "$run" "$kxhost" >"$run/second.log" 2>&1
rc=$?
[ $rc -eq 124 ] && fail "the second session did not end while the first one ran"
[ $rc -eq 0 ] || fail "the second session ended with $rc"
[ "$(cat "$run/second.display")" = "$display" ] ||
  fail "the second session's display $(cat "$run/second.display") is not the first's $display"
[ "$(cat "$run/second.rc")" = 0 ] || fail "the second session's Wine program does not see the first's window: $(cat "$run/second.kxhost")"
[ -s "$run/second.windows" ] || fail "the second session does not see the first's window"

# Its end left the first session's server, display and program alone.
kill -0 "$(cat "$run/notepad.pid")" 2>/dev/null || fail "the first session's Notepad ended with the second session"
notepad_on "$display" || fail "the first session's window or display is gone"
touch "$run/stop"
wait "$first"
rc=$?
first=
[ $rc -eq 0 ] || fail "the first session ended with $rc"
[ "$(cat "$run/first.after" 2>/dev/null)" = running ] || fail "the first session's Notepad did not run to its end"
echo "PASS: the second session joined display $display and left the first one running"
