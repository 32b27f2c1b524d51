#!/usr/bin/env bash
# make_bar_code_clips.sh <dir>: 8 s clips whose every frame shows its own number as a bar code
# (bar_code.h: nine columns, the first white, column c (1..8) bit 8-c of the number), so at most
# 240 frames. Made fresh with ffmpeg for the engine's and kxhost's tests.
#   bars30.mpg     MPEG-1, 352x288, 29.97 frame/s, video only, a key frame every 12
#   bars25av.mpg   MPEG-1, 320x240, 25 frame/s, with an MPEG-1 audio track
#   bars15.avi     Motion-JPEG AVI, 320x240, 15 frame/s
# and 7 s clips made as title authors make them (B-frames, key frames 15 to 60 apart; B-frames
# read cleanly only at -q:v 1 with ffmpeg's decoder):
#   bars15bfav.mpg MPEG-1, 320x240, 29.97 frame/s, -bf 2, a key frame every 15, MP2 sound
#   bars18bf.mpg   MPEG-1, 320x240, 25 frame/s, -bf 2, a key frame every 18, video only
#   bars60.mpg     MPEG-1, 320x240, 29.97 frame/s, -bf 2, a key frame every 60, video only
#   barspcm.avi    Motion-JPEG AVI, 320x240, 25 frame/s, PCM sound
set -eu
dir=${1:?output directory}
mkdir -p "$dir"
ff() { ffmpeg -nostdin -loglevel error -y "$@"; }
bars="format=gray,geq=lum='if(lt(X*9\,W)\,235\,16+219*mod(floor(N/pow(2\,8-floor(X*9/W)))\,2))',format=yuv420p"
ff -f lavfi -i "color=black:size=352x288:rate=30000/1001:duration=8,$bars" \
   -c:v mpeg1video -q:v 2 -f mpeg "$dir/bars30.mpg"
ff -f lavfi -i "color=black:size=320x240:rate=25:duration=8,$bars" -f lavfi -i sine=frequency=440 \
   -t 8 -c:v mpeg1video -q:v 2 -c:a mp2 -f mpeg "$dir/bars25av.mpg"
ff -f lavfi -i "color=black:size=320x240:rate=15:duration=8,$bars" \
   -c:v mjpeg -q:v 3 -pix_fmt yuvj420p -f avi "$dir/bars15.avi"
ff -f lavfi -i "color=black:size=320x240:rate=30000/1001:duration=7,$bars" -f lavfi -i sine=frequency=440 \
   -t 7 -c:v mpeg1video -q:v 1 -bf 2 -g 15 -c:a mp2 -f mpeg "$dir/bars15bfav.mpg"
ff -f lavfi -i "color=black:size=320x240:rate=25:duration=7,$bars" \
   -c:v mpeg1video -q:v 1 -bf 2 -g 18 -f mpeg "$dir/bars18bf.mpg"
ff -f lavfi -i "color=black:size=320x240:rate=30000/1001:duration=7,$bars" \
   -c:v mpeg1video -q:v 1 -bf 2 -g 60 -f mpeg "$dir/bars60.mpg"
ff -f lavfi -i "color=black:size=320x240:rate=25:duration=7,$bars" -f lavfi -i sine=frequency=440 \
   -t 7 -c:v mjpeg -q:v 3 -pix_fmt yuvj420p -c:a pcm_s16le -f avi "$dir/barspcm.avi"
