#!/usr/bin/env bash
# quiet_stderr.sh <wine state> <kxhost.exe> <script> [script arguments]
# Runs a script that must succeed and write nothing on standard error: no line of Wine's or
# of the libraries under it that a user would take for a fault.
set -u
state=$1 kxhost=$2 script=$3
shift 3
tools=$(cd "$(dirname "$0")/../../../tools" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$tools/wine-exec.sh" "$state" "$kxhost" "$script" "$@" >"$work/out" 2>"$work/err"
status=$?
fail=0
if [ $status -ne 0 ]; then echo "exit status $status"; cat "$work/out"; fail=1; fi
if [ -s "$work/err" ]; then echo "standard error holds:"; cat "$work/err"; fail=1; fi
exit $fail
