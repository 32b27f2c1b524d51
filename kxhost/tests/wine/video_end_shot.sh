#!/usr/bin/env bash
# video_end_shot.sh <wine state> <kxhost.exe> <script> <KXVideo.x32> <media dir> <sound clip>
# Runs video_end_shot.kxs on each bar-code clip: at the end, the number in the "ScreenShot"
# bitmap (decoded here) is the frame "CurrentFrame" reads, within one; and the session, which
# goes on to a clip with sound alone, ends cleanly.
set -u
state=$1 kxhost=$2 script=$3 xtra=$4 media=$5 sound=$6
tools=$(cd "$(dirname "$0")/../../../tools" && pwd)
decoder=$(dirname "$0")/decode_bar_code.py
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail=0
for clip in "bars30.mpg 352 288" "bars25av.mpg 320 240" "bars15.avi 320 240"; do
  set -- $clip
  rm -f "$work"/*.bmp
  if ! "$tools/wine-exec.sh" "$state" "$kxhost" "$script" "$xtra" "$media/$1" "$2" "$3" \
       "$sound" "$work" >"$work/out" 2>"$work/err"; then
    echo "$1:"; cat "$work/out" "$work/err"; fail=1; continue
  fi
  read_=$(tr -d '\r' <"$work/out" | grep -E '^[0-9]+$' | head -1)
  shot=$(python3 "$decoder" "$work/end.bmp")
  echo "$1 at the end: CurrentFrame ${read_:--9}, ScreenShot shows $shot"
  if [ -z "$read_" ] || [ "$shot" -lt 0 ] || [ $((shot - read_)) -gt 1 ] || [ $((read_ - shot)) -gt 1 ]; then
    echo "  not the same frame"; fail=1
  fi
done
exit $fail
