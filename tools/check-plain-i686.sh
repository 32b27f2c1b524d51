#!/usr/bin/env bash
# Proves that a disc binary runs on any i686 processor: no instruction of its code touches an
# SSE register, so a machine without SSE or SSE2 still runs it.
set -u
status=0
for f in "$@"; do
  if ! code=$(i686-w64-mingw32-objdump -d "$f" 2>&1); then
    echo "FAIL $f: not readable as PE"; status=1; continue
  fi
  sse=$(grep -c '%xmm' <<<"$code")
  if [ "$sse" -gt 0 ]; then
    echo "FAIL $f: $sse instructions use SSE registers, the first:"
    grep -m 3 '%xmm' <<<"$code"
    status=1
  else
    echo "ok   $f: no SSE instruction"
  fi
done
[ $# -gt 0 ] || { echo "no files given"; status=1; }
exit $status
