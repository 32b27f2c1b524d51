#!/usr/bin/env bash
# run-engine-bench.sh <wine state dir> <bench dir> <media dir> open|capture|transport|memory
# Prints the engine's figures, one a line.
#  open:   Open of the sample clip through VideoPlayer and through the same DirectShow calls made
#          directly, alternated over rounds in the same Wine, each the median of its opens.
#  capture: a frame capture of the sample clip against an Open of it, both through VideoPlayer,
#          over rounds in the same Wine, each the median of its captures and opens: paused (the
#          player's own renderer gives the frame) and stopped (a second graph), side by side.
#  transport: each transport call on playing bar-code clips made as authors make them (pause,
#          play, seek paused and playing, capture playing), median and worst of 12 calls each.
#  memory: sixteen players with the clip open on one stage, against sixteen bare graphs.
set -u
state=$1 bin=$2 media=$3 what=$4
here=$(cd "$(dirname "$0")" && pwd)
if [ -z "${KX_WINE_SESSION:-}" ]; then
  exec "$here/../../tools/wine-session.sh" "$state" -- "$0" "$@"
fi
clip=$(winepath -w "$media/av.mpg")
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
run() {  # run <exe> args...: its standard output, never through a pipe Wine could hold
  wine "$bin/$1" "${@:2}" >"$tmp/out" 2>"$tmp/err" </dev/null || { echo "$1 failed: $?" >&2; return 1; }
  cat "$tmp/out"
}

case $what in
open)
  rounds=5 opens=15
  engine=() direct=()
  for _ in $(seq $rounds); do
    engine+=("$(run kx_engine_open_bench.exe "$clip" $opens)") || exit 1
    direct+=("$(run kx_direct_open_bench.exe "$clip" $opens)") || exit 1
  done
  python3 - "${engine[*]}" "${direct[*]}" <<'PY'
import statistics, sys
engine = [float(x) for x in sys.argv[1].split()]
direct = [float(x) for x in sys.argv[2].split()]
e, d = statistics.median(engine), statistics.median(direct)
print(f"open.sample_clip.engine_ms {e:.2f}")
print(f"open.sample_clip.direct_ms {d:.2f}")
print(f"open.sample_clip.engine_rounds_ms {' '.join(f'{x:.2f}' for x in engine)}")
print(f"open.sample_clip.direct_rounds_ms {' '.join(f'{x:.2f}' for x in direct)}")
print(f"open.sample_clip.ratio {e / d:.3f} (target <= 1.05)")
PY
  ;;
capture)
  rounds=5 each=10
  lines=()
  for _ in $(seq $rounds); do
    lines+=("$(run kx_engine_capture_bench.exe "$clip" $each)") || exit 1
  done
  python3 - "${lines[@]}" <<'PY'
import statistics, sys
rows = [[float(x) for x in line.split()] for line in sys.argv[1:]]
open_ms, first, later, own, ratio, own_ratio = (statistics.median(col) for col in zip(*rows))
print(f"capture.sample_clip.open_ms {open_ms:.2f}")
print(f"capture.sample_clip.first_capture_ms {first:.2f}")
print(f"capture.sample_clip.paused_capture_ms {own:.2f} (the player's own renderer)")
print(f"capture.sample_clip.stopped_capture_ms {later:.2f} (a second graph)")
print(f"capture.sample_clip.paused_capture_over_open {own_ratio:.3f} (target <= 0.1)")
print(f"capture.sample_clip.stopped_capture_over_open {ratio:.3f} (target <= 1.2)")
PY
  ;;
transport)
  for c in bars15bfav.mpg bars18bf.mpg bars60.mpg barspcm.avi; do
    [ -f "$media/$c" ] || continue
    run kx_engine_transport_bench.exe "$(winepath -w "$media/$c")" 12 >"$tmp/t" || exit 1
    name=${c%.*}
    awk -v clip="$name" '{ printf "engine.%s_ms_median %s (%s)\nengine.%s_ms_worst %s (%s)\n", $1, $2, clip, $1, $3, clip }' "$tmp/t"
  done
  ;;
memory)
  # Wine's GStreamer threads take the Unix default stack (8 MB) out of a 32-bit address space;
  # eight graphs with sound exhaust it and the next RenderFile never returns. 1 MB stacks let
  # sixteen fit, for the engine and the bare graphs alike.
  ulimit -s 1024
  run kx_players_memory_bench.exe "$clip" 16 engine >"$tmp/engine" || exit 1
  run kx_players_memory_bench.exe "$clip" 16 direct >"$tmp/direct" || exit 1
  sed 's/^/players16./' "$tmp/engine" "$tmp/direct"
  python3 - "$tmp/engine" "$tmp/direct" <<'PY'
import sys
def load(path):
    return {l.split()[0].split('.', 1)[1]: float(l.split()[1]) for l in open(path)}
e, d = load(sys.argv[1]), load(sys.argv[2])
for key in e:
    print(f"players16.engine_over_directshow.{key} {e[key] - d[key]:.2f}")
print("players16.product_table_kb_per_player 256.0")
PY
  ;;
esac
