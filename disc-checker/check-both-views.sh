#!/usr/bin/env bash
# check-both-views.sh <check-disc> <win32-build-dir> [check-disc options] DIR
# The disc check with both views of its clips: FFmpeg's (the native check-disc) and the title
# player's own (check-disc.exe opens each clip with the engine under Wine, when Wine and the
# Windows build are there). The exit status is the check's: 0 clean, 1 warnings, 2 errors.
set -u
native=${1:?native check-disc}; win32=${2:?win32 build directory}; shift 2
[ $# -gt 0 ] || exec "$native"
dir=${!#}
here=$(cd "$(dirname "$0")/.." && pwd)
exe="$win32/disc-checker/check-disc.exe"
# What the report says in place of a view it could not measure.
why=""
[ -x "$exe" ] || why="no Windows build of the checker ($exe): make win32 builds it"
command -v wine >/dev/null || why="Wine is not installed here (tools/bootstrap.sh installs it)"
if [ -d "$dir" ] && [ -x "$exe" ] && command -v wine >/dev/null; then
  mapfile -t clips < <("$native" --list-clips "$dir" 2>/dev/null)
  if [ ${#clips[@]} -gt 0 ]; then
    view=$(mktemp)
    trap 'rm -f "$view"' EXIT
    windir="Z:$(cd "$dir" && pwd | tr / '\\')"
    # A clip that hangs Wine's DirectShow must not hold up the check: after 5 minutes the
    # Windows view is left out.
    timeout -k 10 300 "$here/tools/wine-session.sh" "$win32/wine" -- \
      "$here/tools/wine-exec.sh" "$win32/wine" "$exe" --clip-view "$windir" "${clips[@]}" \
      >"$view" 2>/dev/null
    # check-disc.exe prints each path in the ANSI code page: take the names back from the list,
    # line by line, so that accented names meet their native view.
    if [ "$(wc -l <"$view")" -eq ${#clips[@]} ]; then
      paste <(printf '%s\n' "${clips[@]}") <(cut -f2- "$view" | tr -d '\r') >"$view.names" &&
        mv "$view.names" "$view"
    fi
    "$native" --wine-view "$view" --no-wine-view "check-disc.exe gave no view of it under Wine (it failed or took more than 5 minutes)" "$@"
    exit
  fi
fi
exec "$native" ${why:+--no-wine-view "$why"} "$@"
