#!/usr/bin/env bash
# wine-session.sh [--user-display] <state-dir> [--] command [args...]
#
# Runs a command inside a Wine environment of the project's own:
#  - a 32-bit prefix in <state-dir>/prefix, made once and reused;
#  - a private Xvfb display, so tests never touch the user's desktop
#    (--user-display uses $DISPLAY when there is one: `make run`);
#  - a null ALSA device, so DirectShow's audio path is real without a sound card;
#  - a persistent wineserver for the whole command, shut down at the end
#    so that no Wine service process keeps the caller waiting.
# Nested calls (KX_WINE_SESSION set) just run the command.
set -u

user_display=0
if [ "${1:-}" = "--user-display" ]; then user_display=1; shift; fi
state=${1:?state directory}; shift
[ "${1:-}" = "--" ] && shift
[ $# -gt 0 ] || { echo "wine-session: no command" >&2; exit 2; }

if [ -n "${KX_WINE_SESSION:-}" ]; then exec "$@"; fi

mkdir -p "$state/home"
state=$(cd "$state" && pwd)
log="$state/session.log"
: >"$log"

# One session per state directory at a time: a second one would kill the first one's server.
exec 9>"$state/session.lock"
flock 9

if [ -z "${XAUTHORITY:-}" ] && [ -f "$HOME/.Xauthority" ]; then export XAUTHORITY="$HOME/.Xauthority"; fi
export HOME="$state/home"
export WINEPREFIX="$state/prefix" WINEARCH=win32
export WINEDEBUG="${WINEDEBUG:--all}"
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=}"
printf 'pcm.!default { type null }\n' >"$HOME/.asoundrc"

xvfb_pid=
cleanup() {
  wineserver -k >>"$log" 2>&1 </dev/null
  wineserver -w >>"$log" 2>&1 </dev/null
  if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null; wait "$xvfb_pid" 2>/dev/null; fi
}
trap cleanup EXIT
trap 'exit 130' INT TERM

if [ $user_display -eq 0 ] || [ -z "${DISPLAY:-}" ]; then
  fdfile="$state/xvfb.display"
  : >"$fdfile"
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$fdfile" >"$state/xvfb.log" 2>&1 </dev/null &
  xvfb_pid=$!
  for _ in $(seq 100); do [ -s "$fdfile" ] && break; sleep 0.1; done
  [ -s "$fdfile" ] || { echo "wine-session: Xvfb did not start (see $state/xvfb.log)" >&2; exit 1; }
  export DISPLAY=":$(tr -d '[:space:]' <"$fdfile")"
fi
echo "wine-session: DISPLAY=$DISPLAY WINEPREFIX=$WINEPREFIX" >>"$log"

wineserver -p >>"$log" 2>&1 </dev/null
# The first Wine process starts the prefix's service processes; it runs here, with their
# output going to the log rather than to whatever pipe the caller reads.
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  echo "wine-session: creating the Wine prefix in $WINEPREFIX" >&2
  wine wineboot.exe -i >>"$log" 2>&1 </dev/null
else
  wine cmd.exe /c exit >>"$log" 2>&1 </dev/null
fi

# With no window manager on a private display, Wine waits up to 2 s for one at every hide or
# destroy of a managed window; unmanaged windows skip that wait (and Wine draws their frames).
x11_key='HKCU\Software\Wine\X11 Driver'
if [ -n "$xvfb_pid" ]; then
  wine reg add "$x11_key" /v Managed /t REG_SZ /d N /f >>"$log" 2>&1 </dev/null
else
  wine reg delete "$x11_key" /v Managed /f >>"$log" 2>&1 </dev/null
fi

export KX_WINE_SESSION="$state"
"$@"
