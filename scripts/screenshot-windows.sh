#!/usr/bin/env bash
# Takes docs/main-window-windows.png: the Windows program from the portable
# zip that scripts/build-windows.sh makes, run under wine on Xvfb with the
# small window manager scripts/screenshots.sh uses, so that it compares with
# docs/main-window.png (same screen, same crop). Run build-windows.sh first.
# Usage: scripts/screenshot-windows.sh [output folder] (default docs/)
set -euo pipefail
cd "$(dirname "$0")/.."
out=$(realpath "${1:-docs}")
mkdir -p "$out"
bash scripts/install-deps.sh xvfb xauth imagemagick openbox wine wine64 unzip
zip=$(ls build-windows/ulmavex-*-win64.zip)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
unzip -q "$zip" -d "$work"
# A fresh private prefix: the window starts where the settings put it on a
# first start, and nothing is written to ~/.wine.
export WINEPREFIX="$work/wineprefix" WINEDEBUG=-all WINEDLLOVERRIDES=winemenubuilder.exe=d
program=$(ls "$work"/ulmavex-*-win64/ulmavex.exe)

OUT="$out" PROGRAM="$program" xvfb-run -a -s "-screen 0 1024x700x24" bash -c '
  wine cmd /c exit
  openbox & sleep 1
  wine "$PROGRAM" & sleep 8
  import -window root -crop 420x330+318+100 "$OUT/main-window-windows.png"
  wineserver -k
' 2>/dev/null
