#!/bin/sh
# Renders the editor screenshots docs/editor_*.png with the game's own
# screenshot key: the real game on a display of its own (Xvfb), a shipped
# level opened in the editor, driven with xdotool. Needs Xvfb, xdotool and
# ImageMagick.
#   tools/screenshots/editor_screenshots.sh BUILD_DIR [LEVEL]
set -e
build=$(cd "${1:?usage: editor_screenshots.sh BUILD_DIR [LEVEL]}" && pwd)
level=${2:-level4}
root=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
display=:$(( $$ % 200 + 300 ))
Xvfb "$display" -screen 0 1280x1024x24 -noreset -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
trap 'kill $game $xvfb 2>/dev/null; rm -rf "$work"' EXIT
export DISPLAY=$display ALSOFT_DRIVERS=null ASAN_OPTIONS=detect_leaks=0
sleep 1
ln -s "$build/game/texs" "$build/game/sounds" "$work"/
cp -r "$build/game/levels" "$work/levels"
(cd "$work" && exec "$build/game/vorbix" -level "$level" >/dev/null 2>&1) &
game=$!
until window=$(xdotool search --name '^Vorbix$' 2>/dev/null | head -1) && [ -n "$window" ]; do sleep 0.2; done
sleep 2
key() { xdotool windowfocus --sync "$window"; xdotool key --delay 150 "$@"; sleep 1; }
shot() { key F12; sleep 1; }
# A window 768 high: the map is 768 x 768, 153.6 pixels a unit of the arena.
xdotool mousemove --window "$window" 460 300
key Tab
shot                                  # blocks
key shift                             # entities: the repulsors' discs
shot
key shift shift shift h               # holes, with the help panel
shot
kill $game
for n in 0 1 2; do
    name=$(echo "blocks entities holes_help" | cut -d' ' -f$((n + 1)))
    convert "$work/scrshot00$n.tga" -auto-orient -resize 75% "$root/docs/editor_$name.png"
done
ls -l "$root"/docs/editor_*.png
