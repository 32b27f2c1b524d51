#!/usr/bin/env bash
# dialog-from-drive.sh <build dir> <disc folder> <wine state> [runs] [speeds...]
# The time to the launcher's dialog as a player meets it: Autorun.exe started from the disc in
# the simulated drive (D:, tools/cd-drive), until the screen shows the disc's picture in its
# dialog (drive_probe.exe dialog), at each speed (default 1x 2x 4x 8x 24x) and from the hard
# disk; the median of `runs` starts (default 3), each with the disc put in afresh (a new mount:
# the drive's buffer empty). Beside each: the drive's own limit (the seconds its reads cost:
# bytes off the disc over its rate, access times; from its log of reads), the bytes the
# launcher had it serve and its accesses. One figure a line:
#   launcher.dialog_4x_seconds 0.42
# Before each start the disc is read as AutoPlay reads it (its autorun.inf), so the drive has
# spun up, as it has when Windows starts the launcher of a disc just put in. The drive lays the
# disc out as master-iso.sh masters it (sample-disc/disc-order first; KX_DISC_ORDER= empty: by
# names alone).
set -u
build=$(cd "${1:?build directory}" && pwd)
disc=$(cd "${2:?disc folder}" && pwd)
state=${3:?wine state}
runs=${4:-3}
shift $(($# < 4 ? $# : 4))
speeds=${*:-1x 2x 4x 8x 24x}
here=$(cd "$(dirname "$0")" && pwd)
tools=$(cd "$here/../../tools" && pwd)
probe="$build/tools/cd-drive/drive_probe.exe"
order=${KX_DISC_ORDER-$here/../../sample-disc/disc-order}
picture="Z:${disc//\//\\}\\Autorun.bmp"
mkdir -p "$state"
state=$(cd "$state" && pwd)

# Inside the session: one start of the launcher at $KX_DIALOG_LAUNCHER (a Windows path):
# "<seconds> <drive seconds> <bytes served> <accesses>".
if [ "${KX_DIALOG_INSIDE:-}" = 1 ]; then
  log=${KX_DRIVE_LOG:-} n=0
  if [ -n "$log" ]; then
    cat "$KX_DRIVE_ROOT/autorun.inf" >/dev/null
    n=$(wc -l <"$log")
  fi
  wine "$probe" dialog "$KX_DIALOG_LAUNCHER" "$picture" 60000 >"$state/probe.out" 2>&1 </dev/null ||
    { echo "dialog-from-drive: $(tr -d '\r' <"$state/probe.out")" >&2; exit 1; }
  seconds=$(tr -d '\r' <"$state/probe.out" | sed -n 's/^picture //p')
  if [ -n "$log" ]; then
    tail -n +$((n + 1)) "$log" |
      awk -v t="$seconds" '$1 == "read" { s += $3; b += $5; if ($6 == "access" || $6 == "spin-up") a++ }
                           END { printf "%s %.3f %d %d\n", t, s, b, a }'
  else
    echo "$seconds 0 0 0"
  fi
  exit
fi
export KX_DIALOG_INSIDE=1
unset KX_WINE_SESSION  # its own prefix and display, whatever session runs the benchmarks

median_of() {  # column $1 of the lines on standard input
  awk -v c="$1" '{ print $c }' | sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'
}
report() {  # name, the lines of the starts
  local name=$1 lines=$2
  if [ "$(wc -l <<<"$lines")" -ne "$runs" ] || [ -z "$lines" ]; then
    echo "launcher.dialog_${name} FAILED"; status=1; return
  fi
  echo "launcher.dialog_${name}_seconds $(median_of 1 <<<"$lines")"
  [ "$name" = hard_disk ] && return
  echo "launcher.dialog_${name}_drive_limit_seconds $(median_of 2 <<<"$lines")"
  echo "launcher.dialog_${name}_bytes $(median_of 3 <<<"$lines")"
  echo "launcher.dialog_${name}_accesses $(median_of 4 <<<"$lines")"
}
from_drive() {  # speed
  KX_DIALOG_LAUNCHER='D:\Autorun.exe' "$tools/cd-drive/with-drive.sh" --speed "$1" \
    ${order:+--order "$order"} "$disc" "$state" -- \
    "$tools/wine-session.sh" "$state" -- "$0" "$build" "$disc" "$state" 2>"$state/drive.err"
  grep -v '^cd-drive: ' "$state/drive.err" >&2
}
from_hard_disk() {
  KX_DIALOG_LAUNCHER="Z:${disc//\//\\}\\Autorun.exe" \
    "$tools/wine-session.sh" "$state" -- "$0" "$build" "$disc" "$state"
}
status=0
for speed in $speeds; do
  report "$speed" "$(for _ in $(seq "$runs"); do from_drive "$speed"; done)"
done
report hard_disk "$(for _ in $(seq "$runs"); do from_hard_disk; done)"
exit $status
