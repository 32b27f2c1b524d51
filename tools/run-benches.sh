#!/usr/bin/env bash
# Runs every benchmark that a build registered (ctest label "bench") and prints its figures.
set -u
build=${1:?build directory}
names=$(ctest --test-dir "$build" -N -L bench 2>/dev/null | sed -n 's/^ *Test *#[0-9]*: *//p')
if [ -z "$names" ]; then
  echo "$(basename "$build"): no benchmarks"
  exit 0
fi
status=0
while IFS= read -r name; do
  out=$(mktemp)
  if ctest --test-dir "$build" -R "^${name//./\\.}\$" -V >"$out" 2>&1; then
    # ctest -V prefixes the test's own lines with "<number>: ".
    sed -n 's/^[0-9]\+: //p' "$out" | grep -v -E '^(Test command|Working Directory|Environment variables|Test timeout computed)' 
  else
    echo "$name FAILED"; sed -n 's/^[0-9]\+: //p' "$out" | tail -20; status=1
  fi
  rm -f "$out"
done <<<"$names"
exit $status
