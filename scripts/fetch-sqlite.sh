#!/usr/bin/env bash
# Fetches Debian bookworm's sqlite3 source package and builds the amalgamation
# (sqlite3.c, sqlite3.h) into build/third_party, together with the recovery
# extension's sources (ext/recover) and the extension header they include.
# The source is never committed. A folder that holds the amalgamation but not
# the extension (made by an older version of this script) gets the extension
# added and keeps its amalgamation as it is.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
. "$here/env.sh"

amalgamation=(sqlite3.c sqlite3.h SOURCE)
recovery=(sqlite3recover.c sqlite3recover.h dbdata.c sqlite3ext.h)

has_all() {
  local f
  for f in "$@"; do [ -f "$ZARVIK_SQLITE_DIR/$f" ] || return 1; done
}

if has_all "${amalgamation[@]}" "${recovery[@]}"; then
  exit 0
fi

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi

# apt-get source needs a deb-src entry; add bookworm's only when none exists.
if ! grep -rqsE '^\s*(deb-src\b|Types:.*\bdeb-src\b)' /etc/apt/sources.list /etc/apt/sources.list.d/; then
  echo "setup: adding a deb-src entry for bookworm"
  "${sudo_cmd[@]}" tee /etc/apt/sources.list.d/zarvik-deb-src.sources >/dev/null <<'SRC'
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: bookworm bookworm-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg

Types: deb-src
URIs: http://deb.debian.org/debian-security
Suites: bookworm-security
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
SRC
  "${sudo_cmd[@]}" apt-get update -qq
fi

work=$ZARVIK_THIRD_PARTY/sqlite-source
rm -rf "$work"
mkdir -p "$work"
(
  cd "$work"
  # Root's downloads cannot be handed to apt's sandbox user in a private folder.
  apt-get source -qq -o APT::Sandbox::User=root sqlite3 >/dev/null ||
    { "${sudo_cmd[@]}" apt-get update -qq && apt-get source -qq -o APT::Sandbox::User=root sqlite3 >/dev/null; }
  src=$(find . -maxdepth 1 -mindepth 1 -type d -name 'sqlite3-*' | head -n 1)
  [ -n "$src" ] || { echo "setup: apt-get source sqlite3 gave no source tree" >&2; exit 1; }
  src=$(basename "$src")
  rm -rf "$ZARVIK_SQLITE_DIR.tmp"
  mkdir -p "$ZARVIK_SQLITE_DIR.tmp"
  if has_all "${amalgamation[@]}" && [ "$(cat "$ZARVIK_SQLITE_DIR/SOURCE")" = "$src" ]; then
    # The same source's amalgamation, kept with its times so nothing rebuilds.
    for f in "${amalgamation[@]}"; do cp -p "$ZARVIK_SQLITE_DIR/$f" "$ZARVIK_SQLITE_DIR.tmp/"; done
  else
    mkdir -p bld
    (
      cd bld
      echo "setup: building the SQLite amalgamation from $src"
      "../$src/configure" --quiet >/dev/null
      make -s sqlite3.c >/dev/null
      cp sqlite3.c sqlite3.h "$ZARVIK_SQLITE_DIR.tmp/"
    )
    echo "$src" > "$ZARVIK_SQLITE_DIR.tmp/SOURCE"
  fi
  echo "setup: keeping the SQLite recovery extension from $src"
  cp "$src"/ext/recover/sqlite3recover.c "$src"/ext/recover/sqlite3recover.h "$src"/ext/recover/dbdata.c \
    "$src"/src/sqlite3ext.h "$ZARVIK_SQLITE_DIR.tmp/"
)
rm -rf "$ZARVIK_SQLITE_DIR"
mv "$ZARVIK_SQLITE_DIR.tmp" "$ZARVIK_SQLITE_DIR"
rm -rf "$work"
