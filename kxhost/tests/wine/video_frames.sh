#!/usr/bin/env bash
# video_frames.sh <wine state> <kxhost.exe> <script> <KXVideo.x32> <media dir>
# Runs video_frames.kxs on each bar-code clip and compares, at every pause, the frame number
# that "CurrentFrame" read with the number in the "ScreenShot" bitmap (decoded here): within
# one frame.
set -u
state=$1 kxhost=$2 script=$3 xtra=$4 media=$5
tools=$(cd "$(dirname "$0")/../../../tools" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
decode() { python3 "$(dirname "$0")/decode_bar_code.py" "$1"; }
fail=0
for clip in "bars30.mpg 352 288" "bars25av.mpg 320 240" "bars15.avi 320 240"; do
  set -- $clip
  rm -f "$work"/*.bmp
  if ! "$tools/wine-exec.sh" "$state" "$kxhost" "$script" "$xtra" "$media/$1" "$2" "$3" "$work" \
       >"$work/out" 2>"$work/err"; then
    echo "$1:"; cat "$work/out" "$work/err"; fail=1; continue
  fi
  mapfile -t frames < <(tr -d '\r' <"$work/out" | grep -E '^[0-9]+$')
  for i in 1 2 3 4; do
    shot=$(decode "$work/pause$i.bmp")
    read_=${frames[$((i - 1))]:--9}
    echo "$1 pause $i: CurrentFrame $read_, ScreenShot shows $shot"
    if [ "$shot" -lt 0 ] || [ $((shot - read_)) -gt 1 ] || [ $((read_ - shot)) -gt 1 ]; then
      echo "  not the same frame"; fail=1
    fi
  done
done
exit $fail
