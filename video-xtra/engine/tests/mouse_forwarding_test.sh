#!/usr/bin/env bash
# mouse_forwarding_test.sh <wine state dir> <mouse_probe.exe> <media dir>
# Real input: the X pointer, moved and clicked with xdotool on the session's own Xvfb display,
# over a playing video. With wantEvent set at the Open the click reaches the stage window at the
# video's position plus the offset; with wantEvent 0 it does not; double clicks never do.
set -u
state=$1 probe=$2 media=$3
here=$(cd "$(dirname "$0")" && pwd)
if [ -z "${KX_WINE_SESSION:-}" ]; then
  exec "$here/../../../tools/wine-session.sh" "$state" -- "$0" "$@"
fi

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# Bounded wait for a file; 0 when it came.
wait_for() { for _ in $(seq "$2"); do [ -s "$1" ] && return 0; sleep 0.1; done; return 1; }

run_case() {  # run_case <wantEvent>; leaves the stage's record in $work/lines
  local want=$1
  work=$(mktemp -d)
  wine "$probe" "$want" "$(winepath -w "$media/video.mpg")" "$(winepath -w "$work")" \
    >"$work/out" 2>"$work/err" </dev/null &
  local pid=$!
  if ! wait_for "$work/ready" 200; then
    fail "wantEvent $want: the probe never got ready"; kill "$pid" 2>/dev/null; wait "$pid"
    return 1
  fi
  read -r x y < <(tr -d '\r' <"$work/ready")
  xdotool mousemove "$x" "$y"; sleep 0.3
  xdotool click 1; sleep 0.5
  touch "$work/phase"; sleep 0.3
  xdotool click --repeat 2 --delay 60 1; sleep 0.5
  touch "$work/done"
  wait_for "$work/received" 100 || sleep 1
  wait "$pid"
  echo "wantEvent $want: click at screen $x,$y; the stage received:"
  tr -d '\r' <"$work/received" >"$work/lines"
  sed 's/^/  /' "$work/lines"
}

# Lines "message x y" before or after the "phase" marker.
before() { sed '/^phase$/q' "$work/lines" | grep -v '^phase$'; }
after() { sed '1,/^phase$/d' "$work/lines"; }

run_case 1 && {
  before | grep -qx '201 110 55' || fail "wantEvent 1: no WM_LBUTTONDOWN at 110,55"
  before | grep -qx '202 110 55' || fail "wantEvent 1: no WM_LBUTTONUP at 110,55"
  grep -q '^203 ' "$work/lines" && fail "wantEvent 1: a double click was forwarded"
  after | grep -q '^201 ' || fail "wantEvent 1: the first click of the double click was lost"
}
rm -rf "$work"

run_case 0 && {
  grep -Eq '^20[1-5] ' "$work/lines" && fail "wantEvent 0: a click reached the stage"
}
rm -rf "$work"

[ $failures -eq 0 ] && echo "mouse forwarding: all checks passed"
exit $((failures > 0))
