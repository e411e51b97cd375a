#!/usr/bin/env bash
# Frame rates of the real game in play on every shipped level, measured by the
# game itself (VORBIX_FRAME_STATS, see app/frame_stats.h), on the one-pass
# shader path and on the multi-pass ATI path, the two runs of a pair one after
# the other on the same cores, at 1024x768 and 640x480. (The peer of the
# pair is the game's own multi-pass path: Neverball 1.6 reports its frame
# rate only on its screen, F9, so its runs are not part of this script yet.)
#
# The steering is fixed: for each level the level bot plays seeds 1, 2, ...
# until an attempt keeps the hero alive for longer than the run, and the game
# plays that attempt's replay back (-play) for the run's length, then ends by
# SIGTERM; only frames in play count. Run it on a build without sanitizers,
# under a display (Xvfb is enough):
#   DISPLAY=:N tests/bench/peer_fps.sh [-pairs N] [-seconds S] [-cores LIST] BUILD_DIR
# Prints every raw figure (median frame time of each run) and per level and
# size the median fps of each path over the pairs and their ratio.
set -euo pipefail

pairs=3
seconds=10
cores=0-2
while [ $# -gt 1 ]; do
  case "$1" in
    -pairs) pairs=$2; shift 2 ;;
    -seconds) seconds=$2; shift 2 ;;
    -cores) cores=$2; shift 2 ;;
    *) break ;;
  esac
done
build=$(cd "${1:?usage: peer_fps.sh [-pairs N] [-seconds S] [-cores LIST] BUILD_DIR}" && pwd)
game="$build/game/vorbix"
bot="$build/tools/levelbot/levelbot"
for f in "$game" "$bot"; do
  [ -x "$f" ] || { echo "peer_fps: $f is not built" >&2; exit 1; }
done
[ -n "${DISPLAY:-}" ] || { echo "peer_fps: no DISPLAY" >&2; exit 1; }
export ALSOFT_DRIVERS=null ASAN_OPTIONS=detect_leaks=0

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for d in texs sounds levels; do ln -s "$build/game/$d" "$work/$d"; done
levels=$(cd "$build/game/levels" && ls)

# A replay in which the hero stays in play for at least the run's length.
find_replay() {
  local level=$1 seed
  for seed in $(seq 1 20); do
    rm -f "$work/replay.vorbix"
    local line
    line=$(cd "$work" && "$bot" -attempts 1 -seed "$seed" "$level" 2>&1 | grep "^attempt" || true)
    local ms=${line##* after }
    ms=${ms%% ms}
    # The bot leaves the replay of an attempt that ended in the hero's death
    # (a won one waits on the statistics screen unsaved): in play until then.
    if [[ "$line" == *": died after "* ]] && [ "$ms" -ge $((seconds * 1000 + 3000)) ] && [ -f "$work/replay.vorbix" ]; then
      mv "$work/replay.vorbix" "$work/replay_$level.vorbix"
      echo "$level: seed $seed, in play for $ms ms" >&2
      return 0
    fi
  done
  echo "peer_fps: no attempt on $level stays in play for $seconds s" >&2
  return 1
}

# One run: prints the median frame time in microseconds and the frame count.
run_game() {
  local path=$1 level=$2 w=$3 h=$4 stats="$work/stats.json"
  rm -f "$stats"
  # exec: the signal reaches the game itself, which writes its figures.
  (cd "$work" && exec env VORBIX_SHADER_PATH="$path" VORBIX_FRAME_STATS="$stats" \
      taskset -c "$cores" "$game" -size "$w" "$h" -play "replay_$level.vorbix" >/dev/null 2>&1) &
  local pid=$!
  sleep "$seconds"
  kill -TERM "$pid" 2>/dev/null || true
  wait "$pid" || true
  python3 -c 'import json,sys; s=json.load(open(sys.argv[1])); f=s["frame"]; print(f["median_us"], f["count"], s["renderer"].replace(" ", "_"))' "$stats"
}

median() { tr ' ' '\n' | sort -g | awk '{v[NR]=$1} END {print (NR % 2) ? v[(NR+1)/2] : (v[NR/2]+v[NR/2+1])/2}'; }

echo "cores $cores, $pairs pairs, $seconds s a run, load average $(cut -d' ' -f1-3 /proc/loadavg)"
table=""
for level in $levels; do
  find_replay "$level" || continue
  for size in 1024x768 640x480; do
    w=${size%x*}
    h=${size#*x}
    one=""
    multi=""
    for p in $(seq 1 "$pairs"); do
      read -r a na renderer < <(run_game onepass "$level" "$w" "$h")
      read -r b nb renderer < <(run_game ati "$level" "$w" "$h")
      echo "$level $size pair $p: onepass median frame $a us ($na frames), ati $b us ($nb frames)"
      one="$one $(awk -v t="$a" 'BEGIN {print 1e6 / t}')"
      multi="$multi $(awk -v t="$b" 'BEGIN {print 1e6 / t}')"
    done
    fo=$(echo $one | median)
    fm=$(echo $multi | median)
    table="$table$(printf '%-8s %-9s %8.1f %8.1f %6.2f' "$level" "$size" "$fo" "$fm" "$(awk -v a="$fo" -v b="$fm" 'BEGIN {print a / b}')")"$'\n'
  done
done
echo
echo "renderer: ${renderer//_/ }"
printf '%-8s %-9s %8s %8s %6s\n' level size onepass ati ratio
printf '%s' "$table"
