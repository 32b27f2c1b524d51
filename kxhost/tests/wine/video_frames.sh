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
# The bar code of a 24-bit bitmap: the middle row's grey at the centre of each of nine columns,
# the first white, then the bits of the number, highest first; -1 when it is not one.
decode() {
  python3 - "$1" <<'PY'
import struct, sys
data = open(sys.argv[1], "rb").read()
offset, = struct.unpack_from("<I", data, 10)
width, height, _, bits = struct.unpack_from("<iiHH", data, 18)
row = (width * 3 + 3) & ~3
y = abs(height) // 2
start = offset + (abs(height) - 1 - y if height > 0 else y) * row
number = 0
for column in range(9):
    b, g, r = data[start + 3 * ((2 * column + 1) * width // 18):][:3]
    grey = (3 * r + 6 * g + b) / 10
    if column == 0 and grey < 170 or 85 <= grey <= 170:
        print(-1)
        sys.exit()
    if column:
        number = number * 2 + (grey > 127)
print(number)
PY
}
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
