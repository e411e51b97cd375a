#!/bin/sh
# Renders the documentation screenshots docs/arena_*.png at 1024x768 on the
# ATI bump path. Needs a display (DISPLAY, e.g. Xvfb) and ImageMagick.
#   tools/screenshots/make_screenshots.sh BUILD_DIR
set -e
build=${1:?usage: make_screenshots.sh BUILD_DIR}
root=$(cd "$(dirname "$0")/../.." && pwd)
out=$(mktemp -d)
cmake --build "$build" --target screenshots game_textures game_sounds -j8 >/dev/null
(cd "$build/game" && ALSOFT_DRIVERS=null ASAN_OPTIONS=detect_leaks=0 "$build/tools/screenshots/screenshots" \
    -size 1024 768 "$out" empty showcase)
for f in "$out"/arena_*.tga; do
    convert "$f" "$root/docs/$(basename "$f" .tga).png"
done
rm -rf "$out"
ls -l "$root"/docs/arena_*.png
