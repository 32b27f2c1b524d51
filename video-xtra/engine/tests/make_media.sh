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
#   bars*.mpg, bars*.avi  bar-code clips (make_bar_code_clips.sh)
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

"$(dirname "$0")/make_bar_code_clips.sh" "$dir"
