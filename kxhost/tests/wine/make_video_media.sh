#!/usr/bin/env bash
# make_video_media.sh <dir>: clips for kxhost's video tests, made fresh with ffmpeg.
#   clip.mpg             MPEG-1 system stream, 320x240, 25 frame/s, 4 s, video only (the
#                        end of a clip with sound is never reported after a seek under
#                        Wine's null sound device)
#   av.mpg               the same, 2 s, with a sound track, for the volume
#   moving.avi           MPEG-1 in AVI, 320x240, 25 frame/s, 4 s of colour waves that move
#                        every frame; AVI so that a seek lands on the very frame asked for
#   ref_<W>x<H>_<n>.bmp  frame n of moving.avi decoded by ffmpeg, scaled bilinearly to WxH
#   bars30.mpg, bars25av.mpg, bars15.avi  clips whose every frame shows its own number as a
#                        bar code (video-xtra/engine/tests/make_bar_code_clips.sh)
set -eu
dir=${1:?output directory}
mkdir -p "$dir"
ff() { ffmpeg -nostdin -loglevel error -y "$@"; }
ff -f lavfi -i testsrc=size=320x240:rate=25 -t 4 -c:v mpeg1video -f mpeg "$dir/clip.mpg"
ff -f lavfi -i testsrc=size=320x240:rate=25 -f lavfi -i sine=frequency=440 -t 2 \
   -c:v mpeg1video -c:a mp2 -f mpeg "$dir/av.mpg"
pattern="geq=r='128+100*sin(2*PI*(X+6*N)/64)':g='128+100*sin(2*PI*(Y+4*N)/48)':b='128+100*sin(2*PI*(X+Y+10*N)/80)'"
ff -f lavfi -i "color=black:size=320x240:rate=25:duration=4,format=rgb24,$pattern" \
   -c:v mpeg1video -q:v 2 -f avi "$dir/moving.avi"
for size in 320x240 80x60; do
  ff -i "$dir/moving.avi" -vf "select=between(n\,44\,56),scale=${size/x/:}:flags=bilinear" \
     -fps_mode passthrough -start_number 44 -pix_fmt bgr24 "$dir/ref_${size}_%d.bmp"
done
"$(dirname "$0")/../../../video-xtra/engine/tests/make_bar_code_clips.sh" "$dir"
touch "$dir/stamp"
