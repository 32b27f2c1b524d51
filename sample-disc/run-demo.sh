#!/usr/bin/env bash
# run-demo.sh <build-dir>
# Starts the sample disc's Autorun.exe under Wine from the disc folder, as AutoPlay would.
#  - With a display (DISPLAY set): on that display; the user presses the buttons. The Wine
#    prefix keeps the registry, so after "Installer" the next run offers "Lancer".
#  - Without one: on the session's private Xvfb display, where nobody can press anything:
#    waits for the dialog, saves a screenshot to <build-dir>/screenshots/autorun.png, says
#    where it is and closes the dialog (KX_DEMO_WAIT_SECONDS bounds the wait, 20 s).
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

caption=$(inf_value caption)
title="Vernambrique Multimedia${caption:+ - $caption}"
shots="$build/screenshots"
mkdir -p "$shots"
echo "no display: starting $disc/Autorun.exe on a private Xvfb display ($DISPLAY)"
wine "$disc/Autorun.exe" >"$log" 2>&1 </dev/null &
autorun=$!

status=0
wait_seconds=${KX_DEMO_WAIT_SECONDS:-20}
if wine "$probe" wait "$title" $((wait_seconds * 1000)) >"$shots/autorun-window.txt" 2>/dev/null </dev/null; then
  sleep 1  # the dialog paints its picture right after it appears
  import -window root "$shots/autorun.png" </dev/null
  echo "screenshot of the dialog: $shots/autorun.png"
else
  # Whatever is on the display instead (a message box, say) tells why.
  import -window root "$shots/autorun-no-dialog.png" </dev/null
  echo "run-demo: the dialog \"$title\" did not appear within $wait_seconds s;" \
       "the display as it was: $shots/autorun-no-dialog.png (see also $log)" >&2
  status=1
fi
wine "$probe" close "$title" >/dev/null 2>&1 </dev/null
for _ in $(seq 100); do kill -0 "$autorun" 2>/dev/null || break; sleep 0.1; done
if kill -0 "$autorun" 2>/dev/null; then
  kill "$autorun" 2>/dev/null
fi
wait "$autorun" 2>/dev/null
exit $status
