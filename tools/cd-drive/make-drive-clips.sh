#!/usr/bin/env bash
# make-drive-clips.sh <dir>: two 8 s bar-code clips (video-xtra/engine/tests/bar_code.h: every
# frame shows its own number in the middle band) for the title's player reading from the
# simulated drive, with grain above and below the band so that the data rate is what the
# encoder is asked for. MPEG-1 system streams, 320x240, 25 frame/s, video only.
#   bars-100k.mpg  about 100 KB/s: within a 1x drive (150 KB/s)
#   bars-400k.mpg  about 400 KB/s: above a 1x and a 2x drive, within a 4x (600 KB/s)
set -eu
dir=${1:?output directory}
mkdir -p "$dir"
# The rate control's complaints about grain it cannot fit are no failure: the sizes are checked.
ff() { ffmpeg -nostdin -loglevel fatal -y "$@"; }
bar="if(lt(X*9\,W)\,235\,16+219*mod(floor(N/pow(2\,8-floor(X*9/W)))\,2))"
# name, bit rate, grain (the spread of the random grey levels)
for clip in "bars-100k 800k 24" "bars-400k 3200k 160"; do
  set -- $clip
  grain="format=gray,geq=lum='if(lt(abs(Y-H/2)\,H/8)\,$bar\,clip(($bar)/2+64+(random(1)-0.5)*$3\,0\,255))',format=yuv420p"
  ff -f lavfi -i "color=black:size=320x240:rate=25:duration=8,$grain" \
     -c:v mpeg1video -b:v "$2" -minrate "$2" -maxrate "$2" -bufsize 2000k -g 12 -f mpeg "$dir/$1.mpg"
done
