#!/usr/bin/env bash
# Builds Vorbix with AddressSanitizer and UndefinedBehaviorSanitizer and runs
# the whole test suite headless: it starts its own Xvfb, and sound goes to
# openal-soft's null backend (tests that listen set up their own).
set -euo pipefail
cd "$(dirname "$0")"
tools/install_deps.sh
cmake -S . -B build-test -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVORBIX_SANITIZE=ON
cmake --build build-test -j"$(nproc)"

display=""
for n in $(seq 90 140); do
  if [ ! -e "/tmp/.X${n}-lock" ] && [ ! -e "/tmp/.X11-unix/X${n}" ]; then display=":$n"; break; fi
done
[ -n "$display" ] || { echo "no free X display number"; exit 1; }
Xvfb "$display" -screen 0 1280x1024x24 -noreset >/dev/null 2>&1 &
xvfb_pid=$!
trap 'kill $xvfb_pid 2>/dev/null || true' EXIT
for _ in $(seq 1 50); do
  DISPLAY="$display" xdpyinfo >/dev/null 2>&1 && break
  sleep 0.1
done

export DISPLAY="$display"
export ALSOFT_DRIVERS=null
export VORBIX_MESSAGE_BOX_TIMEOUT_MS=2000
cd build-test
ctest --output-on-failure -j"$(nproc)" "$@"
