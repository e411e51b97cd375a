#!/usr/bin/env bash
# Builds the Debian package from a Release build of its own (no sanitizers,
# no tests: what a distribution ships) and runs the package test as root.
# Its last line is "N passed, N failed".
set -euo pipefail
cd "$(dirname "$0")/../.."
mkdir -p build-pkg
log=build-pkg/package-build.log
if ! { cmake -S . -B build-pkg -DCMAKE_BUILD_TYPE=Release -DVORBIX_TESTS=OFF &&
       cmake --build build-pkg -j"$(nproc)" &&
       rm -f build-pkg/vorbix_*.deb &&
       (cd build-pkg && cpack -G DEB); } >"$log" 2>&1; then
  tail -40 "$log"
  echo "the package could not be built (whole log: $log)"
  echo "0 passed, 1 failed"
  exit 1
fi
export ALSOFT_DRIVERS=null
exec python3 tests/package/test_package.py
