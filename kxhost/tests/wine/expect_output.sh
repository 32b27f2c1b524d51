#!/usr/bin/env bash
# expect_output.sh [--quiet] <wine state> <kxhost.exe> <script> <expected output> [script arguments]
# Runs a script that must succeed and print exactly the expected lines; with --quiet, it must
# also write nothing on standard error (no line of Wine's or of the libraries under it that a
# user would take for a fault).
set -u
quiet=0
if [ "$1" = "--quiet" ]; then quiet=1; shift; fi
state=$1 kxhost=$2 script=$3 expected=$4
shift 4
tools=$(cd "$(dirname "$0")/../../../tools" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$tools/wine-exec.sh" "$state" "$kxhost" "$script" "$@" >"$work/out" 2>"$work/err"
status=$?
fail=0
if [ $status -ne 0 ]; then echo "exit status $status"; cat "$work/err"; fail=1; fi
tr -d '\r' <"$work/out" >"$work/lines"
if ! diff -u "$expected" "$work/lines"; then fail=1; fi
if [ $quiet -eq 1 ] && [ -s "$work/err" ]; then echo "standard error holds:"; cat "$work/err"; fail=1; fi
exit $fail
