#!/usr/bin/env bash
# Installs what is missing, builds Vorbix and starts it in its window.
# Extra arguments are passed to the game (for example: ./play.sh -size 640 480).
set -euo pipefail
cd "$(dirname "$0")"
tools/install_deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVORBIX_TESTS=OFF
cmake --build build -j"$(nproc)"
cd build/game
exec ./vorbix "$@"
