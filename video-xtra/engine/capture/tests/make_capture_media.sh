#!/usr/bin/env bash
# make_capture_media.sh <dir>: the frame capture's test clip and ffmpeg's decode of it.
#   moving.avi            video-only MPEG-1, 320x240, 25 frame/s, 4 s: smooth colour waves
#                         that move a few pixels a frame, so neighbouring frames differ at
#                         every capture size. In AVI rather than an MPEG system stream: Wine
#                         seeks an AVI to the exact frame through its index, but a system
#                         stream only to some later key frame, which would not be the frame
#                         at the position asked for.
#   ref_<W>x<H>_<n>.bmp   frame n (0-based) decoded by ffmpeg and scaled bilinearly to WxH,
#                         for the frames around the captured one
set -eu
dir=${1:?output directory}
mkdir -p "$dir"
ff() { ffmpeg -nostdin -loglevel error -y "$@"; }
pattern="geq=r='128+100*sin(2*PI*(X+6*N)/64)':g='128+100*sin(2*PI*(Y+4*N)/48)':b='128+100*sin(2*PI*(X+Y+10*N)/80)'"
ff -f lavfi -i "color=black:size=320x240:rate=25:duration=4,format=rgb24,$pattern" \
   -c:v mpeg1video -q:v 2 -f avi "$dir/moving.avi"
first=44 last=56
for size in 320x240 160x120 80x60; do
  ff -i "$dir/moving.avi" -vf "select=between(n\,$first\,$last),scale=${size/x/:}:flags=bilinear" \
     -fps_mode passthrough -start_number $first -pix_fmt bgr24 "$dir/ref_${size}_%d.bmp"
done
touch "$dir/stamp"
