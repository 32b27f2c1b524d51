#!/usr/bin/env bash
# run-demo.sh <build-dir>
# Starts the sample disc's Autorun.exe under Wine from the disc folder, as AutoPlay would.
#  - With a display (DISPLAY set): on that display; the user presses the buttons. The Wine
#    prefix keeps the registry, so after "Installer" the next run offers "Lancer", which
#    starts the title playing its clip ("P" saves a photo of the video, Escape quits).
#  - Without one: on the session's private Xvfb display, where nobody can press anything,
#    the script walks the path a new user takes: the dialog offers "Installer" (a screenshot
#    of it: <build-dir>/screenshots/autorun.png), Setup.exe installs the title, the launcher
#    again offers "Lancer", and the title plays its clip. Two screenshots a second apart
#    (title.png, title-later.png) must differ inside the video's window and nowhere else;
#    "P" has the title store a "ScreenShot" of the video, copied to photo.bmp. The script
#    prints the files' paths, closes the title and ends. It starts from no installation (the
#    build's prefix forgets an earlier one). KX_DEMO_WAIT_SECONDS bounds each wait (20 s).
# Inside tools/cd-drive/with-drive.sh (make run DRIVE=4x) the disc is read from the simulated
# drive, D:, and the time to the launcher's dialog with its picture on the screen is printed.
# Every wait is bounded; the Wine session shuts its wineserver down at the end.
set -u
build=$(cd "${1:?build directory}" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
disc=${KX_DRIVE_ROOT:-$build/disc}
probe="$build/sample-disc/disc_probe.exe"

if [ "${2:-}" != "--in-session" ]; then
  [ -f "$disc/Autorun.exe" ] || { echo "run-demo: $disc/Autorun.exe is not built yet" >&2; exit 1; }
  if [ -n "${DISPLAY:-}" ]; then mode=display; else mode=headless; fi
  exec "$here/../tools/wine-session.sh" --user-display "$build/wine" -- \
    "$0" "$build" --in-session "$mode"
fi
mode=$3
log="$KX_WINE_SESSION/autorun.out"
cd "$disc"

# A value of the disc's autorun.inf as the launcher reads it (the probe asks the launcher's
# own lookup), as UTF-8 text for the command lines that Wine turns back into the ANSI code
# page. Wine's output goes to a file: a pipe could be held open by a Wine service process.
inf_value() {
  wine "$probe" inf autorun.inf "$1" >"$KX_WINE_SESSION/inf-value.out" 2>/dev/null </dev/null
  tr -d '\r' <"$KX_WINE_SESSION/inf-value.out" | iconv -f CP1252 -t UTF-8
}

if [ "$mode" = display ]; then
  echo "starting $disc/Autorun.exe on DISPLAY=$DISPLAY (close its dialog to end)"
  wine "$disc/Autorun.exe" >"$log" 2>&1 </dev/null
  echo "Autorun.exe ended with status $?"
  # The launcher ends as soon as it has started the installer or the title; the session
  # would stop them with its wineserver, so wait (bounded) until the user closes them.
  installer=$(inf_value installexe); program=$(inf_value program)
  started="${installer##*\\},${program##*\\}"
  if ! wine "$probe" ended "$started" 0 >/dev/null 2>&1 </dev/null; then
    echo "waiting for ${started/,/ or } to end (close its window; at most 30 minutes)"
    wine "$probe" ended "$started" 1800000 >/dev/null 2>&1 </dev/null
  fi
  exit 0
fi

caption=$(inf_value caption); regkey=$(inf_value regkey); program=$(inf_value program)
install_label=$(inf_value install); launch_label=$(inf_value launch)
installer=$(inf_value installexe)
dialog="Vernambrique Multimedia${caption:+ - $caption}"
title=${program%.*}
shots="$build/screenshots"
mkdir -p "$shots"
rm -f "$shots"/*.png "$shots"/*.bmp "$shots"/*.txt
wait_ms=$((${KX_DEMO_WAIT_SECONDS:-20} * 1000))
echo "no display: the sample disc on a private Xvfb display ($DISPLAY), as a new user meets it"

# The probe's answer goes to a file of the session; its status is the probe's.
probe() { wine "$probe" "$@" >"$KX_WINE_SESSION/probe.out" 2>/dev/null </dev/null; }
probe_says() { tr -d '\r' <"$KX_WINE_SESSION/probe.out"; }
failure_picture=autorun-no-dialog.png
fail() {
  # Whatever is on the display instead (a message box, say) tells why.
  import -window root "$shots/$failure_picture" </dev/null
  echo "run-demo: $*; the display as it was: $shots/$failure_picture (see also $log)" >&2
  probe close "$dialog"; probe close "Installation"; probe close "$title"
  exit 1
}
# Starts the launcher and waits for its dialog, whose action button must read $1. From the
# drive, the first start is timed until the screen shows the picture in the dialog.
timed=
launcher_offers() {
  if [ -n "${KX_DRIVE_ROOT:-}" ] && [ -z "$timed" ]; then
    timed=1
    wine "$build/tools/cd-drive/drive_probe.exe" dialog 'D:\Autorun.exe' "Z:${build//\//\\}\\disc\\Autorun.bmp" \
      "$wait_ms" --leave >"$KX_WINE_SESSION/dialog-time.out" 2>&1 </dev/null
    echo "time to the dialog from the ${KX_DRIVE_SPEED} drive: $(tr -d '\r' <"$KX_WINE_SESSION/dialog-time.out" |
      sed -n 's/^picture //p') s (from the launcher's start to its picture on the screen)"
  else
    wine "$disc/Autorun.exe" >>"$log" 2>&1 </dev/null &
  fi
  probe wait "$dialog" "$wait_ms" || fail "the dialog \"$dialog\" did not appear"
  probe_says >"$KX_WINE_SESSION/dialog.txt"
  grep -qx "child 1 .* $1" "$KX_WINE_SESSION/dialog.txt" ||
    fail "the dialog does not offer \"$1\": $(grep '^child 1 ' "$KX_WINE_SESSION/dialog.txt")"
}
press_action() {
  probe click "$dialog" 1 || fail "cannot press \"$1\""
  probe gone "$dialog" "$wait_ms" || fail "the launcher stayed after \"$1\""
}
# Differing pixels of two screenshots, inside (in) or outside (out) a rectangle WxH+X+Y.
differing() {
  local a=$1 b=$2 where=$3 rect=$4
  if [ "$where" = in ]; then
    set -- -crop "$rect" +repage
  else
    local w=${rect%%x*} rest=${rect#*x}; local h=${rest%%+*} x=${rest#*+}; x=${x%%+*}
    local y=${rect##*+}
    set -- -fill black -draw "rectangle $x,$y $((x + w - 1)),$((y + h - 1))"
  fi
  convert "$a" "$@" "$KX_WINE_SESSION/a.png" && convert "$b" "$@" "$KX_WINE_SESSION/b.png" &&
    compare -metric AE "$KX_WINE_SESSION/a.png" "$KX_WINE_SESSION/b.png" null: 2>&1 | cut -d' ' -f1
}

[ -n "$regkey" ] && probe regdelete "$regkey"
launcher_offers "$install_label"
sleep 1  # the dialog paints its picture right after it appears
cp "$KX_WINE_SESSION/dialog.txt" "$shots/autorun-window.txt"
import -window root "$shots/autorun.png" </dev/null
echo "screenshot of the dialog: $shots/autorun.png"
failure_picture=display-at-failure.png

press_action "$install_label"
probe wait "Installation" "$wait_ms" || fail "Setup.exe showed no message"
echo "Setup.exe says: $(probe_says | iconv -f CP1252 -t UTF-8 | grep '^child ' | cut -d' ' -f7- |
                        grep -v -e '^OK$' -e '^$' | head -1)"
probe click "Installation" 1
probe ended "$installer" "$wait_ms" || fail "$installer did not end after its message"
probe regread "$regkey" path || fail "the installation was not recorded under $regkey"
installed=$(probe_says | head -1)

launcher_offers "$launch_label"
press_action "$launch_label"
probe wait "$title" "$wait_ms" || fail "the title's window \"$title\" did not appear"
probe_says >"$shots/title-window.txt"
read -r _ wx wy _ <<<"$(grep '^window ' "$shots/title-window.txt")"
read -r _ _ vx vy vw vh _ <<<"$(grep ' ActiveMovie Window$' "$shots/title-window.txt")"
[ -n "${vh:-}" ] || fail "the title shows no video: $(grep '^child 101 ' "$shots/title-window.txt")"
video="${vw}x${vh}+$((wx + vx))+$((wy + vy))"
# The photo first, while the clip plays its first round: after a rewind, Wine's DirectShow
# reports the clip's end as its position, so a "ScreenShot" would store the end. The title
# says on its status line where it saved the photo, once it is written; the video plays on.
photo="$installed$title-photo.bmp"
winepath -u "$photo" >"$KX_WINE_SESSION/photo-path.out" 2>/dev/null </dev/null
photo_linux=$(head -1 "$KX_WINE_SESSION/photo-path.out")
rm -f "$photo_linux"
probe key "$title" 0x50
saved=
for _ in $(seq $((wait_ms / 200))); do
  probe wait "$title" 0 && probe_says | grep -a '^child 101 ' | grep -qF ": $photo" &&
    { saved=1; break; }
  sleep 0.2
done
[ -n "$saved" ] && [ -s "$photo_linux" ] || fail "the title saved no photo at $photo"
cp "$photo_linux" "$shots/photo.bmp"
sleep 0.5  # the status line repainted, the video playing again
import -window root "$shots/title.png" </dev/null
sleep 1
import -window root "$shots/title-later.png" </dev/null

inside=$(differing "$shots/title.png" "$shots/title-later.png" in "$video")
outside=$(differing "$shots/title.png" "$shots/title-later.png" out "$video")
echo "screenshot of the title playing: $shots/title.png (a second later: $shots/title-later.png)"
echo "  the video's window $video on the screen: $inside pixels changed inside, $outside outside"
[ "${inside:-0}" -gt 0 ] 2>/dev/null || fail "the video did not move"
[ "${outside:-1}" -eq 0 ] 2>/dev/null || fail "the screen changed outside the video"

echo "ScreenShot of the video, saved by the title as $photo: $shots/photo.bmp"

probe close "$title"
probe ended "$program" "$wait_ms" || fail "the title did not end when closed"
echo "the title closed; the demonstration is over"
exit 0
