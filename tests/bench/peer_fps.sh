#!/usr/bin/env bash
# Frame rates of the real game in play on every shipped level beside those of
# Neverball 1.6 in play (a different game, the yardstick; Debian's package
# `neverball`, installed by -install-peer, never needed by a test), the runs
# of a pair one after the other on the same cores, at 1024x768 and 640x480.
# Both draw through the same display and renderer (llvmpipe under the
# DISPLAY given, LP_NUM_THREADS = the number of cores), vsync off, sound into
# a null output (openal-soft's null backend, SDL 2's dummy driver).
#
# Both are timed the same way: swap_preload.c records the end of every
# buffer swap, and a run's figure is the median frame time over a window in
# play of S seconds. Vorbix's own figures (VORBIX_FRAME_STATS, the frames in
# play from its first one) are printed beside it.
#
# Vorbix's steering is fixed: for each level the level bot plays seeds 1, 2,
# ... until an attempt keeps the hero alive long enough, and the game plays
# that attempt's replay back (-play, in play from its first frame); the
# window starts 1 s after its first swap. Neverball plays the first level of
# its main set (-l map-easy/easy.sol): its level screen is clicked away,
# the window starts 3 s later (after "Ready?", "Set?", "GO!"), and the floor
# is tilted forward and back by held arrow keys, 1.5 s each, so the ball
# rolls to and fro through the window. A run with a frame longer than 1 s in
# its window is said and run again, twice at most.
#
# Run it on a build without sanitizers, under a display (Xvfb is enough):
#   DISPLAY=:N tests/bench/peer_fps.sh [-pairs N] [-seconds S] [-cores LIST]
#       [-levels "level0 level3"] [-paths "onepass ati"] [-peer-aniso N] [-install-peer] BUILD_DIR
# -paths forces Vorbix's shader paths (VORBIX_SHADER_PATH), one run of each
# in every pair; without it the game picks its own. -peer-aniso sets
# Neverball's anisotropic filter (0 unless given, see neverball_peer.sh).
# Prints every raw figure, and per level and size the medians over the pairs
# of each game's fps and of the pairs' ratios, Vorbix / Neverball, both by
# the swap counter.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=neverball_peer.sh
. "$here/neverball_peer.sh"

pairs=3
seconds=10
cores=0-2
only_levels=""
paths=auto
install=0
aniso=0
while [ $# -gt 1 ]; do
  case "$1" in
    -pairs) pairs=$2; shift 2 ;;
    -seconds) seconds=$2; shift 2 ;;
    -cores) cores=$2; shift 2 ;;
    -levels) only_levels=$2; shift 2 ;;
    -paths) paths=$2; shift 2 ;;
    -install-peer) install=1; shift ;;
    -peer-aniso) aniso=$2; shift 2 ;;
    *) break ;;
  esac
done
build=$(cd "${1:?usage: peer_fps.sh [-pairs N] [-seconds S] [-cores LIST] [-levels LIST] [-paths LIST] [-peer-aniso N] [-install-peer] BUILD_DIR}" && pwd)
game="$build/game/vorbix"
bot="$build/tools/levelbot/levelbot"
for f in "$game" "$bot"; do
  [ -x "$f" ] || { echo "peer_fps: $f is not built" >&2; exit 1; }
done
[ -n "${DISPLAY:-}" ] || { echo "peer_fps: no DISPLAY" >&2; exit 1; }
command -v xdotool >/dev/null || { echo "peer_fps: xdotool is needed to play Neverball" >&2; exit 1; }
neverball=$(neverball_find "$install")
threads=$(taskset -c "$cores" nproc)
export ALSOFT_DRIVERS=null SDL_AUDIODRIVER=dummy ASAN_OPTIONS=detect_leaks=0
export LP_NUM_THREADS=$threads vblank_mode=0

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cc -O2 -shared -fPIC -o "$work/swap.so" "$here/swap_preload.c" -ldl
for d in texs sounds levels; do ln -s "$build/game/$d" "$work/$d"; done
levels=${only_levels:-$(cd "$build/game/levels" && ls | sort -V)}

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
    if [[ "$line" == *": died after "* ]] && [ "$ms" -ge $((seconds * 1000 + 4000)) ] && [ -f "$work/replay.vorbix" ]; then
      mv "$work/replay.vorbix" "$work/replay_$level.vorbix"
      echo "$level: seed $seed, in play for $ms ms" >&2
      return 0
    fi
  done
  echo "peer_fps: no attempt on $level stays in play for $seconds s" >&2
  return 1
}

later() { awk -v t="$1" -v d="$2" 'BEGIN {printf "%.6f", t + d}'; }
before() { awk -v a="$1" -v b="$2" 'BEGIN {exit !(a < b)}'; }

# Waits until FILE holds a line, 30 s at most.
wait_for_swap() {
  local i
  for i in $(seq 1 300); do
    [ -s "$1" ] && return 0
    sleep 0.1
  done
  return 1
}

# One Vorbix run: prints the swap counter's median, count and largest frame
# in microseconds, then its own median and count.
run_vorbix() {
  local path=$1 level=$2 w=$3 h=$4 stats="$work/stats.json" swaps="$work/swaps_vorbix"
  rm -f "$stats" "$swaps"
  local shader=()
  [ "$path" = auto ] || shader=(VORBIX_SHADER_PATH="$path")
  # exec: the signal reaches the game itself, which writes its figures.
  (cd "$work" && exec env "${shader[@]}" VORBIX_FRAME_STATS="$stats" SWAP_TIMES_OUT="$swaps" \
      LD_PRELOAD="$work/swap.so" taskset -c "$cores" "$game" -size "$w" "$h" \
      -play "replay_$level.vorbix" >/dev/null 2>&1) &
  local pid=$!
  wait_for_swap "$swaps" || true
  sleep 1
  local start=$EPOCHREALTIME
  sleep "$seconds"
  local stop=$EPOCHREALTIME
  kill -TERM "$pid" 2>/dev/null || true
  wait "$pid" || true
  local own
  own=$(python3 -c 'import json,sys; s=json.load(open(sys.argv[1])); f=s["frame"]; print(f["median_us"], f["count"])' "$stats" 2>/dev/null || echo "0 0")
  echo "$(python3 "$here/swap_window.py" "$swaps" "$start" "$stop") $own"
}

# One Neverball run: prints the swap counter's median, count and largest
# frame in microseconds.
run_neverball() {
  local w=$1 h=$2 swaps="$work/swaps_neverball" home="$work/neverball_home"
  rm -rf "$swaps" "$home"
  neverball_home "$home" "$w" "$h" "$aniso"
  (cd "$NEVERBALL_DATA" && exec env HOME="$home" SWAP_TIMES_OUT="$swaps" LD_PRELOAD="$work/swap.so" \
      taskset -c "$cores" "$neverball" -l "$NEVERBALL_LEVEL" >/dev/null 2>&1) &
  local pid=$!
  local win
  win=$(timeout 30 xdotool search --sync --pid "$pid" 2>/dev/null | head -1 || true)
  if [ -n "$win" ]; then
    sleep 1.5
    xdotool mousemove --window "$win" $((w / 2)) $((h / 2)) click 1
    sleep 3
  fi
  local start=$EPOCHREALTIME key=Up
  local stop
  stop=$(later "$start" "$seconds")
  while [ -n "$win" ] && before "$EPOCHREALTIME" "$stop"; do
    xdotool keydown "$key"
    sleep "$(awk -v s="$stop" -v n="$EPOCHREALTIME" 'BEGIN {d = s - n; print (d < 1.5) ? (d > 0 ? d : 0) : 1.5}')"
    xdotool keyup "$key"
    if [ "$key" = Up ]; then key=Down; else key=Up; fi
  done
  [ -n "$win" ] || sleep "$seconds"
  stop=$EPOCHREALTIME
  kill -TERM "$pid" 2>/dev/null || true
  wait "$pid" || true
  python3 "$here/swap_window.py" "$swaps" "$start" "$stop"
}

# Runs "$@" until its window holds no frame over 1 s (three tries).
steady() {
  local try out
  for try in 1 2 3; do
    out=$("$@")
    read -r median count largest _ <<<"$out"
    if [ "$count" -gt 0 ] && [ "$largest" -le 1000000 ]; then
      echo "$out"
      return
    fi
    echo "  ($* : $count frames, largest $largest us; run again)" >&2
  done
  echo "$out"
}

fps() { awk -v t="$1" 'BEGIN {print (t > 0) ? 1e6 / t : 0}'; }
median() { tr ' ' '\n' | grep . | sort -g | awk '{v[NR]=$1} END {print (NR % 2) ? v[(NR+1)/2] : (v[NR/2]+v[NR/2+1])/2}'; }

echo "cores $cores ($threads llvmpipe threads), $pairs pairs, $seconds s a run, load average $(cut -d' ' -f1-3 /proc/loadavg)"
echo "Neverball $("$neverball" --version 2>&1), $NEVERBALL_LEVEL, anisotropic filter $aniso; Vorbix shader paths: $paths"
table=""
for level in $levels; do
  find_replay "$level" || continue
  for size in 1024x768 640x480; do
    w=${size%x*}
    h=${size#*x}
    declare -A swap_fps=() own_fps=() ratios=()
    nb_fps=""
    for p in $(seq 1 "$pairs"); do
      # The order alternates from pair to pair, so that a drift of the
      # machine's load weighs on both games alike.
      order="vorbix neverball"
      [ $((p % 2)) -eq 0 ] && order="neverball vorbix"
      line="$level $size pair $p:"
      declare -A vorbix_us=()
      for who in $order; do
        if [ "$who" = neverball ]; then
          read -r nb nbn nbmax < <(steady run_neverball "$w" "$h")
          line="$line neverball $nb us ($nbn frames, largest $nbmax us);"
        else
          for path in $paths; do
            read -r sw swn swmax own ownn < <(steady run_vorbix "$path" "$level" "$w" "$h")
            vorbix_us[$path]=$sw
            line="$line vorbix $path $sw us ($swn frames, largest $swmax us), own figures $own us ($ownn frames);"
            swap_fps[$path]="${swap_fps[$path]:-} $(fps "$sw")"
            own_fps[$path]="${own_fps[$path]:-} $(fps "$own")"
          done
        fi
      done
      echo "$line"
      nb_fps="$nb_fps $(fps "$nb")"
      for path in $paths; do
        ratios[$path]="${ratios[$path]:-} $(awk -v v="${vorbix_us[$path]}" -v n="$nb" 'BEGIN {print (v > 0) ? n / v : 0}')"
      done
    done
    fn=$(echo $nb_fps | median)
    for path in $paths; do
      table="$table$(printf '%-8s %-9s %-8s %8.1f %8.1f %9.1f %6.2f' "$level" "$size" "$path" \
          "$(echo ${swap_fps[$path]} | median)" "$(echo ${own_fps[$path]} | median)" "$fn" \
          "$(echo ${ratios[$path]} | median)")"$'\n'
    done
    unset swap_fps own_fps ratios vorbix_us
  done
done
echo
echo "load average $(cut -d' ' -f1-3 /proc/loadavg); medians of the pairs, fps; ratio: Vorbix / Neverball, both by the swap counter"
printf '%-8s %-9s %-8s %8s %8s %9s %6s\n' level size path vorbix "(own)" neverball ratio
printf '%s' "$table"
