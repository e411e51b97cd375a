#!/usr/bin/env bash
# Launch to first drawn frame of the real game: the time from the process's
# start to the end of its first buffer swap (a preloaded shim ends the game
# there), RUNS runs on the one-pass and on the ATI shader path alternated;
# prints every run and the medians. The start time is the kernel's, in clock
# ticks (10 ms on most systems), so single runs are coarse; the median of
# several is the figure. On a build without sanitizers, under a display:
#   DISPLAY=:N tests/bench/first_frame.sh [-runs N] BUILD_DIR
set -euo pipefail
runs=7
if [ "${1:-}" = "-runs" ]; then runs=$2; shift 2; fi
build=$(cd "${1:?usage: first_frame.sh [-runs N] BUILD_DIR}" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cc -O2 -shared -fPIC -o "$work/first_frame.so" "$here/first_frame_preload.c" -ldl
export ALSOFT_DRIVERS=null
median() { tr ' ' '\n' | grep . | sort -g | awk '{v[NR]=$1} END {print (NR % 2) ? v[(NR+1)/2] : (v[NR/2]+v[NR/2+1])/2}'; }
declare -A all
for r in $(seq 1 "$runs"); do
  for path in onepass ati; do
    rm -f "$work/t"
    (cd "$build/game" && VORBIX_SHADER_PATH=$path FIRST_FRAME_OUT="$work/t" LD_PRELOAD="$work/first_frame.so" \
        ./vorbix -size 1024 768 >/dev/null 2>&1) || true
    t=$(cat "$work/t" 2>/dev/null || echo "")
    echo "run $r $path: ${t:-no frame} s"
    all[$path]="${all[$path]:-} $t"
  done
done
for path in onepass ati; do
  echo "median launch to first frame, $path path: $(echo ${all[$path]} | median) s"
done
