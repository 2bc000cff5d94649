#!/usr/bin/env bash
# Checks the Debian package that scripts/package.sh built: its control
# fields, that it holds exactly the installed tree (with Debian's changelog
# instead of the licence text, which Debian keeps in common-licenses), that
# lintian finds no error or warning, and that the program unpacked from it
# starts.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh package
fail() { echo "FAIL: $*" >&2; exit 1; }

debs=(build-package/*.deb)
((${#debs[@]} == 1)) && [[ -f ${debs[0]} ]] || fail "expected one package in build-package/"
deb=${debs[0]}
echo "Checking $deb"

field() { dpkg-deb --field "$deb" "$1"; }
[[ $(field Package) == ulmavex ]] || fail "Package: $(field Package)"
[[ $(field Version) == 1.0 ]] || fail "Version: $(field Version)"
[[ $(field Architecture) == "$(dpkg --print-architecture)" ]] || fail "Architecture: $(field Architecture)"
[[ $(field Maintainer) == *'<'*@*'>' ]] || fail "Maintainer: $(field Maintainer)"
for needed in libc6 libqt6widgets6 libqt6gui6 libqt6core6 libstdc++6 qt6-qpa-plugins qt6-translations-l10n; do
  field Depends | tr ',' '\n' | grep -q "^ *$needed\b" || fail "Depends does not name $needed: $(field Depends)"
done

expected=$(grep -v '^#' tests/install/installed-files.txt | grep -v '^share/doc/ulmavex/LICENSE$' |
  { cat; echo share/doc/ulmavex/changelog.gz; } | sed 's|^|usr/|' | sort)
packed=$(dpkg-deb --fsys-tarfile "$deb" | tar -t | grep -v '/$' | sed 's|^\./||' | sort)
diff -u <(echo "$expected") <(echo "$packed") || fail "the package's files differ (- expected, + packed)"
dpkg-deb --fsys-tarfile "$deb" | tar -tv | awk '$2 != "root/root" { print; bad = 1 } END { exit bad }' ||
  fail "files not owned by root"

# Lintian's remarks of every level are shown; errors and warnings fail.
report=$(lintian --fail-on error,warning --display-info "$deb" 2>&1) || { echo "$report"; fail "lintian found errors or warnings"; }
grep -v 'running with root privileges' <<<"$report" || true

root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
dpkg -x "$deb" "$root"
version=$("$root/usr/bin/ulmavex" --version)
[[ $version == "Ulmavex 1.0" ]] || fail "the unpacked program printed '$version'"
echo "The unpacked program printed: $version"
echo "Package checks passed."
