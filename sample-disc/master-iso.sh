#!/usr/bin/env bash
# master-iso.sh <build-dir> [image.iso]
# Writes an ISO 9660 image of the build's disc folder, with Joliet names (what Windows
# shows) and Rock Ridge, autorun.inf at its root, ready to burn or to mount.
set -euo pipefail
build=${1:?build directory}
disc="$build/disc"
image=${2:-$build/Vernambrique.iso}
volume=VERNAMBRIQUE

for f in autorun.inf Autorun.exe; do
  [ -f "$disc/$f" ] || { echo "master-iso: $disc/$f is missing; build the win32 tree first" >&2; exit 1; }
done
mkdir -p "$(dirname "$image")"
rm -f "$image"
# The files of disc-order first, in its order (a higher weight lies at a lower address).
order=()
weight=1000
while IFS= read -r path; do
  case $path in ''|'#'*) continue ;; esac
  [ -e "$disc/$path" ] && order+=(--sort-weight "$weight" "/$path")
  weight=$((weight - 1))
done <"$(dirname "$0")/disc-order"
xorriso -as mkisofs -quiet -V "$volume" -J -joliet-long -r "${order[@]}" -o "$image" "$disc" >"$image.log" 2>&1 ||
  { cat "$image.log" >&2; exit 1; }
rm -f "$image.log"
echo "disc image: $(cd "$(dirname "$image")" && pwd)/$(basename "$image") (volume $volume)"
