#!/usr/bin/env bash
# Takes the README's screenshots, driving the built program under Xvfb with a
# small window manager the way a user does:
#   main-window.png       the main window;
#   password-dialog.png   Encrypt, pick a file, type the password;
#   main-window-x2.png    the main window at QT_SCALE_FACTOR=2;
#   stop-question.png     Escape during a long encryption asks to stop;
#   stopped.png           ... and the run, stopped, leaves «Остановлено».
#   main-window-dark.png  the main window with its «Файл» menu open on a dark
#                         desktop (qt6ct's "darker" palette, Fusion style).
# Usage: scripts/screenshots.sh [output folder] (default docs/)
set -euo pipefail
cd "$(dirname "$0")/.."
out=${1:-docs}
mkdir -p "$out"
bash scripts/install-deps.sh screenshots
bash scripts/build.sh

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
printf 'quarterly figures\n' > "$work/Отчёт.txt"
# Large enough to take a while; sparse, so it costs no disk.
truncate -s 3G "$work/archive.img"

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
  kill $app; wait $app || true

  # A file named on the command line goes straight to the password dialog.
  build/app/ulmavex "$WORK/archive.img" & app=$!
  sleep 3
  xdotool type --delay 50 "secret"; xdotool key Tab; xdotool type --delay 50 "secret"
  xdotool key Tab space
  sleep 2
  xdotool type --delay 20 "$WORK/archive.coded"; xdotool key Return
  sleep 3
  xdotool key Escape
  sleep 1
  import -window root -crop 420x320+318+100 "$OUT/stop-question.png"
  xdotool key Return
  sleep 2
  import -window root -crop 420x320+318+100 "$OUT/stopped.png"
  kill $app; wait $app || true
' 2>/dev/null

XDG_CONFIG_HOME="$work/config2" OUT="$(realpath "$out")" \
xvfb-run -a -s "-screen 0 1280x800x24" bash -c '
  openbox & sleep 1
  QT_SCALE_FACTOR=2 build/app/ulmavex & app=$!
  sleep 3
  # At twice the scale the default place would run off the screen; the
  # program moves the window inside it: take the window where it is.
  win=$(xdotool search --sync --name "^Ulmavex 1.0$" | head -1)
  eval "$(xdotool getwindowgeometry --shell "$win")"
  import -window root -crop "820x640+$((X > 20 ? X - 20 : 0))+$((Y > 40 ? Y - 40 : 0))" "$OUT/main-window-x2.png"
  kill $app; wait $app || true
' 2>/dev/null

# A dark desktop: the qt6ct platform theme with its "darker" palette.
mkdir -p "$work/config3/qt6ct"
printf '%s\n' '[Appearance]' 'custom_palette=true' \
  'color_scheme_path=/usr/share/qt6ct/colors/darker.conf' 'style=Fusion' > "$work/config3/qt6ct/qt6ct.conf"
XDG_CONFIG_HOME="$work/config3" QT_QPA_PLATFORMTHEME=qt6ct OUT="$(realpath "$out")" \
xvfb-run -a -s "-screen 0 1024x700x24" bash -c '
  openbox & sleep 1
  build/app/ulmavex & app=$!
  sleep 2
  xdotool search --sync --name "^Ulmavex 1.0$" >/dev/null
  # One option ticked, to show both kinds of square, then the menu.
  xdotool key Shift+Tab Shift+Tab Shift+Tab space
  xdotool key F10
  sleep 1
  import -window root -crop 420x320+318+100 "$OUT/main-window-dark.png"
  kill $app; wait $app || true
' 2>/dev/null
echo "written to $out: main-window.png password-dialog.png stop-question.png stopped.png main-window-x2.png" \
  "main-window-dark.png"
