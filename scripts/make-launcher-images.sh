#!/usr/bin/env bash
# Redraws the launcher page's images in desktop-ui/: mark.png (the application icon at 96x96) and
# facade.webp (the photo behind the left panel, 1122x1402, one lossy VP8 frame). The outputs are
# committed; run this after scripts/make-icons.sh or after changing the drawing below.
# Needs: ImageMagick (convert), webp (cwebp).
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
out="$root/desktop-ui"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# The mark: the application icon, non-interlaced 8-bit RGBA with a 72 dpi (2835 px/m) size chunk.
# Only IHDR, pHYs, IDAT and IEND are written (-strip would drop pHYs as well).
convert "$root/assets/desktop/icon.png" -resize 96x96 -interlace none \
  -units PixelsPerCentimeter -density 28.35 \
  -define png:exclude-chunks=gAMA,cHRM,bKGD,sRGB,iCCP,tIME,tEXt,zTXt,iTXt,date,time \
  PNG32:"$out/mark.png"

# The photo: a tower of light stone and dark blue glass seen from below against a blue sky.
width=1122
height=1402
seed=2718

# Sky, deep blue at the top and paler towards the horizon, with a few thin clouds.
convert -size "${width}x${height}" gradient:'#2f6fc4-#a9cdf0' \
  \( -size "$((width / 4))x$((height / 4))" -seed "$seed" plasma:grey50-grey50 -colorspace gray \
     -blur 0x6 -resize "${width}x${height}!" -level 55%,80% \) \
  -compose Screen -composite "$work/sky.png"

# The facade drawn flat: stone piers and spandrels around a grid of glass panes.
facade_width=1400
facade_height=1800
columns=6
rows=9
pier=44
spandrel=58
bay_width=$(((facade_width - pier) / columns))
bay_height=$(((facade_height - spandrel) / rows))
panes=()
mullions=()
for ((c = 0; c < columns; c++)); do
  x0=$((pier + c * bay_width))
  x1=$((x0 + bay_width - pier))
  xm=$(((x0 + x1) / 2))
  for ((r = 0; r < rows; r++)); do
    y0=$((spandrel + r * bay_height))
    y1=$((y0 + bay_height - spandrel))
    panes+=(-draw "rectangle $x0,$y0 $x1,$y1")
    mullions+=(-draw "line $xm,$y0 $xm,$y1")
  done
done
convert -size "${facade_width}x${facade_height}" xc:black -fill white "${panes[@]}" \
  "$work/pane-mask.png"

# Light stone with a faint grain and darker joints between the blocks.
# Sunlight falls from the upper left, so the stone darkens towards the lower right.
convert -size "${facade_width}x${facade_height}" xc:'#ece6da' \
  -seed "$seed" -attenuate 0.8 +noise Gaussian \
  \( -size "${facade_height}x${facade_width}" gradient:'#ffffff-#c9c0b2' -rotate -90 \) \
  -compose Multiply -composite \
  \( -size "${facade_width}x${facade_height}" gradient:'#ffffff-#d8d0c2' \) \
  -compose Multiply -composite \
  "$work/stone.png"

# Glass: dark blue, catching the sky and clouds in a streaked reflection.
convert -size "${facade_width}x${facade_height}" gradient:'#3d6ea8-#0b2246' \
  \( -size "$((facade_width / 4))x$((facade_height / 4))" -seed "$((seed + 1))" plasma:grey40-grey60 \
     -colorspace gray -motion-blur 0x20+75 -resize "${facade_width}x${facade_height}!" \
     -level 45%,75% \) \
  -compose SoftLight -composite -fill '#0e2c57' -colorize 18% \
  "$work/glass.png"

convert "$work/stone.png" "$work/glass.png" "$work/pane-mask.png" -composite \
  -stroke '#33435a' -strokewidth 5 "${mullions[@]}" \
  "$work/facade.png"

# Seen from below: the top of the facade recedes. The roof sits below the band of the picture
# that the narrow layout's banner shows (about 32% to 41% from the top), so the white brand text
# there stands on sky.
left=-70
right=1210
top=640
convert "$work/facade.png" -background none -virtual-pixel transparent \
  -distort Perspective \
  "0,0 $((left + 160)),$top  $facade_width,0 $((right - 130)),$top  0,$facade_height $left,$height  $facade_width,$facade_height $right,$height" \
  -crop "${width}x${height}+0+0" +repage "$work/tower.png"

# A taller neighbour of dark glass behind it on the left, a curtain wall of narrow panels.
neighbour_width=600
neighbour_height=1800
neighbour_lines=()
for ((x = 0; x <= neighbour_width; x += 75)); do
  neighbour_lines+=(-draw "line $x,0 $x,$neighbour_height")
done
for ((y = 0; y <= neighbour_height; y += 90)); do
  neighbour_lines+=(-draw "line 0,$y $neighbour_width,$y")
done
convert -size "${neighbour_width}x${neighbour_height}" gradient:'#2a558c-#061630' \
  \( -size "$((neighbour_width / 4))x$((neighbour_height / 4))" -seed "$((seed + 3))" \
     plasma:grey40-grey60 -colorspace gray -motion-blur 0x16+70 \
     -resize "${neighbour_width}x${neighbour_height}!" -level 40%,70% \) \
  -compose SoftLight -composite \
  -stroke '#0b1c36' -strokewidth 4 "${neighbour_lines[@]}" \
  -background none -virtual-pixel transparent -distort Perspective \
  "0,0 -160,330  $neighbour_width,0 330,360  0,$neighbour_height -260,$height  $neighbour_width,$neighbour_height 430,$height" \
  -crop "${width}x${height}+0+0" +repage "$work/neighbour.png"

# The roof edge catches the light; then grain and a slight softness, as a camera gives.
convert "$work/sky.png" "$work/neighbour.png" -composite "$work/tower.png" -composite \
  -stroke '#f2ede4' -strokewidth 6 -draw "line $((left + 160)),$top $((right - 130)),$top" \
  -seed "$((seed + 2))" -attenuate 0.35 +noise Gaussian -blur 0x0.6 \
  "$work/photo.png"

cwebp -quiet -q 80 -metadata none "$work/photo.png" -o "$out/facade.webp"
