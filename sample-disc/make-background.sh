#!/usr/bin/env bash
# make-background.sh <out.bmp> [title] [subtitle]
# Paints the disc's 640 x 480 background: an evening garden with the title's name in large
# letters. The launcher loads it with LoadImageA, so it is written as a plain 24-bit BMP
# (BMP3, no palette, no alpha). Everything is drawn from fixed shapes, so each build makes
# the same picture.
set -euo pipefail
out=${1:?output .bmp}
title=${2:-Les Jardins}
subtitle=${3:-Vernambrique Multimedia}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# Sky: night blue at the top to a warm horizon, with a soft sun low over the hills.
convert -size 640x330 gradient:'#1b1f4a'-'#f29a52' "$tmp/sky.png"
convert -size 220x220 radial-gradient:'#fff2b0'-'#f29a5200' "$tmp/glow.png"

convert -size 640x480 xc:'#1d3b1f' \
  "$tmp/sky.png" -geometry +0+0 -composite \
  "$tmp/glow.png" -geometry +380+170 -composite \
  -fill '#fff6c8' -draw 'circle 490,280 490,254' \
  -fill '#5d8a4a' -draw 'path "M 0,318 C 120,270 260,300 340,322 C 430,345 540,282 640,300 L 640,480 L 0,480 Z"' \
  -fill '#3f6e35' -draw 'path "M 0,360 C 150,330 250,385 400,365 C 500,352 580,340 640,350 L 640,480 L 0,480 Z"' \
  -fill '#28502a' -draw 'path "M 0,405 C 180,390 330,430 460,410 C 540,398 600,395 640,400 L 640,480 L 0,480 Z"' \
  -fill '#3b2a1c' -draw 'rectangle 92,280 100,340' -draw 'rectangle 560,300 567,352' \
  -fill '#2f5f2b' -draw 'ellipse 96,262 38,46 0,360' -draw 'ellipse 563,284 30,38 0,360' \
  -fill '#3d7a36' -draw 'ellipse 84,252 20,24 0,360' -draw 'ellipse 553,276 16,20 0,360' \
  -stroke '#e8e0c8' -strokewidth 5 -fill none \
  -draw 'arc 250,300 390,440 180,360' -draw 'line 250,370 250,412' -draw 'line 390,370 390,412' \
  -stroke none \
  -fill '#e94f6b' -draw 'circle 60,420 60,426' -draw 'circle 130,432 130,437' -draw 'circle 205,418 205,424' \
  -fill '#f4d35e' -draw 'circle 95,440 95,445' -draw 'circle 170,446 170,451' -draw 'circle 470,428 470,434' \
  -fill '#b06fd0' -draw 'circle 520,440 520,446' -draw 'circle 590,424 590,429' -draw 'circle 430,446 430,451' \
  -fill '#f7f1e3' -draw 'circle 300,444 300,448' -draw 'circle 345,436 345,441' \
  -font DejaVu-Serif-Bold -pointsize 76 -gravity north \
  -fill '#00000080' -annotate +4+64 "$title" \
  -fill '#fff3d6' -annotate +0+60 "$title" \
  -font DejaVu-Sans -pointsize 20 \
  -fill '#e8e4f8' -annotate +0+26 "$subtitle" \
  -alpha off -type TrueColor "BMP3:$out"
