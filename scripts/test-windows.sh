#!/usr/bin/env bash
# Tests the Windows build that scripts/build-windows.sh made, under wine:
# 1. the tests in build-windows/ (the engine's, with the recorded keystream
#    vectors and the committed containers that prove Windows reads and writes
#    the very bytes the Linux builds do; the settings' against the real
#    registry; the window layer's on the offscreen platform), through ctest;
# 2. the installer, in a fresh private prefix on Xvfb with a window manager:
#    a silent install for the current user, the installed program started and
#    closed through its window, its settings read back from the registry, a
#    silent uninstall, and nothing of the program left but those settings.
# Left out, as in the other test runs: the "large" tests (gigabytes of data)
# and the "long" ones (10^8 keystream steps). What wine cannot show (symbolic
# links, access control lists, NTFS's own rules) is in the README, under
# "Windows".
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh win64

# 1. One wine server for the whole run, as in the build. The preset runs a
# test that failed once again (wine's client can lose its server as a program
# ends); the installer below is not retried.
export WINEPREFIX="$PWD/build-windows/wineprefix" WINEDEBUG=-all WINEDLLOVERRIDES=winemenubuilder.exe=d
wineserver -p || true
wine cmd /c exit </dev/null >/dev/null 2>&1
status=0
ctest --preset win64 -j"$(nproc)" || status=$?
wineserver -k || true

# 2. The installer.
installer=$(ls "$PWD"/build-windows/ulmavex-*-win64-setup.exe)
work=$PWD/build-windows/install-test
rm -rf "$work"
mkdir -p "$work"
trap 'WINEPREFIX="$work/wineprefix" wineserver -k 2>/dev/null || true; rm -rf "$work"' EXIT
export WINEPREFIX="$work/wineprefix"
wine cmd /c exit
fail() { echo "test-windows: $*" >&2; exit 1; }
# Registry values as wine's reg prints them: "name  REG_SZ  value".
value() { wine reg query "$1" /v "$2" 2>/dev/null | tr -d '\r' | awk -v n="$2" '$1 == n { print $3 }'; }
default_value() { wine reg query "$1" /ve 2>/dev/null | tr -d '\r' | awk '$1 == "(Default)" { print $3 }'; }
key_exists() { wine reg query "$1" >/dev/null 2>&1; }

wine "$installer" /S /CurrentUser
wineserver -w
folder="$WINEPREFIX/drive_c/users/$(id -un)/AppData/Local/Programs/Ulmavex"
[[ -f $folder/ulmavex.exe && -f $folder/platforms/qwindows.dll && -f $folder/licenses/qt/LGPL-3.0-only.txt ]] ||
  fail "the program is not installed in $folder"
uninstall='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Ulmavex'
[[ $(value "$uninstall" DisplayVersion) == 1.0 ]] || fail "no entry in Apps & features"
[[ $(default_value 'HKCU\Software\Classes\.coded') == Ulmavex.Coded ]] || fail ".coded is not registered"

# The window is moved and closed as a user would; closing saves the settings.
FOLDER="$folder" xvfb-run -a -s "-screen 0 1024x700x24" bash -c '
  openbox & sleep 1
  wine "$FOLDER/ulmavex.exe" & app=$!
  win=$(xdotool search --sync --name "^Ulmavex 1.0$" | head -1)
  sleep 2
  xdotool windowmove "$win" 200 150
  sleep 1
  xdotool windowactivate --sync "$win" key alt+F4
  wait $app
' 2>/dev/null
options='HKCU\Software\Ulmavex\Options'
for name in left top deloriginal defname delask; do
  [[ -n $(value "$options" "$name") ]] || fail "the setting $name was not saved"
done
[[ $(value "$options" deloriginal) == 0 ]] || fail "deloriginal is $(value "$options" deloriginal)"
[[ $(value "$options" left) == 200 ]] || fail "left is $(value "$options" left), not 200"

# The uninstaller copies itself away and finishes in the background: wait for
# the wine server to have nothing left to run.
wine "$folder/uninstall.exe" /S /CurrentUser
wineserver -w
[[ ! -e $folder ]] || fail "$folder is left"
[[ -z $(find "$WINEPREFIX/drive_c" -iname 'ulmavex*' -print -quit) ]] || fail "files of the program are left"
for key in "$uninstall" 'HKCU\Software\Classes\.coded' 'HKCU\Software\Classes\Ulmavex.Coded' \
  'HKCU\Software\Classes\Applications\ulmavex.exe'; do
  ! key_exists "$key" || fail "$key is left"
done
key_exists "$options" || fail "the user's settings were removed"
echo "test-windows: installer round trip passed"
exit "$status"
