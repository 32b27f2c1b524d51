#!/usr/bin/env bash
# disc-sizes.sh <disc folder>
# Prints the size of every file of the disc folder, one figure a line, then their total:
#   disc.bytes.<path on the disc> <bytes>
set -euo pipefail
disc=${1:?disc folder}
[ -d "$disc" ] || { echo "disc-sizes: $disc is not a folder" >&2; exit 1; }
total=0
while IFS= read -r -d '' file; do
  bytes=$(stat -c %s "$file")
  total=$((total + bytes))
  echo "disc.bytes.${file#"$disc"/} $bytes"
done < <(find "$disc" -type f -print0 | LC_ALL=C sort -z)
echo "disc.bytes_total $total"
