#!/usr/bin/env bash
# expect_errors.sh <wine state> <kxhost.exe> <script> <expected errors> [script arguments]
# Runs a script with mistakes in it: kxhost must report exactly the expected lines, run
# the script to its end and exit with status 1.
set -u
state=$1 kxhost=$2 script=$3 expected=$4
shift 4
tools=$(cd "$(dirname "$0")/../../../tools" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$(dirname "$script")"
"$tools/wine-exec.sh" "$state" "$kxhost" "$(basename "$script")" "$@" >"$work/out" 2>"$work/err"
status=$?
fail=0
if [ $status -ne 1 ]; then echo "exit status $status, expected 1"; fail=1; fi
tr -d '\r' <"$work/err" | grep -v ': (' >"$work/errors"
if ! diff -u "$expected" "$work/errors"; then fail=1; fi
if ! tr -d '\r' <"$work/out" | grep -qx end; then echo "the script did not run to its end"; fail=1; fi
[ $fail -eq 0 ] || { echo "--- stdout"; cat "$work/out"; echo "--- stderr"; cat "$work/err"; }
exit $fail
