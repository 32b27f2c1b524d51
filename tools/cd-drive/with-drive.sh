#!/usr/bin/env bash
# with-drive.sh [--speed Nx] [--log FILE] [cd-drive options] <disc folder> <wine state> -- command...
# (cd-drive's options: --access-ms, --spin-up-ms, --rest-s, --buffer-kb, --order FILE; a relative
# --order is taken from where the script is called)
#
# Runs a command with a disc folder in a simulated CD-ROM drive: the folder served by cd-drive
# (FUSE) at the drive's speed, seen by the Wine prefix of <wine state> as drive D: of type
# CD-ROM. The command starts its own Wine session on that state (the prefix's mount manager
# learns of D: when the session starts). Inside, KX_DRIVE_ROOT (<wine state>/cd-drive/disc, a
# link to the drive's mount point) is where D: is on this machine: a program started from there
# runs from D:. KX_DRIVE_LOG is the drive's log of reads, KX_DRIVE_SPEED its speed. Without /dev/fuse it says so
# in one line and D: is the plain folder. The drive is unmounted at the end, also on failure.
set -u
here=$(cd "$(dirname "$0")" && pwd)
repo=$(cd "$here/../.." && pwd)
drive_bin=${KX_CD_DRIVE:-$repo/build/native/tools/cd-drive/cd-drive}
speed=4x log= drive_args=()
while [ $# -gt 0 ]; do
  case $1 in
    --speed) speed=$2; shift 2 ;;
    --log) log=$2; shift 2 ;;
    --access-ms|--spin-up-ms|--rest-s|--buffer-kb|--order) drive_args+=("$1" "$2"); shift 2 ;;
    *) break ;;
  esac
done
disc=${1:?disc folder}; state=${2:?wine state directory}; shift 2
[ "${1:-}" = "--" ] && shift
[ $# -gt 0 ] || { echo "with-drive: no command" >&2; exit 2; }
[ -d "$disc" ] || { echo "with-drive: $disc is no folder" >&2; exit 2; }
disc=$(cd "$disc" && pwd)
mkdir -p "$state"
state=$(cd "$state" && pwd)
# A session already running is another prefix's, which knows nothing of this drive.
unset KX_WINE_SESSION
place="$state/cd-drive"
mnt="$place/mnt"
mkdir -p "$mnt"
[ -n "$log" ] || log="$place/reads.log"
: >"$log"

# The prefix knows D: as a CD-ROM once (its registry keeps it); a prefix made here first.
if ! grep -qs '^"d:"="cdrom"' "$state/prefix/system.reg"; then
  "$repo/tools/wine-session.sh" "$state" -- \
    wine reg add 'HKLM\Software\Wine\Drives' /v d: /t REG_SZ /d cdrom /f >/dev/null 2>&1
fi

drive_pid=
link="$state/prefix/dosdevices/d:"
old_link=$(readlink "$link" 2>/dev/null)
cleanup() {
  if [ -n "$old_link" ]; then ln -sfn "$old_link" "$link"; else rm -f "$link"; fi
  if [ -n "$drive_pid" ]; then
    for _ in $(seq 50); do
      mountpoint -q "$mnt" || break
      fusermount3 -u "$mnt" 2>/dev/null && break
      sleep 0.1
    done
    if mountpoint -q "$mnt"; then
      echo "with-drive: $mnt still busy; detached lazily" >&2
      fusermount3 -uz "$mnt"
    fi
    for _ in $(seq 50); do kill -0 "$drive_pid" 2>/dev/null || break; sleep 0.1; done
    kill "$drive_pid" 2>/dev/null
    wait "$drive_pid" 2>/dev/null
  fi
}
trap cleanup EXIT
trap 'exit 130' INT TERM

mountpoint -q "$mnt" && fusermount3 -u "$mnt" 2>/dev/null  # left over by a killed run
root=$disc
if [ ! -c /dev/fuse ]; then
  echo "with-drive: no /dev/fuse, so no simulated drive: D: is the plain folder $disc, read at the hard disk's speed" >&2
elif [ ! -x "$drive_bin" ]; then
  echo "with-drive: $drive_bin is not built (cmake --build build/native --target cd-drive): D: is the plain folder $disc" >&2
else
  "$drive_bin" --speed "$speed" --log "$log" "${drive_args[@]}" "$disc" "$mnt" \
    >"$place/cd-drive.out" 2>&1 </dev/null &
  drive_pid=$!
  for _ in $(seq 100); do
    mountpoint -q "$mnt" && break
    kill -0 "$drive_pid" 2>/dev/null || break
    sleep 0.05
  done
  if mountpoint -q "$mnt"; then
    root=$mnt
    head -1 "$place/cd-drive.out" >&2
  else
    echo "with-drive: FUSE could not mount $mnt ($(tail -1 "$place/cd-drive.out")): D: is the plain folder $disc" >&2
    drive_pid=
  fi
fi
ln -sfn "$root" "$place/disc"
mkdir -p "$(dirname "$link")"
ln -sfn "$place/disc" "$link"
export KX_DRIVE_ROOT=$place/disc KX_DRIVE_LOG=$log KX_DRIVE_SPEED=$speed
"$@"
