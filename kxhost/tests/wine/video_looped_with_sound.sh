#!/usr/bin/env bash
# video_looped_with_sound.sh <wine state> <kxhost.exe> <script> <KXVideo.x32> <clip with sound>
# Plays a looping clip with sound for about three and a half of its lengths: "MovieTime", read
# every 350 ms, must fall back at least twice (two rewinds), and the session must end.
set -u
state=$1 kxhost=$2 script=$3 xtra=$4 clip=$5
tools=$(cd "$(dirname "$0")/../../../tools" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
if ! "$tools/wine-exec.sh" "$state" "$kxhost" "$script" "$xtra" "$clip" >"$work/out" 2>"$work/err"; then
  cat "$work/out" "$work/err"; exit 1
fi
times=$(tr -d '\r' <"$work/out" | grep -E '^-?[0-9]+$' | paste -sd' ')
rewinds=$(echo "$times" | awk '{ n = 0; for (i = 2; i <= NF; i++) if ($i < $(i - 1)) n++; print n }')
echo "MovieTime every 350 ms: $times ($rewinds rewinds)"
tr -d '\r' <"$work/out" | grep -qx end || { echo "the session did not end"; exit 1; }
[ "$rewinds" -ge 2 ] || { echo "fewer than two rewinds"; exit 1; }
