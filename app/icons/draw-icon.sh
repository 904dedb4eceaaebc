#!/usr/bin/env bash
# Draws the program's icon, velantrix.png beside this script: 32x32, at most 16 colours, with a
# transparent background. Needs ImageMagick; run it again after changing the picture.
set -euo pipefail
out="$(dirname "${BASH_SOURCE[0]}")/velantrix.png"

# A sky-blue tile (the window's band colour) holding a gold key over two lines of text.
convert -size 128x128 xc:none \
    -fill '#A6CAF0' -stroke '#1F3F7A' -strokewidth 6 -draw 'roundrectangle 6,6 121,121 18,18' \
    -stroke none -fill '#1F3F7A' \
    -draw 'rectangle 24,28 104,36' -draw 'rectangle 24,44 84,52' \
    -fill '#D9A400' -stroke '#6B4E00' -strokewidth 4 \
    -draw 'circle 42,84 42,62' \
    -draw 'rectangle 60,78 108,90' \
    -draw 'rectangle 88,90 96,104' -draw 'rectangle 100,90 108,100' \
    -fill '#A6CAF0' -draw 'circle 42,84 42,76' \
    -resize 32x32 \
    -channel A -threshold 50% +channel \
    +dither -colors 15 \
    -define png:color-type=3 -strip PNG8:"$out"
identify -format '%wx%h, %k colours, alpha %A\n' "$out"
