#!/usr/bin/env bash
# master-iso.sh DISC [IMAGE] [VOLUME]
# master-iso.sh --volume-only DISC [IMAGE] [VOLUME]
# Writes an ISO 9660 image of the disc folder DISC, with Joliet names (what Windows shows) and
# Rock Ridge, autorun.inf at its root, ready to burn or to mount; then prints the image's path,
# its volume name and the size of every file on it. --volume-only checks the volume name (and
# prints the image and volume it would use) without mastering anything.
#
# IMAGE defaults to build/discs/<folder name>.iso, VOLUME to the folder's name in capitals (its
# accents dropped, any other character an underscore, at most 16). The volume name must be 1 to
# 16 of A-Z 0-9 _: the ISO 9660 volume id takes only these "d-characters" (xorriso writes lower
# case, blanks and UTF-8 bytes into it as they are, which readers of plain ISO 9660 show garbled),
# and the Joliet volume id, the name Windows shows, holds 16 characters (xorriso cuts a longer
# one there without a word, and refuses more than 32).
# Exit status: 0 mastered (or, with --volume-only, a volume name it can carry), 1 mastering
# failed, 2 a volume name the image cannot carry or a folder it cannot master.
set -euo pipefail
volume_only=0
if [ "${1:-}" = "--volume-only" ]; then volume_only=1; shift; fi
disc=${1:?disc folder}
image=${2:-}
volume=${3:-}
here=$(cd "$(dirname "$0")/.." && pwd)

[ -d "$disc" ] || { echo "master-iso: $disc is no folder" >&2; exit 2; }
disc=$(cd "$disc" && pwd)
name=$(basename "$disc")
if [ -z "$image" ]; then image="$here/build/discs/$name.iso"; fi
# A name the image can carry, made of another: accents dropped, capitals, any other character
# an underscore, at most 16.
volume_from() {
  local v
  v=$(LC_ALL=C.UTF-8 iconv -f UTF-8 -t ASCII//TRANSLIT <<<"$1" 2>/dev/null || printf '%s' "$1")
  v=$(printf '%s' "$v" | tr '[:lower:]' '[:upper:]' | tr -c 'A-Z0-9_' '_' | tr -s '_')
  v=${v#_}; v=${v:0:16}; v=${v%_}
  printf '%s' "${v:-DISC}"
}
[ -n "$volume" ] || volume=$(volume_from "$name")
if ! [[ "$volume" =~ ^[A-Z0-9_]{1,16}$ ]]; then
  echo "master-iso: the image cannot carry the volume name '$volume': give 1 to 16 of A-Z, 0-9" \
       "and _ (ISO 9660's volume id takes no other character, and Joliet's, the name Windows" \
       "shows, holds 16), e.g. VOLUME=$(volume_from "$volume")" >&2
  exit 2
fi
case "$image" in /*) ;; *) image="$PWD/$image" ;; esac
case "$image" in
  "$disc"/*) echo "master-iso: the image $image would lie inside the folder it is made of; put it elsewhere" >&2; exit 2 ;;
esac
if [ "$volume_only" -eq 1 ]; then
  echo "disc image: $image (volume $volume)"
  exit 0
fi

for f in autorun.inf Autorun.exe; do
  [ -f "$disc/$f" ] || { echo "master-iso: $disc/$f is missing: the launcher needs both at the disc's root" >&2; exit 2; }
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
  { cat "$image.log" >&2; rm -f "$image.log"; exit 1; }
rm -f "$image.log"
echo "disc image: $image (volume $volume, $(stat -c %s "$image") bytes)"
# The files the image holds (the folder's), each with its size, then their total.
total=0
while IFS= read -r -d '' file; do
  bytes=$(stat -c %s "$file")
  total=$((total + bytes))
  printf '  %12d  %s\n' "$bytes" "${file#"$disc"/}"
done < <(find "$disc" -type f -print0 | LC_ALL=C sort -z)
printf '  %12d  in all\n' "$total"
