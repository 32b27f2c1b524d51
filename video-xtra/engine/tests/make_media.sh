#!/usr/bin/env bash
# make_media.sh <dir>: the engine's test media, made fresh with ffmpeg.
#   av.mpg         MPEG-1 system stream, 320x240 25 frame/s, 4 s, video and audio
#   video.mpg      MPEG-1 system stream, 160x120 25 frame/s, 2 s, video only
#   audio.mpg      MPEG-1 system stream, 2 s, audio only
#   clip.avi       MJPEG in AVI, 160x120, 2 s: a medium that is not MPEG
#   solid.mpg      MPEG-1 system stream, 160x120 25 frame/s, 2 s, video only, one colour (#D02830)
#   long.mpg       as av.mpg, 20 s
#   truncated.mpg  long.mpg cut off in mid-stream after 1 000 000 bytes
#   random.bin     64 KB of seeded pseudo-random bytes
# Bar-code clips: every frame shows its own number (see bar_code.h), 8 s, so at most 240 frames:
#   bars30.mpg     MPEG-1, 352x288, 29.97 frame/s, video only, a key frame every 12
#   bars25av.mpg   MPEG-1, 320x240, 25 frame/s, with an MPEG-1 audio track
#   bars15.avi     Motion-JPEG AVI, 320x240, 15 frame/s
set -eu
dir=${1:?output directory}
mkdir -p "$dir"
ff() { ffmpeg -nostdin -loglevel error -y "$@"; }
ff -f lavfi -i testsrc=size=320x240:rate=25 -f lavfi -i sine=frequency=440 -t 4 \
   -c:v mpeg1video -c:a mp2 -f mpeg "$dir/av.mpg"
ff -f lavfi -i testsrc=size=160x120:rate=25 -t 2 -c:v mpeg1video -f mpeg "$dir/video.mpg"
ff -f lavfi -i sine=frequency=660 -t 2 -c:a mp2 -f mpeg "$dir/audio.mpg"
ff -f lavfi -i testsrc=size=160x120:rate=25 -t 2 -c:v mjpeg -f avi "$dir/clip.avi"
ff -f lavfi -i color=c=0xD02830:size=160x120:rate=25 -t 2 -c:v mpeg1video -f mpeg "$dir/solid.mpg"
ff -f lavfi -i testsrc=size=320x240:rate=25 -f lavfi -i sine=frequency=440 -t 20 \
   -c:v mpeg1video -c:a mp2 -f mpeg "$dir/long.mpg"
head -c 1000000 "$dir/long.mpg" >"$dir/truncated.mpg"
python3 -c 'import random,sys; random.seed(5); sys.stdout.buffer.write(bytes(random.getrandbits(8) for _ in range(65536)))' >"$dir/random.bin"

# Nine columns: the first white, column c (1..8) bit 8-c of the frame number.
bars="format=gray,geq=lum='if(lt(X*9\,W)\,235\,16+219*mod(floor(N/pow(2\,8-floor(X*9/W)))\,2))',format=yuv420p"
ff -f lavfi -i "color=black:size=352x288:rate=30000/1001:duration=8,$bars" \
   -c:v mpeg1video -q:v 2 -f mpeg "$dir/bars30.mpg"
ff -f lavfi -i "color=black:size=320x240:rate=25:duration=8,$bars" -f lavfi -i sine=frequency=440 \
   -t 8 -c:v mpeg1video -q:v 2 -c:a mp2 -f mpeg "$dir/bars25av.mpg"
ff -f lavfi -i "color=black:size=320x240:rate=15:duration=8,$bars" \
   -c:v mjpeg -q:v 3 -pix_fmt yuvj420p -f avi "$dir/bars15.avi"
