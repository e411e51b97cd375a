#!/usr/bin/env bash
# tools/fuzz.sh [SECONDS] [TARGET...] — builds the libFuzzer targets with
# clang (in build-fuzz/) and runs each for SECONDS (default 60) on a copy of
# its seed corpus (tests/fuzz/corpus/<target>/), VORBIX_FUZZ_JOBS (default 4)
# targets at a time. Exits non-zero on any finding; the input that caused it
# is left in build-fuzz/findings/<target>/.
#
# The targets that run the game draw in a window on an Xvfb display of
# their own (the first free number from VORBIX_FUZZ_DISPLAY, default 150);
# those that open sockets run in a network namespace of their own, so that
# nothing leaves the loopback and the game's fixed ports are free.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-60}"
shift || true
jobs="${VORBIX_FUZZ_JOBS:-4}"
# Absolute paths: the targets work in a scratch folder of their own.
build="$PWD/build-fuzz"
corpus="$PWD/tests/fuzz/corpus"
cxx=$(command -v clang++-14 || command -v clang++)
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER="$cxx" \
  -DVORBIX_FUZZ=ON -DVORBIX_TESTS=OFF >/dev/null
targets="$*"
[ -n "$targets" ] || targets=$(sed -n 's/^set(VORBIX_FUZZ_TARGETS \(.*\))$/\1/p' tests/fuzz/CMakeLists.txt)
rm -f "$build"/status_*
cmake --build "$build" -j"$jobs" --target $(for t in $targets; do echo "fuzz_$t"; done) >/dev/null

# The longest input of each target: a level file must be able to reach the
# element-count caps of a level, a font strip hold wide glyphs.
max_len_of() {
  case "$1" in
    level) echo 4194304 ;;
    font) echo 1048576 ;;
    *) echo 65536 ;;
  esac
}
# A unit slower than VORBIX_FUZZ_TIMEOUT seconds (default 30) counts as a
# hang: generous, as the largest image the loaders take (a few hundred bytes
# of JPEG can decode to 16 megapixels) goes through several pixel passes
# under the sanitizers on a loaded machine.
needs_namespace() {
  case "$1" in
    net_*|discovery) return 0 ;;
    *) return 1 ;;
  esac
}

display=""
for n in $(seq "${VORBIX_FUZZ_DISPLAY:-150}" "$((${VORBIX_FUZZ_DISPLAY:-150} + 49))"); do
  if [ ! -e "/tmp/.X${n}-lock" ] && [ ! -e "/tmp/.X11-unix/X${n}" ]; then display=":$n"; break; fi
done
[ -n "$display" ] || { echo "no free X display number"; exit 1; }
Xvfb "$display" -screen 0 1024x768x24 -noreset >/dev/null 2>&1 &
xvfb_pid=$!
disown "$xvfb_pid"
trap 'kill $xvfb_pid 2>/dev/null || true' EXIT
for _ in $(seq 1 50); do
  DISPLAY="$display" xdpyinfo >/dev/null 2>&1 && break
  sleep 0.1
done
export DISPLAY="$display"

# Leaks inside the X, GL and sound libraries are not ours; nothing else is
# suppressed.
export LSAN_OPTIONS="suppressions=$PWD/tests/e2e/lsan_libraries.supp:print_suppressions=0"
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1"
export ALSOFT_DRIVERS=null
# One rendering thread per target: the cores go to the targets.
export LP_NUM_THREADS="${LP_NUM_THREADS:-1}"
unshare_net=(unshare -n)
[ "$(id -u)" -eq 0 ] || unshare_net=(unshare -rn)

run_target() {
  local t="$1" work="$build/corpus/$1" findings="$build/findings/$1" log="$build/fuzz_$1.log"
  rm -rf "$work" "$findings"
  mkdir -p "$work" "$findings"
  cp "$corpus/$t"/* "$work"/ 2>/dev/null || true
  local cmd=("$build/tests/fuzz/fuzz_$t" -max_total_time="$seconds" -timeout="${VORBIX_FUZZ_TIMEOUT:-30}" -rss_limit_mb=2048
             -max_len="$(max_len_of "$t")" -print_final_stats=1 -artifact_prefix="$findings/" "$work" "$corpus/$t")
  if needs_namespace "$t"; then
    # Their reader threads hold allocations across the check libFuzzer makes
    # after each input, which it would take for leaks; the check at the end
    # of the run stays.
    cmd+=(-detect_leaks=0)
    cmd=("${unshare_net[@]}" sh -c 'ip link set lo up && exec "$@"' sh "${cmd[@]}")
  fi
  # The loaders' own messages go to the log with libFuzzer's report.
  if "${cmd[@]}" >"$log" 2>&1; then
    local execs cov
    execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
    cov=$(grep -ao 'cov: [0-9]*' "$log" | tail -1)
    echo "fuzz_$t: ok (${execs:-?} runs, ${cov:-cov: ?})"
  else
    echo "fuzz_$t: FINDING (see $log and $findings/)"
    grep -a -A30 -m1 -E '^==[0-9]+==|FUZZ FINDING|^ERROR: libFuzzer' "$log" | head -40 || tail -30 "$log"
    return 1
  fi
}

for t in $targets; do
  while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do
    wait -n || true
  done
  (if run_target "$t"; then s=0; else s=1; fi; echo $s >"$build/status_$t") &
done
wait
status=0
for t in $targets; do
  [ "$(cat "$build/status_$t" 2>/dev/null)" = 0 ] || status=1
done
exit $status
