#!/usr/bin/env bash
# make-clip.sh <out.mpg>
# Makes the sample title's clip: an MPEG-1 system stream with MPEG-1 video and an MPEG-1
# audio track, as a title's clips are; 320 x 240, 25 frames a second, 6 s (long enough for
# the demonstration to photograph it in its first round). The picture is colour waves that
# move at every frame, so any two moments of it differ almost everywhere (a screen that
# shows it moving is easy to tell from one that shows a still); the sound is a soft tone.
# Drawn from formulas, so each build makes the same clip.
set -euo pipefail
out=${1:?output .mpg}
mkdir -p "$(dirname "$out")"
waves="geq=r='128+100*sin(2*PI*(X+6*N)/64)':g='128+100*sin(2*PI*(Y+4*N)/48)'"
waves="$waves:b='128+100*sin(2*PI*(X+Y+10*N)/80)'"
ffmpeg -nostdin -loglevel error -y \
  -f lavfi -i "color=black:size=320x240:rate=25:duration=6,format=rgb24,$waves" \
  -f lavfi -i "sine=frequency=330:duration=6" -af "volume=0.3" \
  -c:v mpeg1video -q:v 2 -c:a mp2 -b:a 128k -f mpeg "$out"
