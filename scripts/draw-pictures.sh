#!/usr/bin/env bash
# Draws the pictures of the main window's buttons and menu items into
# app/resources/ with ImageMagick's drawing primitives, and the icons of the
# program and of .coded files into desktop/icons/ as SVG, rendered with
# rsvg-convert (librsvg2-bin), and the same icons for the Windows program.
# The pictures are committed; run this again after changing a drawing.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh imagemagick librsvg2-bin
out=app/resources
mkdir -p "$out"

# Every picture starts transparent; -strip keeps the files free of dates so
# that drawing them again gives the same bytes.
canvas() { convert -size "$1" xc:none "${@:2}" -strip "PNG32:$out/$PICTURE"; }

# Draws a pixel map: each character of the map is one pixel, coloured by
# the palette ("char=colour" words); "." stays transparent. The picture is as
# wide as the rows and as high as their number.
pixels() {
  local palette=$1 map=$2 width='' y=0 x row char entry args=()
  declare -A colours=()
  for entry in $palette; do colours[${entry%%=*}]=${entry#*=}; done
  while IFS= read -r row; do
    [[ -z $row ]] && continue
    width=${width:-${#row}}
    ((${#row} == width)) || { echo "$PICTURE: row $y is not $width wide" >&2; exit 1; }
    for ((x = 0; x < ${#row}; x++)); do
      char=${row:x:1}
      [[ $char == . ]] && continue
      [[ -n ${colours[$char]:-} ]] || { echo "$PICTURE: no colour for '$char'" >&2; exit 1; }
      args+=(-fill "${colours[$char]}" -draw "point $x,$y")
    done
    y=$((y + 1))
  done <<<"$map"
  canvas "${width}x$y" +antialias "${args[@]}"
}

# The brass of the padlock and the key: outline, light, face and shade.
brass='k=#6b4700 l=#fbe27a y=#f0c020 d=#c8941a'

# Closed padlock, 16 x 16: a steel shackle over a brass body with a keyhole.
PICTURE=padlock.png pixels "g=#b4b4b4 s=#5f5f5f $brass h=#2a1a00" '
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
PICTURE=key.png pixels "$brass" '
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
PICTURE=cross.png pixels 'x=#000000' '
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
PICTURE=question.png pixels 'b=#1450c8 c=#8ca8e6' '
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

# The icons are SVG drawings: each is installed as the scalable icon, rendered
# by rsvg-convert for every fixed size, and gathered into an .ico of the sizes
# Explorer asks for, which the Windows program carries in its resources.
icons=desktop/icons/hicolor
sizes=(16 22 24 32 48 64 128 256)
ico_sizes=(16 24 32 48 64 256)

# icon CONTEXT NAME ICO < SVG: writes $icons/scalable/CONTEXT/NAME.svg,
# $icons/<size>x<size>/CONTEXT/NAME.png and ICO; -strip keeps them free of
# dates.
icon() {
  local context=$1 name=$2 ico=$3 size png pngs=()
  local svg=$icons/scalable/$context/$name.svg
  mkdir -p "${svg%/*}"
  cat > "$svg"
  for size in "${sizes[@]}"; do
    png=$icons/${size}x$size/$context/$name.png
    mkdir -p "${png%/*}"
    rsvg-convert -w "$size" -h "$size" "$svg" | convert - -strip "PNG32:$png"
  done
  for size in "${ico_sizes[@]}"; do pngs+=("$icons/${size}x$size/$context/$name.png"); done
  convert "${pngs[@]}" -strip "$ico"
}

# The padlock both icons carry, in SVG; a box is 'X Y WIDTH HEIGHT RADIUS'.
#   shackle BOX RIM BAR: a light steel bar BAR wide over a darker rim RIM wide,
#     both the outline of BOX (inside a <g fill="none">);
#   body BOX FACE 'HEIGHT RADIUS': a brass FACE in a dark rim, lit along its top;
#   keyhole CX CY R PATH: a round hole over a slot.
rect() { # INDENT BOX ATTRIBUTES
  local x y width height radius
  read -r x y width height radius <<<"$2"
  printf '%s<rect x="%s" y="%s" width="%s" height="%s" rx="%s" %s/>\n' \
    "$1" "$x" "$y" "$width" "$height" "$radius" "$3"
}
shackle() {
  rect '    ' "$1" "stroke=\"#5d6470\" stroke-width=\"$2\""
  rect '    ' "$1" "stroke=\"#c8ccd4\" stroke-width=\"$3\""
}
body() {
  local x y width
  read -r x y width _ <<<"$2"
  rect '  ' "$1" 'fill="#9a6a00"'
  rect '  ' "$2" 'fill="#f0c020"'
  rect '  ' "$x $y $width $3" 'fill="#fbe27a"'
}
keyhole() {
  printf '  <g fill="#3a2600">\n    <circle cx="%s" cy="%s" r="%s"/>\n    <path d="%s"/>\n  </g>\n' "$@"
}

# Application icon: a brass padlock on a dark blue tile.
app_icon=org.ulmavex.Ulmavex
icon apps "$app_icon" app/win32/ulmavex.ico <<SVG
<svg xmlns="http://www.w3.org/2000/svg" width="256" height="256" viewBox="0 0 256 256">
  <rect x="11" y="11" width="234" height="234" rx="38" fill="#1d3f7a" stroke="#10264d" stroke-width="6"/>
  <g fill="none">
$(shackle '78 40 99 130 49.5' 36 26)
    <rect x="72" y="34" width="111" height="136" rx="55.5" stroke="#eef0f4" stroke-width="6"/>
  </g>
$(body '44 112 167 116 16' '52 120 151 100 10' '16 8')
$(keyhole 127.5 158 15 'M118 160h19l6 40h-31z')
</svg>
SVG

# The icon of .coded files: a page of text locked by the same padlock.
icon mimetypes application-x-ulmavex-coded app/win32/coded.ico <<SVG
<svg xmlns="http://www.w3.org/2000/svg" width="256" height="256" viewBox="0 0 256 256">
  <path d="M40 8h128l52 52v190H40z" fill="#fbfcfe" stroke="#5d6470" stroke-width="8" stroke-linejoin="round"/>
  <path d="M168 8v52h52" fill="#dde2ea" stroke="#5d6470" stroke-width="8" stroke-linejoin="round"/>
  <g fill="#9aa3b2">
    <rect x="66" y="44" width="80" height="12" rx="6"/>
    <rect x="66" y="72" width="128" height="12" rx="6"/>
    <rect x="66" y="100" width="104" height="12" rx="6"/>
  </g>
  <g fill="none">
$(shackle '102 124 52 80 26' 22 14)
  </g>
$(body '74 166 108 76 10' '80 172 96 64 6' '10 5')
$(keyhole 128 197 10 'M122 198h12l4 26h-20z')
</svg>
SVG

# The window icon, built into the program.
for size in 48 256; do cp "$icons/${size}x$size/apps/$app_icon.png" "$out/ulmavex-$size.png"; done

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
