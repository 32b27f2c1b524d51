#!/usr/bin/env bash
# run-fuzzers.sh <fuzz build dir> <seconds> [target...]
# Runs each libFuzzer program of the build (all of them, or those named) side by side for
# the given time, starting from its corpus in the repository. New inputs go to a working
# corpus in the build tree; findings go to <build>/findings/<target>/. Prints, for each
# target, its executions, time and findings; fails when any target found something.
# FUZZ_JOBS=n runs n fuzzing processes a target (libFuzzer's fork mode).
# FUZZ_RUNS=n ends each target after n executions (or the time, whichever comes first).
# FUZZ_ARGS="..." passes more libFuzzer flags (say -max_len=1024) to every target.
# FUZZ_KEEP_GOING=1 goes on past a finding (fork mode, one process at least), so that a
# known fault still open does not end a long run; every finding is kept all the same.
set -u
build=$(cd "${1:?fuzz build directory}" && pwd)
seconds=${2:?seconds per target}
shift 2
list="$build/fuzzers.txt"
[ -f "$list" ] || { echo "run-fuzzers: no $list (configure with --preset fuzz)" >&2; exit 2; }

export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1}"
names=() pids=()
while read -r name program corpus; do
  if [ $# -gt 0 ] && ! printf '%s\n' "$@" | grep -qx "$name"; then continue; fi
  work="$build/corpus/$name" findings="$build/findings/$name"
  mkdir -p "$work" "$findings"
  fork=()
  [ "${FUZZ_JOBS:-1}" -gt 1 ] && fork=(-fork="$FUZZ_JOBS")
  [ -n "${FUZZ_KEEP_GOING:-}" ] && fork=(-fork="${FUZZ_JOBS:-1}" -ignore_crashes=1 -ignore_ooms=1 -ignore_timeouts=1)
  [ -n "${FUZZ_RUNS:-}" ] && fork+=(-runs="$FUZZ_RUNS")
  # shellcheck disable=SC2206 # flags, split on blanks on purpose
  fork+=(${FUZZ_ARGS:-})
  "$program" "${fork[@]}" -max_total_time="$seconds" -print_final_stats=1 -use_value_profile=1 \
    -timeout=10 -rss_limit_mb=2048 -artifact_prefix="$findings/" \
    "$work" "$corpus" >"$build/$name.log" 2>&1 </dev/null &
  names+=("$name") pids+=($!)
done <"$list"
[ ${#names[@]} -gt 0 ] || { echo "run-fuzzers: no such target: $*" >&2; exit 2; }

status=0
printf '%-24s %14s %9s %10s %7s %8s  %s\n' target executions seconds "exec/s" cov ft findings
for i in "${!names[@]}"; do
  name=${names[$i]}
  wait "${pids[$i]}"
  log="$build/$name.log"
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
  # In fork mode only the progress lines ("#<executions>: cov: ...") count them all.
  forked=; { [ "${FUZZ_JOBS:-1}" -gt 1 ] || [ -n "${FUZZ_KEEP_GOING:-}" ]; } && forked=1
  [ -n "$forked" ] && runs=$(sed -n 's/^#\([0-9]*\):.*/\1/p' "$log" | tail -n 1)
  # Coverage as the last progress line gives it: edges (cov) and features (ft).
  cov=$(sed -n 's/^#[0-9]*:\{0,1\}[^c]*cov: \([0-9]*\).*/\1/p' "$log" | tail -n 1)
  ft=$(sed -n 's/^#[0-9]*:\{0,1\}.* ft: \([0-9]*\).*/\1/p' "$log" | tail -n 1)
  took=$(sed -n 's/^Done [0-9]* runs in \([0-9]*\) second.*/\1/p' "$log" | tail -n 1)
  [ -n "$took" ] || took=$(sed -n 's/^INFO: exiting: .* time: \([0-9]*\)s.*/\1/p' "$log" | tail -n 1)
  found=$(find "$build/findings/$name" -type f | sort)
  [ -n "$found" ] && status=1
  rate=-
  [ -n "$took" ] && [ "$took" -gt 0 ] && rate=$(( ${runs:-0} / took ))
  printf '%-24s %14s %9s %10s %7s %8s  %s\n' "$name" "${runs:-?}" "${took:-?}" "$rate" \
    "${cov:-?}" "${ft:-?}" \
    "$(echo "${found:-none}" | xargs -n1 basename 2>/dev/null | paste -sd' ')"
done
echo "logs: $build/<target>.log; findings: $build/findings/<target>/"
exit $status
