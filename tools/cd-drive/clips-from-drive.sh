#!/usr/bin/env bash
# clips-from-drive.sh <build dir> <work dir> [speeds...]
# The title's player (kxhost.exe with the disc's KXVideo.x32) plays clips from the simulated
# drive (D:) at each speed (default 1x 2x 4x) and from the hard disk, while drive_probe.exe
# reads the frames off the screen: the sample clip (whose picture changes are counted) and the
# two bar-code clips of make-drive-clips.sh (whose frame numbers are read). One line a clip
# and speed: what check-disc predicts for that drive beside what the screen showed (frames,
# frames skipped, stills longer than two frame times, the longest, the first picture's time).
# Every frame with its time goes to <work>/<clip>-<speed>.frames, the drive's reads to .reads.
set -u
build=$(cd "${1:?build directory}" && pwd)
work=${2:?work directory}
shift 2
speeds=${*:-1x 2x 4x}
here=$(cd "$(dirname "$0")" && pwd)
tools=$(cd "$here/.." && pwd)
repo=$(cd "$here/../.." && pwd)
mkdir -p "$work"
work=$(cd "$work" && pwd)
state="$work/wine"
probe="$build/tools/cd-drive/drive_probe.exe"
kxhost="$build/bin/kxhost.exe"
check_disc="$repo/build/native/disc-checker/check-disc"
seconds=${KX_CLIP_SECONDS:-12}

# Inside the session: plays D:\Titre\<clip> and reads the screen; prints the probe's lines.
if [ "${KX_CLIPS_INSIDE:-}" = 1 ]; then
  clip=$KX_CLIP mode=$KX_CLIP_MODE root=$KX_CLIP_ROOT
  wine "$probe" frames "kxhost stage" 25 "$seconds" $mode >"$state/frames.out" 2>&1 </dev/null &
  reader=$!
  # The clip's path lands in a quoted text of the script, where a backslash is an escape.
  wine "$kxhost" "$here/play-from-drive.kxs" "${root}Xtras\\KXVideo.x32" "${root//\\/\\\\}Titre\\\\$clip" 320 240 \
    $((seconds * 1000 + 30000)) >"$state/kxhost.out" 2>&1 </dev/null &
  player=$!
  wait "$reader"
  kill "$player" 2>/dev/null
  wait "$player" 2>/dev/null
  tr -d '\r' <"$state/frames.out"
  exit
fi
export KX_CLIPS_INSIDE=1
unset KX_WINE_SESSION

# The disc: the sample disc with the two bar-code clips beside its own in Titre.
disc="$work/disc"
rm -rf "$disc"
cp -r "$build/disc" "$disc"
"$here/make-drive-clips.sh" "$disc/Titre"
clips="Jardins.mpg:changes bars-100k.mpg: bars-400k.mpg:"

# check-disc's verdict on a clip for a drive: "passes" or "warns (peak N KB/s)".
predicted() {  # speed clip
  "$check_disc" --json --drive "$1" "$disc" >"$work/check.json" 2>/dev/null
  python3 - "$work/check.json" "$2" <<'PY'
import json, sys
report = json.load(open(sys.argv[1]))
name = sys.argv[2]
clip = next(c for c in report["clips"] if c["path"].endswith(name))["native"]
warned = [f for f in report["findings"] if f.get("file", "").endswith(name) and f["code"] == "clip-data-rate"]
print("%s (mean %d, peak %d KB/s)" % ("warns" if warned else "passes", clip["meanRate"] / 1024, clip["peakRate"] / 1024))
PY
}
summary() {  # the probe's lines -> "frames F, skipped S, stills N (longest L s), first picture at T s"
  awk '/^first picture at/ { first = $4 }
       /^summary/ { printf "%s frames, %s skipped, %s stills (longest %s s), first picture %s s\n", $3, $9, $11, $13, first }'
}
# What the drive served before the first picture (a run's .frames and .reads):
# "served B bytes, A accesses, busy S s".
before_first() {
  local first
  first=$(awk '/^first picture at/ { print $4 }' "$1")
  awk -v first="${first:-0}" 'NR == 1 { t0 = $2 } $2 - t0 <= first { s += $3; b += $5; if ($6 == "access" || $6 == "spin-up") a++ }
       END { printf "served %d bytes, %d accesses, busy %.2f s", b, a, s }' "$2"
}
for entry in $clips; do
  clip=${entry%%:*} mode=${entry#*:}
  for speed in $speeds; do
    shown=$(KX_CLIP=$clip KX_CLIP_MODE=$mode KX_CLIP_ROOT='D:\' "$here/with-drive.sh" --speed "$speed" \
              --order "$repo/sample-disc/disc-order" --log "$work/$clip-$speed.reads" \
              "$disc" "$state" -- "$tools/wine-session.sh" "$state" -- "$0" "$build" "$work" 2>>"$work/drive.err")
    echo "$shown" >"$work/$clip-$speed.frames"
    echo "$clip $speed: check-disc $(predicted "$speed" "$clip"); shown: $(summary <<<"$shown");" \
         "before the first picture the drive $(before_first "$work/$clip-$speed.frames" "$work/$clip-$speed.reads")"
  done
  shown=$(KX_CLIP=$clip KX_CLIP_MODE=$mode KX_CLIP_ROOT="Z:${disc//\//\\}\\" \
            "$tools/wine-session.sh" "$state" -- "$0" "$build" "$work")
  echo "$shown" >"$work/$clip-hard-disk.frames"
  echo "$clip hard disk: shown: $(summary <<<"$shown")"
done
