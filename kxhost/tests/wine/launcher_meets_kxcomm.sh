#!/usr/bin/env bash
# launcher_meets_kxcomm.sh <wine state> <kxhost.exe> <KXCOMM.x32> <Autorun.exe> <script>
# Puts a copy of the launcher in a folder of its own with an autorun.inf (the title it
# names is not installed, so the launcher would show its dialog) and a background picture,
# then lets the script run the title's side against it.
set -u
state=$1 kxhost=$2 kxcomm=$3 autorun=$4 script=$5
here=$(cd "$(dirname "$0")" && pwd)
tools=$(cd "$here/../../../tools" && pwd)
if [ -z "${KX_WINE_SESSION:-}" ]; then
  exec "$tools/wine-session.sh" "$state" -- "$0" "$@"
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
tag="$$_$RANDOM"
mutex="KXHOST_TEST_LAUNCHER_$tag"
caption="kxhost launcher $tag"
mkdir "$work/disc"
cp "$autorun" "$work/disc/Autorun.exe"
convert -size 320x200 xc:navy "BMP3:$work/disc/Autorun.bmp"
# The launcher reads a key only at the start of a line after CR LF.
printf '%s\r\n' "[autorun]" "open=Autorun.exe" "" "[vernambrique]" \
  "program=KxHostAbsentTitle.exe" "regkey=Software\\KxHostTest\\Absent$tag" \
  "caption=$caption" "mutex=$mutex" >"$work/disc/autorun.inf"
launcher=$(winepath -w "$work/disc/Autorun.exe" 2>/dev/null)
"$tools/wine-exec.sh" "$state" "$kxhost" "$script" "$kxcomm" "$launcher" "$mutex" "$caption"
