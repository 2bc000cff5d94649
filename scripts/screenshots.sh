#!/usr/bin/env bash
# Takes the README's screenshots: the main window, and the encryption password
# dialog reached the way a user reaches it (Encrypt, pick a file, type the
# password). Runs the built program under Xvfb with a small window manager.
# Usage: scripts/screenshots.sh [output folder] (default docs/)
set -euo pipefail
cd "$(dirname "$0")/.."
out=${1:-docs}
mkdir -p "$out"
bash scripts/install-deps.sh xvfb xauth imagemagick openbox xdotool
bash scripts/build.sh

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
printf 'quarterly figures\n' > "$work/Отчёт.txt"

XDG_CONFIG_HOME="$work/config" WORK="$work" OUT="$(realpath "$out")" \
xvfb-run -a -s "-screen 0 1024x700x24" bash -c '
  openbox & sleep 1
  build/app/ulmavex & app=$!
  sleep 2
  win=$(xdotool search --sync --name "^Ulmavex 1.0$" | head -1)
  import -window root -crop 420x320+318+100 "$OUT/main-window.png"
  # BitBtn1 sits at 8,200 in the client area, below the menu bar.
  xdotool mousemove --window "$win" 60 235 click 1
  sleep 2
  xdotool type --delay 20 "$WORK/Отчёт.txt"; xdotool key Return
  sleep 2
  xdotool type --delay 50 "secret"; xdotool key Tab; xdotool type --delay 50 "secret"
  sleep 1
  import -window root -crop 600x460+318+100 "$OUT/password-dialog.png"
  kill $app
' 2>/dev/null
echo "written: $out/main-window.png $out/password-dialog.png"
