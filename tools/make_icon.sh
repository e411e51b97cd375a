#!/usr/bin/env bash
# Draws the program icon (dist/vorbix.png, 64x64): the hero, a lit blue
# sphere on a transparent ground. ImageMagick, like the documentation
# pictures; the build only copies the result.
set -euo pipefail
cd "$(dirname "$0")/.."
convert -size 96x96 radial-gradient:'#e8f4ff-#0a2460' -gravity northwest -crop 64x64+12+10 +repage \
  \( -size 64x64 xc:black -fill white -draw "circle 32,32 32,3" \) \
  -alpha off -compose CopyOpacity -composite dist/vorbix.png
