#!/usr/bin/env bash
# Installs the build into a scratch prefix and checks what a desktop finds
# there. Usage: install_tree_test.sh STEP BUILD_DIR PREFIX [EXPECTED_LIST]
#   install   cmake --install into PREFIX; the tree must hold exactly the
#             files listed, each icon at the size its folder names, and the
#             program must answer --version
#   desktop   the menu entry is valid, *.coded files (in any case) get their
#             own type, and that type opens with the menu entry; age files,
#             by name or first line, are offered to it
#   metainfo  the AppStream data is valid and the menu entry it launches is
#             in the tree
set -euo pipefail
step=$1 build=$2 prefix=$3
fail() { echo "FAIL: $*" >&2; exit 1; }

# Validators print hints and pedantic remarks too; only warnings and errors fail.
no_complaints() {
  local output
  output=$("$@" 2>&1) || { echo "$output"; fail "$1 failed"; }
  echo "$output"
  if grep -Eiq '(^|[^a-z])(error|warning)s?:|^[EW]: ' <<<"$output"; then fail "$1 complained"; fi
}

case $step in
install)
  rm -rf "$prefix"
  "${CMAKE:-cmake}" --install "$build" --prefix "$prefix" >/dev/null
  diff -u <(grep -v '^#' "$4" | sort) <(cd "$prefix" && find . ! -type d | sed 's|^\./||' | sort) ||
    fail "the installed tree differs from $4 (- expected, + installed)"
  [[ -x $prefix/bin/ulmavex ]] || fail "bin/ulmavex is not executable"
  for icon in "$prefix"/share/icons/hicolor/*x*/*/*.png; do
    size=${icon#"$prefix"/share/icons/hicolor/}
    size=${size%%/*}
    file -b "$icon" | grep -q "PNG image data, ${size/x/ x }," || fail "$icon is not a $size PNG"
  done
  version=$("$prefix/bin/ulmavex" --version)
  [[ $version == "Ulmavex 1.0" ]] || fail "--version printed '$version'"
  ;;
desktop)
  no_complaints desktop-file-validate "$prefix/share/applications/org.ulmavex.Ulmavex.desktop"
  entry=$prefix/share/applications/org.ulmavex.Ulmavex.desktop
  grep -qx 'Exec=ulmavex %F' "$entry" || fail "the Exec line does not pass the files"
  # The icons the menu and the file manager look up by name.
  icon=$(sed -n 's/^Icon=//p' "$entry")
  for found in "scalable/apps/$icon.svg" "48x48/apps/$icon.png" \
               scalable/mimetypes/application-x-ulmavex-coded.svg 48x48/mimetypes/application-x-ulmavex-coded.png; do
    [[ -f $prefix/share/icons/hicolor/$found ]] || fail "no icon $found"
  done
  scratch=$(mktemp -d)
  trap 'rm -rf "$scratch"' EXIT
  data=$scratch/share
  cp -r "$prefix/share" "$data"
  no_complaints update-mime-database "$data/mime"
  no_complaints update-desktop-database "$data/applications"
  printf 'not a real container' >"$scratch/letter.coded"
  printf 'not a real container' >"$scratch/LETTER.CODED"
  printf 'plain text\n' >"$scratch/letter.txt"
  # xdg-mime outside a desktop session reads the databases made above, and
  # nothing of this machine's user.
  query() {
    env -i PATH=/usr/bin:/bin HOME="$scratch/home" XDG_DATA_DIRS="$data" \
      XDG_DATA_HOME="$scratch/home/data" XDG_CONFIG_HOME="$scratch/home/config" xdg-mime query "$@"
  }
  for name in letter.coded LETTER.CODED; do
    type=$(query filetype "$scratch/$name")
    [[ $type == application/x-ulmavex-coded ]] || fail "$name has type '$type'"
  done
  type=$(query filetype "$scratch/letter.txt")
  [[ $type == text/plain ]] || fail "letter.txt has type '$type'"
  handler=$(query default application/x-ulmavex-coded)
  [[ $handler == org.ulmavex.Ulmavex.desktop ]] || fail ".coded files open with '$handler'"
  # age files, by name or by their first line, are offered to Ulmavex too.
  printf 'age-encryption.org/v1\n-> scrypt x 18\n' >"$scratch/letter.txt.age"
  printf 'age-encryption.org/v1\n-> scrypt x 18\n' >"$scratch/letter-without-extension"
  for name in letter.txt.age letter-without-extension; do
    type=$(query filetype "$scratch/$name")
    [[ $type == application/x-age-encrypted ]] || fail "$name has type '$type'"
  done
  grep -q '^MimeType=.*application/x-age-encrypted;' "$entry" || fail "the menu entry does not take age files"
  ;;
metainfo)
  no_complaints appstreamcli validate --no-net "$prefix/share/metainfo/org.ulmavex.Ulmavex.metainfo.xml"
  no_complaints appstreamcli validate-tree --no-net "$prefix"
  ;;
*)
  fail "unknown step $step"
  ;;
esac
