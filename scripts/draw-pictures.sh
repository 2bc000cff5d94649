#!/usr/bin/env bash
# Draws the pictures of the main window's buttons and menu items and the
# application icon into app/resources/, with ImageMagick's drawing
# primitives. The PNGs are committed; run this again after changing a drawing.
set -euo pipefail
cd "$(dirname "$0")/.."
out=app/resources
mkdir -p "$out"

# Every picture starts transparent; -strip keeps the files free of dates so
# that drawing them again gives the same bytes.
canvas() { convert -size "$1" xc:none "${@:2}" -strip "PNG32:$out/$PICTURE"; }

# Draws a pixel map: each character of the map is one pixel, coloured by
# the palette ("char=colour" words); "." stays transparent.
pixels() {
  local size=$1 palette=$2 map=$3 y=0 x row char entry args=()
  declare -A colours=()
  for entry in $palette; do colours[${entry%%=*}]=${entry#*=}; done
  while IFS= read -r row; do
    [[ -z $row ]] && continue
    for ((x = 0; x < ${#row}; x++)); do
      char=${row:x:1}
      [[ $char == . ]] && continue
      [[ -n ${colours[$char]:-} ]] || { echo "$PICTURE: no colour for '$char'" >&2; exit 1; }
      args+=(-fill "${colours[$char]}" -draw "point $x,$y")
    done
    y=$((y + 1))
  done <<<"$map"
  canvas "$size" +antialias "${args[@]}"
}

# Closed padlock, 16 x 16: a steel shackle over a brass body with a keyhole.
PICTURE=padlock.png pixels 16x16 \
  'g=#b4b4b4 s=#5f5f5f k=#6b4700 l=#fbe27a y=#f0c020 d=#c8941a h=#2a1a00' '
................
......gggs......
.....gsssss.....
....gss..sss....
....gs....ss....
....gs....ss....
....gs....ss....
..kkkkkkkkkkkk..
..kllllllllllk..
..klyyyhhyyydk..
..klyyhhhhyydk..
..klyyyhhyyydk..
..klyyyhhyyydk..
..klyyyyyyyydk..
..kddddddddddk..
..kkkkkkkkkkkk..'

# Key, 16 x 16: a brass bow with a hole on the left, the shaft and two bits.
PICTURE=key.png pixels 16x16 \
  'k=#6b4700 l=#fbe27a y=#f0c020 d=#c8941a' '
................
................
................
................
..kkkk..........
.kllllk.........
klyyyyykkkkkkkkk
klykkyyylllllllk
kyykkyyyyyyyyyyk
kyyyyyykkkyykyyk
.kddddk..kyykyyk
..kkkk...kyykkk.
.........kkkk...
................
................
................'

# Black diagonal cross, 16 x 16.
PICTURE=cross.png pixels 16x16 'x=#000000' '
................
................
..xx........xx..
..xxx......xxx..
...xxx....xxx...
....xxx..xxx....
.....xxxxxx.....
......xxxx......
......xxxx......
.....xxxxxx.....
....xxx..xxx....
...xxx....xxx...
..xxx......xxx..
..xx........xx..
................
................'

# Blue question mark, 17 x 17.
PICTURE=question.png pixels 17x17 \
  'b=#1450c8 c=#8ca8e6' '
.................
.................
.....cbbbbbc.....
.....bbbbbbb.....
....bbbc..bbb....
....bbb...bbb....
..........bbb....
.........bbbc....
........bbbc.....
.......cbbb......
.......bbb.......
.......bbb.......
.................
.......bbb.......
.......bbb.......
.......bbb.......
.................'

# Blue information sign, 16 x 16: a white letter i in a blue disc.
PICTURE=info.png canvas 16x16 \
  -fill '#1a5fd0' -stroke '#0c3c8c' -strokewidth 1 -draw 'circle 7.5,7.5 7.5,0.5' \
  +antialias -stroke none -fill white \
  -draw 'rectangle 7,3 8,4' \
  -draw 'rectangle 6,6 8,6 rectangle 7,7 8,11 rectangle 6,12 9,12'

# Application icon: a brass padlock on a dark blue tile, drawn at 256 x 256
# and scaled down for the small size.
PICTURE=ulmavex-256.png canvas 256x256 \
  -fill '#1d3f7a' -stroke '#10264d' -strokewidth 6 -draw 'roundrectangle 8,8 247,247 40,40' \
  -fill none -stroke '#5d6470' -strokewidth 36 -draw 'roundrectangle 78,40 177,170 50,50' \
  -stroke '#c8ccd4' -strokewidth 26 -draw 'roundrectangle 78,40 177,170 50,50' \
  -stroke '#eef0f4' -strokewidth 6 -draw 'roundrectangle 72,34 183,170 56,56' \
  -fill '#9a6a00' -stroke none -draw 'roundrectangle 44,112 211,228 16,16' \
  -fill '#f0c020' -draw 'roundrectangle 52,120 203,220 10,10' \
  -fill '#fbe27a' -draw 'roundrectangle 52,120 203,136 8,8' \
  -fill '#3a2600' -draw 'circle 127.5,158 127.5,143' -draw 'polygon 118,160 137,160 143,200 112,200'
convert "$out/ulmavex-256.png" -filter Lanczos -resize 48x48 -strip "PNG32:$out/ulmavex-48.png"

# The resource list; the pictures are found under :/pictures/.
cat > "$out/resources.qrc" <<'QRC'
<!DOCTYPE RCC>
<RCC version="1.0">
  <qresource prefix="/pictures">
    <file>padlock.png</file>
    <file>key.png</file>
    <file>cross.png</file>
    <file>question.png</file>
    <file>info.png</file>
    <file>ulmavex-48.png</file>
    <file>ulmavex-256.png</file>
  </qresource>
</RCC>
QRC
