#!/usr/bin/env bash
# Launch to first drawn frame of the real game beside Neverball 1.6's (the
# yardstick; Debian's package `neverball`, installed by -install-peer): the
# time from the process's start to the end of its first buffer swap, where
# swap_preload.c ends the process. Both start as a player starts them, at
# 1024x768, on the same cores with the same renderer (LP_NUM_THREADS = the
# number of cores), sound into a null output: Vorbix with -size 1024 768 from
# its game folder, Neverball with no argument (its configuration in a HOME of
# the benchmark's own). RUNS runs of each, alternated, the order swapped
# every run; prints every run, the medians and their ratio. Vorbix shows a
# black window as soon as it is open (its intro starts black) and draws its
# first loaded frame after the textures, sounds and level: the time to that
# second swap is printed too, with its ratio. The start time
# is the kernel's, in clock ticks (10 ms on most systems), so single runs
# are coarse; the median of several is the figure. On a build without
# sanitizers, under a display:
#   DISPLAY=:N tests/bench/first_frame.sh [-runs N] [-cores LIST] [-install-peer] BUILD_DIR
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=neverball_peer.sh
. "$here/neverball_peer.sh"

runs=7
cores=0-2
install=0
while [ $# -gt 1 ]; do
  case "$1" in
    -runs) runs=$2; shift 2 ;;
    -cores) cores=$2; shift 2 ;;
    -install-peer) install=1; shift ;;
    *) break ;;
  esac
done
build=$(cd "${1:?usage: first_frame.sh [-runs N] [-cores LIST] [-install-peer] BUILD_DIR}" && pwd)
[ -x "$build/game/vorbix" ] || { echo "first_frame: $build/game/vorbix is not built" >&2; exit 1; }
neverball=$(neverball_find "$install")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cc -O2 -shared -fPIC -o "$work/swap.so" "$here/swap_preload.c" -ldl
export ALSOFT_DRIVERS=null SDL_AUDIODRIVER=dummy vblank_mode=0
export LP_NUM_THREADS=$(taskset -c "$cores" nproc)

# Prints the times of a run's first two swaps.
first_frame() {
  rm -f "$work/t"
  export FIRST_FRAME_SWAPS=2
  if [ "$1" = vorbix ]; then
    (cd "$build/game" && FIRST_FRAME_OUT="$work/t" LD_PRELOAD="$work/swap.so" \
        taskset -c "$cores" ./vorbix -size 1024 768 >/dev/null 2>&1) || true
  else
    rm -rf "$work/home"
    neverball_home "$work/home" 1024 768
    (cd "$NEVERBALL_DATA" && HOME="$work/home" FIRST_FRAME_OUT="$work/t" LD_PRELOAD="$work/swap.so" \
        taskset -c "$cores" "$neverball" >/dev/null 2>&1) || true
  fi
  echo $(cat "$work/t" 2>/dev/null)
}

median() { tr ' ' '\n' | grep . | sort -g | awk '{v[NR]=$1} END {print (NR % 2) ? v[(NR+1)/2] : (v[NR/2]+v[NR/2+1])/2}'; }
echo "cores $cores, load average $(cut -d' ' -f1-3 /proc/loadavg)"
declare -A first second
for r in $(seq 1 "$runs"); do
  order="vorbix neverball"
  [ $((r % 2)) -eq 0 ] && order="neverball vorbix"
  for who in $order; do
    read -r a b < <(first_frame "$who")
    echo "run $r $who: first swap ${a:-none} s, second ${b:-none} s"
    first[$who]="${first[$who]:-} ${a:-}"
    second[$who]="${second[$who]:-} ${b:-}"
  done
done
ratio() { awk -v v="$1" -v n="$2" 'BEGIN {printf "%.2f", v / n}'; }
v=$(echo ${first[vorbix]} | median)
v2=$(echo ${second[vorbix]} | median)
n=$(echo ${first[neverball]} | median)
echo "median launch to first frame: vorbix $v s, neverball $n s, ratio vorbix / neverball $(ratio "$v" "$n")"
echo "median launch to vorbix's second swap (its first loaded frame): $v2 s, ratio to neverball's first $(ratio "$v2" "$n")"
echo "load average $(cut -d' ' -f1-3 /proc/loadavg)"
