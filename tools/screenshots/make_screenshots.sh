#!/bin/sh
# Renders the documentation screenshots docs/arena_*.png at 1024x768 on the
# ATI bump path. Needs a display (DISPLAY, e.g. Xvfb) and ImageMagick.
#   tools/screenshots/make_screenshots.sh BUILD_DIR
set -e
build=$(cd "${1:?usage: make_screenshots.sh BUILD_DIR}" && pwd)
root=$(cd "$(dirname "$0")/../.." && pwd)
out=$(mktemp -d)
cmake --build "$build" --target screenshots game_textures game_sounds -j8 >/dev/null
shots="$build/tools/screenshots/screenshots"
# The built-in level has no balls: in play it would show its end message.
(cd "$build/game" && export ALSOFT_DRIVERS=null ASAN_OPTIONS=detect_leaks=0 &&
    "$shots" -arena -size 1024 768 "$out" empty &&
    "$shots" -size 1024 768 -camera 0.45 0.9 4.2 "$out" showcase)
for f in "$out"/arena_*.tga; do
    # The TGA rows run bottom-up; -auto-orient turns them the right way round.
    convert "$f" -auto-orient "$root/docs/$(basename "$f" .tga).png"
done
rm -rf "$out"
ls -l "$root"/docs/arena_*.png
