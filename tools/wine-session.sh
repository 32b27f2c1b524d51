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
# Nested calls (KX_WINE_SESSION set) just run the command. A session started while another
# one runs on the same state directory joins it: same wineserver and display, and it leaves
# both to the first session, which shuts them down only once every joined session has ended.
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
# Written by the running session once its display and server are up: "DISPLAY PID".
live="$state/session.live"

# The first session holds session.lock until its end; joined sessions hold session.users
# shared, and the first takes it exclusively before it shuts the server down. Programs run
# without these descriptors, so nothing that outlives a session keeps its lock.
exec 9>"$state/session.lock" 8>"$state/session.users"
joined=
said=
while ! flock -n 9; do
  if { read -r live_display live_pid <"$live"; } 2>/dev/null && kill -0 "$live_pid" 2>/dev/null; then
    flock -s 8
    # The first session may have begun to end meanwhile: then start afresh.
    if { read -r d p <"$live"; } 2>/dev/null && [ "$d $p" = "$live_display $live_pid" ]; then
      joined=$live_display
      break
    fi
    flock -u 8
  fi
  if [ -z "$said" ]; then
    owner=$(cat "$state/session.owner" 2>/dev/null)
    echo "wine-session: waiting for the session of process ${owner:-?} on $state to start or end" >&2
    said=1
  fi
  sleep 0.2
done

if [ -z "${XAUTHORITY:-}" ] && [ -f "$HOME/.Xauthority" ]; then export XAUTHORITY="$HOME/.Xauthority"; fi
export HOME="$state/home"
export WINEPREFIX="$state/prefix" WINEARCH=win32
export WINEDEBUG="${WINEDEBUG:--all}"
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=}"

if [ -n "$joined" ]; then
  export DISPLAY=$joined KX_WINE_SESSION="$state"
  echo "wine-session: process $$ joined the session of process $live_pid (DISPLAY=$DISPLAY)" >>"$log"
  "$@" 8>&- 9>&-
  exit
fi

echo $$ >"$state/session.owner"
rm -f "$live"
: >"$log"
# The null sound device; and no MIDI sequencer. When DirectShow lists the audio renderers,
# Wine's ALSA driver opens the default sequencer for its MIDI devices; on a machine without one
# (no /dev/snd/seq) alsa-lib prints "ALSA lib seq_hw.c:...(snd_seq_hw_open) open /dev/snd/seq
# failed" on every run, and no ALSA setting turns its messages off. A default sequencer with a
# field its opener does not take is refused without a message (EINVAL): Wine then has no MIDI
# device, as before, and every other ALSA message still shows.
printf 'pcm.!default { type null }\nseq.!default { type hw no_sequencer_here 1 }\n' >"$HOME/.asoundrc"

xvfb_pid=
cleanup() {
  rm -f "$live"
  if ! flock -n -x 8; then
    echo "wine-session: waiting for the sessions that joined this one to end" >&2
    flock -x 8
  fi
  wineserver -k >>"$log" 2>&1 </dev/null
  wineserver -w >>"$log" 2>&1 </dev/null
  if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null; wait "$xvfb_pid" 2>/dev/null; fi
}
trap cleanup EXIT
trap 'exit 130' INT TERM

if [ $user_display -eq 0 ] || [ -z "${DISPLAY:-}" ]; then
  fdfile="$state/xvfb.display"
  : >"$fdfile"
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$fdfile" >"$state/xvfb.log" 2>&1 </dev/null 8>&- 9>&- &
  xvfb_pid=$!
  for _ in $(seq 100); do [ -s "$fdfile" ] && break; sleep 0.1; done
  [ -s "$fdfile" ] || { echo "wine-session: Xvfb did not start (see $state/xvfb.log)" >&2; exit 1; }
  export DISPLAY=":$(tr -d '[:space:]' <"$fdfile")"
fi
echo "wine-session: DISPLAY=$DISPLAY WINEPREFIX=$WINEPREFIX" >>"$log"

wineserver -p >>"$log" 2>&1 </dev/null 8>&- 9>&-
# The first Wine process starts the prefix's service processes; it runs here, with their
# output going to the log rather than to whatever pipe the caller reads.
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  echo "wine-session: creating the Wine prefix in $WINEPREFIX" >&2
  wine wineboot.exe -i >>"$log" 2>&1 </dev/null 8>&- 9>&-
else
  wine cmd.exe /c exit >>"$log" 2>&1 </dev/null 8>&- 9>&-
fi

# With no window manager on a private display, Wine waits up to 2 s for one at every hide or
# destroy of a managed window; unmanaged windows skip that wait (and Wine draws their frames).
x11_key='HKCU\Software\Wine\X11 Driver'
if [ -n "$xvfb_pid" ]; then
  wine reg add "$x11_key" /v Managed /t REG_SZ /d N /f >>"$log" 2>&1 </dev/null 8>&- 9>&-
else
  wine reg delete "$x11_key" /v Managed /f >>"$log" 2>&1 </dev/null 8>&- 9>&-
fi

export KX_WINE_SESSION="$state"
echo "$DISPLAY $$" >"$live"
"$@" 8>&- 9>&-
