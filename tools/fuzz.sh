#!/usr/bin/env bash
# tools/fuzz.sh [SECONDS] — builds the libFuzzer targets with clang (in
# build-fuzz/) and runs each for SECONDS (default 60) on a copy of its seed
# corpus (tests/fuzz/corpus/<target>/). Exits non-zero on any finding; the
# input that caused it is left in build-fuzz/findings/<target>/.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-60}"
jobs="${VORBIX_FUZZ_JOBS:-4}"
# Absolute paths: the targets work in a scratch folder of their own.
build="$PWD/build-fuzz"
corpus="$PWD/tests/fuzz/corpus"
cxx=$(command -v clang++-14 || command -v clang++)
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER="$cxx" \
  -DVORBIX_FUZZ=ON -DVORBIX_TESTS=OFF >/dev/null
targets=$(sed -n 's/^set(VORBIX_FUZZ_TARGETS \(.*\))$/\1/p' tests/fuzz/CMakeLists.txt)
cmake --build "$build" -j"$jobs" --target $(for t in $targets; do echo "fuzz_$t"; done) >/dev/null

# Leaks inside the X, GL and sound libraries are not ours; nothing else is
# suppressed.
export LSAN_OPTIONS="suppressions=$PWD/tests/e2e/lsan_libraries.supp:print_suppressions=0"
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1"
export ALSOFT_DRIVERS=null
status=0
for t in $targets; do
  work="$build/corpus/$t"
  findings="$build/findings/$t"
  rm -rf "$work" "$findings"
  mkdir -p "$work" "$findings"
  cp "$corpus/$t"/* "$work"/ 2>/dev/null || true
  log="$build/fuzz_$t.log"
  # The loaders' own messages go to the log with libFuzzer's report.
  if "$build/tests/fuzz/fuzz_$t" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=65536 \
       -print_final_stats=1 -artifact_prefix="$findings/" "$work" "$corpus/$t" >"$log" 2>&1; then
    execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
    cov=$(grep -o 'cov: [0-9]*' "$log" | tail -1)
    echo "fuzz_$t: ok (${execs:-?} runs, ${cov:-cov: ?})"
  else
    echo "fuzz_$t: FINDING (see $log and $findings/)"
    tail -30 "$log"
    status=1
  fi
done
exit $status
