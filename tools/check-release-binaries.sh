#!/usr/bin/env bash
# Proves that each disc binary is built as a release ships it: no symbol table and no debug
# sections left in the file (their symbols live beside the build, never on the disc).
set -u
status=0
for f in "$@"; do
  if ! headers=$(i686-w64-mingw32-objdump -h "$f" 2>&1) || ! symbols=$(i686-w64-mingw32-objdump -t "$f" 2>&1); then
    echo "FAIL $f: not readable as PE"; status=1; continue
  fi
  debug=$(awk '$2 ~ /^\.debug/ {print $2}' <<<"$headers" | tr '\n' ' ')
  if [ -n "$debug" ]; then
    echo "FAIL $f carries debug sections: $debug"; status=1
  elif grep -q '^\[ *[0-9]' <<<"$symbols"; then
    echo "FAIL $f carries a symbol table"; status=1
  else
    echo "ok   $f: stripped, $(stat -c %s "$f") bytes"
  fi
done
[ $# -gt 0 ] || { echo "no files given"; status=1; }
exit $status
