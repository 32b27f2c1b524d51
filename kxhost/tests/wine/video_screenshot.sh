#!/usr/bin/env bash
# video_screenshot.sh <wine state> <kxhost.exe> <script> <KXVideo.x32> <media dir>
# Runs the screen-shot script, then compares each saved bitmap with ffmpeg's decode of
# frame 50 and of its neighbours (PSNR, ImageMagick): frame 50 must match, and better
# than frames 49 and 51 by a clear margin.
set -u
state=$1 kxhost=$2 script=$3 xtra=$4 media=$5
tools=$(cd "$(dirname "$0")/../../../tools" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
if ! "$tools/wine-exec.sh" "$state" "$kxhost" "$script" "$xtra" "$media/moving.avi" "$work" \
     >"$work/out" 2>"$work/err"; then
  cat "$work/out" "$work/err"
  exit 1
fi
psnr() { compare -metric PSNR "$1" "$2" null: 2>&1 | cut -d' ' -f1; }
fail=0
for size in 320x240 80x60; do
  shot=$work/shot_$size.bmp
  if [ "$(identify -format '%wx%h %[bit-depth]' "$shot")" != "$size 8" ]; then
    echo "$shot: $(identify "$shot")"; fail=1; continue
  fi
  at=$(psnr "$shot" "$media/ref_${size}_50.bmp")
  before=$(psnr "$shot" "$media/ref_${size}_49.bmp")
  after=$(psnr "$shot" "$media/ref_${size}_51.bmp")
  echo "screenshot $size: frame 50 $at dB, frame 49 $before dB, frame 51 $after dB"
  if ! awk -v a="$at" -v b="$before" -v c="$after" \
       'BEGIN { exit !(a >= 22 && a >= b + 6 && a >= c + 6) }'; then
    echo "  not frame 50"; fail=1
  fi
done
exit $fail
