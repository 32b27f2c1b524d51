#!/usr/bin/env bash
# make-background.sh <out.bmp> [title] [subtitle]
# Paints the disc's 640 x 480 background: an evening garden with the title's name in large
# letters. Drawn as the discs of its time were, for a 256-colour palette and run-length
# coding: flat areas (the sky in bands, the sun's glow in rings, flat hills and trees, drawn
# without blending their edges), few colours (smooth edges only on the flowers and letters), so that the launcher's drive reads a small file before its dialog can show.
# Written as an 8-bit BMP with RLE8 compression, which LoadImageA reads. Everything is drawn
# from fixed shapes, so each build makes the same picture.
set -euo pipefail
out=${1:?output .bmp}
title=${2:-Les Jardins}
subtitle=${3:-Vernambrique Multimedia}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# The sky: twelve bands from night blue at the top to the warm horizon.
bands=()
for i in $(seq 0 11); do
  r=$((0x1b + (0xf2 - 0x1b) * i / 11)) g=$((0x1f + (0x9a - 0x1f) * i / 11)) b=$((0x4a + (0x52 - 0x4a) * i / 11))
  bands+=(-fill "$(printf '#%02x%02x%02x' "$r" "$g" "$b")" -draw "rectangle 0,$((i * 28)) 639,$((i * 28 + 27))")
done

convert -size 640x480 xc:'#1d3b1f' +antialias "${bands[@]}" \
  -fill '#f3ab5e' -draw 'circle 490,280 490,200' \
  -fill '#f8c67c' -draw 'circle 490,280 490,226' \
  -fill '#fde9ae' -draw 'circle 490,280 490,244' \
  -fill '#fff6c8' -draw 'circle 490,280 490,254' \
  -fill '#5d8a4a' -draw 'path "M 0,318 C 120,270 260,300 340,322 C 430,345 540,282 640,300 L 640,480 L 0,480 Z"' \
  -fill '#3f6e35' -draw 'path "M 0,360 C 150,330 250,385 400,365 C 500,352 580,340 640,350 L 640,480 L 0,480 Z"' \
  -fill '#28502a' -draw 'path "M 0,405 C 180,390 330,430 460,410 C 540,398 600,395 640,400 L 640,480 L 0,480 Z"' \
  -fill '#3b2a1c' -draw 'rectangle 92,280 100,340' -draw 'rectangle 560,300 567,352' \
  -fill '#2f5f2b' -draw 'ellipse 96,262 38,46 0,360' -draw 'ellipse 563,284 30,38 0,360' \
  -fill '#3d7a36' -draw 'ellipse 84,252 20,24 0,360' -draw 'ellipse 553,276 16,20 0,360' \
  -stroke '#e8e0c8' -strokewidth 5 -fill none \
  -draw 'arc 250,300 390,440 180,360' -draw 'line 250,370 250,412' -draw 'line 390,370 390,412' \
  -stroke none -antialias \
  -fill '#e94f6b' -draw 'circle 60,420 60,426' -draw 'circle 130,432 130,437' -draw 'circle 205,418 205,424' \
  -fill '#f4d35e' -draw 'circle 95,440 95,445' -draw 'circle 170,446 170,451' -draw 'circle 470,428 470,434' \
  -fill '#b06fd0' -draw 'circle 520,440 520,446' -draw 'circle 590,424 590,429' -draw 'circle 430,446 430,451' \
  -fill '#f7f1e3' -draw 'circle 300,444 300,448' -draw 'circle 345,436 345,441' \
  -font DejaVu-Serif-Bold -pointsize 76 -gravity north \
  -fill '#10122e' -annotate +4+64 "$title" \
  -fill '#fff3d6' -annotate +0+60 "$title" \
  -font DejaVu-Sans -pointsize 20 \
  -fill '#e8e4f8' -annotate +0+26 "$subtitle" \
  -alpha off "$tmp/garden.png"
# Every colour drawn is its own palette entry: nothing to dither, no colour of the sample lost.
convert "$tmp/garden.png" -dither None -colors 256 -type Palette -compress RLE "BMP3:$out"
