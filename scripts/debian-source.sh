# Sourced by the scripts that build a library from Debian's own source for
# another target (build-qt-windows.sh, build-libsodium.sh).
#   unpack_debian_source PACKAGE VERSION CACHE DESTINATION
# unpacks the source package PACKAGE=VERSION, with Debian's patches applied,
# into the new folder DESTINATION. The files are downloaded once into
# CACHE/sources/ and reused; apt checks them against the archive's signed
# index when it fetches them, and dpkg-source checks their sums again.

unpack_debian_source() {
  local package=$1 version=$2 cache=$3 destination=$4
  # apt-get source needs a deb-src entry; it is made from the machine's own
  # Debian sources, so the source comes from the same archive as the binaries.
  if ! grep -rqs '^Types:.*deb-src\|^deb-src ' /etc/apt/sources.list /etc/apt/sources.list.d/; then
    echo "adding deb-src entries from /etc/apt/sources.list.d/debian.sources" >&2
    local sudo=()
    if [[ $(id -u) -ne 0 ]]; then sudo=(sudo); fi
    sed 's/^Types: deb$/Types: deb-src/' /etc/apt/sources.list.d/debian.sources |
      "${sudo[@]}" tee /etc/apt/sources.list.d/debian-src.sources >/dev/null
    "${sudo[@]}" apt-get update -qq
  fi
  local downloads=$cache/sources/$package-$version
  if [[ ! -f $downloads/done ]]; then
    mkdir -p "$downloads"
    (cd "$downloads" && apt-get source --download-only "$package=$version" >&2)
    touch "$downloads/done"
  fi
  dpkg-source --no-copy -x "$downloads/${package}_${version#*:}.dsc" "$destination" >&2
}
