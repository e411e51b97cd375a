#!/usr/bin/env bash
# Builds the Debian package from a Release build of its own (no sanitizers,
# no tests: what a distribution ships) and runs the package test as root.
# Its last line is "N passed, N failed".
set -euo pipefail
cd "$(dirname "$0")/../.."
cmake -S . -B build-pkg -DCMAKE_BUILD_TYPE=Release -DVORBIX_TESTS=OFF >/dev/null
cmake --build build-pkg -j"$(nproc)" >/dev/null
rm -f build-pkg/vorbix_*.deb
(cd build-pkg && cpack -G DEB >/dev/null)
export ALSOFT_DRIVERS=null
exec python3 tests/package/test_package.py
