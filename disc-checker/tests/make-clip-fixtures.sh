#!/usr/bin/env bash
# make-clip-fixtures.sh <dir>
# The clips the checker's tests hold it against, made with ffmpeg: 2 s each (4 s for the
# long key-frame interval), small, the same at every run.
set -euo pipefail
out=${1:?output folder}
mkdir -p "$out"
ff() { ffmpeg -nostdin -loglevel error -y "$@"; }
picture="testsrc=size=320x240:rate=25:duration=2"
tone="sine=frequency=440:duration=2"
# MPEG-1 at about 50 KB/s, a key frame every 12 frames: what a title's clips should be.
ff -f lavfi -i "$picture" -c:v mpeg1video -b:v 1M -g 12 -f mpeg "$out/low.mpg"
# Noise at 8 Mbit/s holds its rate: about 1 MB/s, above a 4x drive, below an 8x one.
ff -f lavfi -i "testsrc=size=352x288:rate=25:duration=2,noise=alls=80:allf=t" \
  -c:v mpeg1video -b:v 8M -minrate 8M -maxrate 8M -bufsize 1835008 -g 12 -f mpeg "$out/high.mpg"
# A key frame every 50 frames: 2 s apart.
ff -f lavfi -i "testsrc=size=320x240:rate=25:duration=4" -c:v mpeg1video -b:v 1M -g 50 \
  -f mpeg "$out/long-gop.mpg"
ff -f lavfi -i "$picture" -c:v mpeg2video -b:v 1M -g 12 -f mpeg "$out/mpeg2.mpg"
ff -f lavfi -i "$picture" -f lavfi -i "$tone" -c:v mpeg1video -b:v 1M -g 12 -c:a mp2 -b:a 128k \
  -f mpeg "$out/sound.mpg"
# The clip with sound, cut at 60 % of its bytes (in the middle of a packet).
size=$(stat -c %s "$out/sound.mpg")
head -c $((size * 6 / 10)) "$out/sound.mpg" >"$out/truncated.mpg"
# Sound only, in a file named as a video.
ff -f lavfi -i "$tone" -c:a mp2 -b:a 128k -f mpeg "$out/sound-only.mpg"
# Text named as a video.
printf 'not a clip\r\n' >"$out/text.mpg"
ff -f lavfi -i "$picture" -c:v mjpeg -q:v 5 -pix_fmt yuvj420p "$out/mjpeg.avi"
# Motion JPEG with PCM sound, as authors make AVIs: the header counts the sound in samples.
ff -f lavfi -i "$picture" -f lavfi -i "$tone" -c:v mjpeg -q:v 5 -pix_fmt yuvj420p \
  -c:a pcm_s16le "$out/pcm16.avi"
ff -f lavfi -i "$picture" -f lavfi -i "$tone" -c:v mjpeg -q:v 5 -pix_fmt yuvj420p \
  -c:a pcm_u8 "$out/pcmu8.avi"
size=$(stat -c %s "$out/pcm16.avi")
head -c $((size * 6 / 10)) "$out/pcm16.avi" >"$out/pcm16-cut.avi"
# MPEG-2 at 15 frames a second, a rate MPEG-1 does not carry.
ff -f lavfi -i "testsrc=size=320x240:rate=15:duration=2" -c:v mpeg2video -b:v 1M -g 12 \
  -f mpeg "$out/mpeg2-15fps.mpg"
