#!/usr/bin/env bash
# video_debug_lines.sh <wine state> <kxhost.exe> <script> <KXVideo.x32>
# Runs the events script with Wine showing the debugger output: three events, one of
# them a mouse event, must write exactly these four lines, in this order.
set -u
state=$1 kxhost=$2 script=$3 xtra=$4
tools=$(cd "$(dirname "$0")/../../../tools" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
if ! WINEDEBUG=-all,+debugstr "$tools/wine-exec.sh" "$state" "$kxhost" "$script" "$xtra" \
     >"$work/out" 2>"$work/err"; then
  cat "$work/out" "$work/err"
  exit 1
fi
tr -d '\r' <"$work/err" | sed -n 's/.*OutputDebugStringA "\(KXVIDEO[^"]*\)".*/\1/p' >"$work/lines"
printf '%s\n' 'KXVIDEO:Sprite->Event()\n' 'KXVIDEO:Sprite->MouseEvent()\n' \
  'KXVIDEO:Sprite->Event()\n' 'KXVIDEO:Sprite->Event()\n' >"$work/expected"
diff -u "$work/expected" "$work/lines"
