#!/usr/bin/env bash
# run-demo.sh <build-dir>
# Starts the sample disc's Autorun.exe under Wine from the disc folder, as AutoPlay would.
#  - With a display (DISPLAY set): on that display; the user presses the buttons. The Wine
#    prefix keeps the registry, so after "Installer" the next run offers "Lancer".
#  - Without one: on the session's private Xvfb display, where nobody can press anything:
#    waits for the dialog, saves a screenshot to <build-dir>/screenshots/autorun.png, says
#    where it is and closes the dialog.
# Every wait is bounded; the Wine session shuts its wineserver down at the end.
set -u
build=$(cd "${1:?build directory}" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
disc="$build/disc"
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

if [ "$mode" = display ]; then
  echo "starting $disc/Autorun.exe on DISPLAY=$DISPLAY (close its dialog to end)"
  wine "$disc/Autorun.exe" >"$log" 2>&1 </dev/null
  echo "Autorun.exe ended with status $?"
  exit 0
fi

caption=$(tr -d '\r' <"$disc/autorun.inf" | sed -n 's/^caption[[:space:]]*=[[:space:]]*//Ip' | head -1)
title="Vernambrique Multimedia${caption:+ - $caption}"
shots="$build/screenshots"
mkdir -p "$shots"
echo "no display: starting $disc/Autorun.exe on a private Xvfb display ($DISPLAY)"
wine "$disc/Autorun.exe" >"$log" 2>&1 </dev/null &
autorun=$!

status=0
if wine "$probe" wait "$title" 20000 >"$shots/autorun-window.txt" 2>/dev/null </dev/null; then
  sleep 1  # the dialog paints its picture right after it appears
  import -window root "$shots/autorun.png" </dev/null
  echo "screenshot of the dialog: $shots/autorun.png"
else
  echo "run-demo: the dialog \"$title\" did not appear within 20 s (see $log)" >&2
  status=1
fi
wine "$probe" close "$title" >/dev/null 2>&1 </dev/null
for _ in $(seq 100); do kill -0 "$autorun" 2>/dev/null || break; sleep 0.1; done
if kill -0 "$autorun" 2>/dev/null; then
  kill "$autorun" 2>/dev/null
fi
wait "$autorun" 2>/dev/null
exit $status
