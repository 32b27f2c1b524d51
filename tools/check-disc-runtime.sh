#!/usr/bin/env bash
# check-disc-runtime.sh <link map>...
# Proves from each disc binary's link map that it was built without exception support: no
# unwinder, no exception classes and no thread library were linked in. A library built
# the tests' way that reached a disc binary would bring all three back.
set -u
status=0
for map in "$@"; do
  if [ ! -s "$map" ]; then
    echo "FAIL $map: no link map"; status=1; continue
  fi
  name=$(basename "$map" .map)
  found=$(grep -oE '\((unwind-dw2[a-z-]*|eh_[a-z_]+|libwinpthread_la-[a-z_]+|functexcept|new_op[a-z]*|cow-stdexcept|string-inst|guard)\.o\)' "$map" | sort -u | tr -d '()' | tr '\n' ' ')
  if [ -n "$found" ]; then
    echo "FAIL $name links the exception run time: $found"; status=1
  else
    echo "ok   $name: no unwinder, exception classes or thread library"
  fi
done
[ $# -gt 0 ] || { echo "no link maps given"; status=1; }
exit $status
