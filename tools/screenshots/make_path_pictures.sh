#!/bin/sh
# Renders the picture comparison of the shader paths into docs/look/: every
# shipped level at GO with its three lights and its first monster close to
# the hero, once on the multi-pass ATI path and once on the one-pass path
# (docs/look/path_ati_LEVEL.png, docs/look/path_onepass_LEVEL.png), 512x384.
# Needs a display (DISPLAY, e.g. Xvfb) and python3.
#   tools/screenshots/make_path_pictures.sh BUILD_DIR
set -e
build=$(cd "${1:?usage: make_path_pictures.sh BUILD_DIR}" && pwd)
root=$(cd "$(dirname "$0")/../.." && pwd)
out=$(mktemp -d)
cmake --build "$build" --target screenshots game_textures game_sounds -j4 >/dev/null
shots="$build/tools/screenshots/screenshots"
levels=$(cd "$build/game/levels" && ls)
for path in ati onepass; do
    mkdir -p "$out/$path"
    # shellcheck disable=SC2086
    (cd "$build/game" && export ALSOFT_DRIVERS=null ASAN_OPTIONS=detect_leaks=0 &&
        "$shots" -path $path -lights 3 -monster -size 512 384 "$out/$path" $levels >/dev/null)
    for level in $levels; do
        python3 "$root/tools/screenshots/tga_to_png.py" "$out/$path/arena_${level}_l3.tga" \
            "$root/docs/look/path_${path}_${level}.png"
    done
done
rm -rf "$out"
ls -l "$root"/docs/look/path_*.png
