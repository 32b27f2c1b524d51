#!/usr/bin/env bash
# wine-exec.sh <state-dir> program.exe [args...]
# The build's emulator: runs one Windows program under the project's Wine, inside the
# current session or, outside one, in a session of its own. The program's output goes
# to files first and is copied out afterwards, so a Wine service process that inherits
# it can never hold the caller's pipe open.
set -u
state=${1:?state directory}; shift
here=$(cd "$(dirname "$0")" && pwd)
if [ -z "${KX_WINE_SESSION:-}" ]; then
  exec "$here/wine-session.sh" "$state" -- "$0" "$state" "$@"
fi
tmp=$(mktemp -d)
wine "$@" >"$tmp/out" 2>"$tmp/err" </dev/null
rc=$?
cat "$tmp/out"
cat "$tmp/err" >&2
rm -rf "$tmp"
exit $rc
