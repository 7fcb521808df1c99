#!/usr/bin/env bash
# Redraws the application icon in assets/desktop/: icon.png (1024x1024 RGBA), icon.icns (16 to
# 1024) and icon.ico (16 to 256). The outputs are committed; run this after changing the artwork,
# then scripts/make-launcher-images.sh, whose mark is cut from the same icon.
# Needs: ImageMagick (convert), icnsutils (png2icns).
set -euo pipefail

out="$(cd "$(dirname "$0")/.." && pwd)/assets/desktop"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# Drawn at 2048 and halved, for smooth edges at every size.
size=2048
radius=460

# The deep-blue square, lighter at the top; its corners are cut away by the mask below.
convert -size "${size}x${size}" gradient:'#2f74f2-#0a3594' \
  "$work/background.png"
convert -size "${size}x${size}" xc:black -fill white \
  -draw "roundrectangle 0,0 $((size - 1)),$((size - 1)) $radius,$radius" \
  "$work/shape.png"

# The video-meeting symbol: a camera body with its lens cone on the right.
convert -size "${size}x${size}" xc:none -fill white \
  -draw "roundrectangle 430,690 1310,1358 150,150" \
  -draw "polygon 1370,930 1630,744 1630,1304 1370,1118" \
  -draw "roundrectangle 1352,900 1420,1148 20,20" \
  "$work/symbol.png"
# A soft shadow under the symbol lifts it from the background.
convert "$work/symbol.png" -background '#001a55' -shadow 45x28+0+22 \
  "$work/shadow.png"

convert "$work/background.png" \
  \( "$work/shadow.png" -repage +0+0 \) -geometry -56-34 -composite \
  "$work/symbol.png" -composite \
  "$work/shape.png" -alpha off -compose CopyOpacity -composite \
  -resize 1024x1024 -strip -define png:exclude-chunks=date,time \
  PNG32:"$out/icon.png"

sizes=(16 32 48 64 128 256 512 1024)
for s in "${sizes[@]}"; do
  convert "$out/icon.png" -resize "${s}x${s}" -strip PNG32:"$work/icon_${s}.png"
done
# png2icns takes the sizes that the icns format has slots for (64 has none).
png2icns "$out/icon.icns" "$work"/icon_{16,32,48,128,256,512,1024}.png >/dev/null
convert "$work"/icon_{16,32,48,64,128,256}.png "$out/icon.ico"
