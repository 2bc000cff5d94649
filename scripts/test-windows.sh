#!/usr/bin/env bash
# Tests the Windows build that scripts/build-windows.sh made, under wine:
# 1. the tests in build-windows/ (the engine's, with the recorded keystream
#    vectors and the committed containers that prove Windows reads and writes
#    the very bytes the Linux builds do; the settings' against the real
#    registry; the window layer's on the offscreen platform), through ctest;
# 2. the installer, in a fresh private prefix on Xvfb with a window manager:
#    a silent install for the current user; the installed program driven
#    through its window with keys and clicks, as a user would: a committed
#    container vector decrypted to the contents and name its .expect file
#    gives, those contents encrypted back to the very same container bytes,
#    the window moved and closed; its settings read back from the registry, a
#    silent uninstall, and nothing of the program left but those settings.
#    A failed step names itself and leaves a picture of the screen in
#    build-windows/test-windows-failure.png.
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
# cmd's status is not what is looked at: whether the prefix works shows in
# the steps that follow.
wine cmd /c exit 0 </dev/null >/dev/null 2>&1 || true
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
wine cmd /c exit 0 </dev/null >/dev/null 2>&1 || true
fail() { echo "test-windows: $*" >&2; exit 1; }
# Registry values as wine's reg prints them: "name  REG_SZ  value".
value() { wine reg query "$1" /v "$2" 2>/dev/null | tr -d '\r' | awk -v n="$2" '$1 == n { print $3 }'; }
default_value() { wine reg query "$1" /ve 2>/dev/null | tr -d '\r' | awk '$1 == "(Default)" { print $3 }'; }
key_exists() { wine reg query "$1" >/dev/null 2>&1; }

wine "$installer" /S /CurrentUser || fail "the installer ended with status $?"
wineserver -w
folder="$WINEPREFIX/drive_c/users/$(id -un)/AppData/Local/Programs/Ulmavex"
[[ -f $folder/ulmavex.exe && -f $folder/platforms/qwindows.dll && -f $folder/licenses/qt/LGPL-3.0-only.txt ]] ||
  fail "the program is not installed in $folder"
# The console side: the version, and a refusal that repeats an option in
# scripts no ANSI code page holds all of, which only the system's UTF-16
# command line carries whole (argv has "?" for them).
version=$(basename "$installer" -win64-setup.exe)
version=${version#ulmavex-}
[[ $(wine "$folder/ulmavex.exe" --version 2>/dev/null | tr -d '\r') == "Ulmavex $version" ]] ||
  fail "--version does not answer Ulmavex $version"
refusal=$(wine "$folder/ulmavex.exe" --ключ-漢 2>&1 >/dev/null) && fail "an unknown option was not refused"
[[ $refusal == *"--ключ-漢"* ]] || fail "the refusal lost the option's characters: $refusal"
# The wine server these started has no display; the window session below
# needs one of its own.
wineserver -w
uninstall='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Ulmavex'
[[ $(value "$uninstall" DisplayVersion) == 1.0 ]] || fail "no entry in Apps & features"
[[ $(default_value 'HKCU\Software\Classes\.coded') == Ulmavex.Coded ]] || fail ".coded is not registered"
# .age: offered in "Open with", and not taken over.
wine reg query 'HKCU\Software\Classes\.age\OpenWithProgids' /v Ulmavex.Age >/dev/null 2>&1 ||
  fail ".age does not offer Ulmavex in Open with"
wine reg query 'HKCU\Software\Classes\.age' /ve 2>/dev/null | tr -d '\r' | grep -q '(Default).*(value not set)' ||
  fail ".age was made Ulmavex's own"

# The round trip goes through the vector with an ASCII password, which xdotool
# types reliably into wine (it cannot type the Cyrillic one of the others).
vector=tests/engine/vectors/ascii-password
expectation() { sed -n "s/^$1: //p" "$vector.expect"; }
[[ $(expectation outcome) == "done" ]] || fail "$vector.expect does not expect a decryption"
password_hex=$(expectation password-hex)
password=$(printf '%b' "$(sed 's/../\\x&/g' <<<"$password_hex")")
(export LC_ALL=C; [[ $password =~ ^[[:graph:]]+$ ]]) ||
  fail "the password of $vector is not printable ASCII, which xdotool could not type"
offered=$(expectation offered-on-windows)
[[ -n $offered ]] || offered=$(expectation offered)
[[ $offered == *.* ]] || fail "the offered name $offered has no extension to replace with .coded"
# The files live on the Linux side, which wine shows as drive Z:. The program
# starts in their folder, so every file dialog opens there. The folder is new
# and neither output is named as the container, so no save meets a file that
# is there already and the question before replacing one never comes.
files=$work/files
mkdir "$files"
cp "$vector.coded" "$files/"
container=$files/$(basename "$vector.coded")
decrypted=$files/$offered
encrypted=$files/${offered%.*}.coded
[[ $decrypted != "$container" && $encrypted != "$container" ]] || fail "an output of the round trip would replace $container"

# The window session. The program is steered by typing and clicking into the
# window that is active, so each step first waits for its window by its
# title and activates it; what the program writes is waited for on disk.
# Clicks are placed from the bottom left of the main window, where the fixed
# 385x233 client area lies below the menu bar.
window_session() {
  set -euo pipefail
  local patience=30 step=starting win
  session_fail() {
    import -window root "$SCREEN_PICTURE" 2>/dev/null || true
    echo "test-windows: $step: $* (the screen: $SCREEN_PICTURE)" >&2
    exit 1
  }
  # Sets win to the visible window titled exactly $1, activated. A search
  # gives up on an X error, which a window closing while it looks at the
  # windows causes, so each search is repeated rather than left waiting
  # (--sync).
  await_window() {
    await "a window \"$1\"" find_window "$1"
    xdotool windowactivate --sync "$win"
  }
  find_window() { win=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -1) && [[ -n $win ]]; }
  # Gone: the search finds nothing and says nothing (an X error is no answer).
  no_window() { [[ -z $(xdotool search --onlyvisible --name "^$1\$" 2>&1) ]]; }
  has_size() { [[ -f $1 && $(stat -c %s "$1") == "$2" ]]; }
  # Runs the command until it succeeds, for at most $patience seconds.
  await() {
    local what=$1 end=$((SECONDS + patience))
    shift
    until "$@" >/dev/null 2>&1; do
      ((SECONDS < end)) || session_fail "$what, not within $patience s"
      sleep 0.2
    done
  }
  click_main() {
    await_window "Ulmavex 1.0"
    local HEIGHT
    eval "$(xdotool getwindowgeometry --shell "$win" | grep '^HEIGHT=')"
    xdotool mousemove --window "$win" "$1" $((HEIGHT - 233 + $2)) click 1
  }
  # Types a full path into the file dialog titled $1, whose name box has the
  # focus, and takes it with Enter.
  choose_file() {
    await_window "$1"
    xdotool type --delay 20 "$(winepath -w "$2" 2>/dev/null)"
    xdotool key Return
  }

  openbox >/dev/null 2>&1 &
  # Activating a window needs the window manager.
  await "openbox to start" xdotool get_desktop
  cd "$FILES"
  wine "$FOLDER/ulmavex.exe" >/dev/null 2>&1 &
  local app=$!
  await_window "Ulmavex 1.0"

  step="decrypting $CONTAINER"
  # «Расшифровать» (BitBtn2 at 136,200, 113x25 in the client area).
  click_main 192 212
  choose_file "Расшифровать файл" "$CONTAINER"
  # The edit takes no Enter; Tab goes to «Продолжить». Space presses it: under
  # wine the Return that closed the file dialog still counts as held down, so
  # the password dialog takes the next Return for a repeat of that key and
  # ignores it, as it ignores a held Enter.
  await_window "Введите пароль"
  xdotool type --delay 20 "$PASSWORD"
  xdotool key Tab space
  # The save dialog (Qt's own title, from the installed Russian translation)
  # offers the stored name in the container's folder.
  await_window "Сохранить как"
  xdotool key Return
  await "$DECRYPTED to appear with $SIZE bytes" has_size "$DECRYPTED" "$SIZE"
  await "the password dialog to go" no_window "Введите пароль"
  [[ $(sha256sum <"$DECRYPTED" | cut -d" " -f1) == "$SHA256" ]] || session_fail "$DECRYPTED has other contents"

  step="encrypting $DECRYPTED"
  # «Оставить имя по умолчанию» (CheckBox4 at 16,56 in GroupBox2 at 8,104):
  # the save dialog then offers the source's name with .coded beside it.
  click_main 64 168
  # «Зашифровать» (BitBtn1 at 8,200).
  click_main 64 212
  choose_file "Зашифровать файл" "$DECRYPTED"
  await_window "Введите пароль"
  xdotool type --delay 20 "$PASSWORD"
  xdotool key Tab type --delay 20 "$PASSWORD"
  xdotool key Tab space
  await_window "Сохранить как"
  xdotool key Return
  await "$ENCRYPTED to appear with $(stat -c %s "$VECTOR") bytes" has_size "$ENCRYPTED" "$(stat -c %s "$VECTOR")"
  await "the password dialog to go" no_window "Введите пароль"
  cmp -s "$ENCRYPTED" "$VECTOR" || session_fail "$ENCRYPTED differs from $VECTOR"

  # The window is moved and closed as a user would; closing saves the
  # settings.
  step="moving and closing the window"
  await_window "Ulmavex 1.0"
  xdotool windowmove "$win" 200 150
  sleep 1
  xdotool windowactivate --sync "$win" key alt+F4
  local end=$((SECONDS + patience))
  while kill -0 "$app" 2>/dev/null; do
    ((SECONDS < end)) || session_fail "the program is still running"
    sleep 0.2
  done
}
rm -f build-windows/test-windows-failure.png
FOLDER="$folder" FILES="$files" CONTAINER="$container" VECTOR="$PWD/$vector.coded" PASSWORD="$password" \
  DECRYPTED="$decrypted" ENCRYPTED="$encrypted" SIZE=$(expectation contents-size) \
  SHA256=$(expectation contents-sha256) SCREEN_PICTURE="$PWD/build-windows/test-windows-failure.png" \
  xvfb-run -a -s "-screen 0 1024x700x24" bash -c "$(declare -f window_session); window_session" ||
  fail "the session in the window failed"
# Nothing else in the folder: no temporary file of a run is left behind.
[[ $(ls -A "$files" | sort) == "$(for f in "$container" "$decrypted" "$encrypted"; do basename "$f"; done | sort)" ]] ||
  fail "the folder of the round trip holds: $(ls -A "$files" | tr '\n' ' ')"
options='HKCU\Software\Ulmavex\Options'
for name in left top deloriginal defname delask; do
  [[ -n $(value "$options" "$name") ]] || fail "the setting $name was not saved"
done
[[ $(value "$options" deloriginal) == 0 ]] || fail "deloriginal is $(value "$options" deloriginal)"
[[ $(value "$options" left) == 200 ]] || fail "left is $(value "$options" left), not 200"
[[ $(value "$options" defname) == 1 ]] || fail "defname is $(value "$options" defname), not 1"

# The uninstaller copies itself away and finishes in the background: wait for
# the wine server to have nothing left to run.
wine "$folder/uninstall.exe" /S /CurrentUser || fail "the uninstaller ended with status $?"
wineserver -w
[[ ! -e $folder ]] || fail "$folder is left"
[[ -z $(find "$WINEPREFIX/drive_c" -iname 'ulmavex*' -print -quit) ]] || fail "files of the program are left"
for key in "$uninstall" 'HKCU\Software\Classes\.coded' 'HKCU\Software\Classes\Ulmavex.Coded' \
  'HKCU\Software\Classes\Applications\ulmavex.exe' 'HKCU\Software\Classes\.age' 'HKCU\Software\Classes\Ulmavex.Age'; do
  ! key_exists "$key" || fail "$key is left"
done
key_exists "$options" || fail "the user's settings were removed"
echo "test-windows: installer round trip passed"
exit "$status"
