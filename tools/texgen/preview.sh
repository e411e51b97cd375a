#!/bin/sh
# Renders the textures with texgen into DIR and converts them to PNG there
# (ImageMagick's convert), to look at the art while working on it.
#   tools/texgen/preview.sh path/to/texgen DIR
set -e
[ $# -eq 2 ] || { echo "usage: $0 TEXGEN DIR" >&2; exit 2; }
mkdir -p "$2"
"$1" "$2"
for f in "$2"/*.tga; do
  convert "$f" "${f%.tga}.png"
done
# The font strip is wide and dark: a cropped, brightened copy is easier to read.
convert "$2/font.tga" -crop 1024x64+0+0 -level 0,50% "$2/font_head.png"
