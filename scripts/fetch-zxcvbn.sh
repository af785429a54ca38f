#!/usr/bin/env bash
# Fetches Debian bookworm's haskell-zxcvbn-c source package and keeps the
# zxcvbn-c library from it in build/third_party/zxcvbn-c: the C sources
# (zxcvbn.c, zxcvbn.h), the dictionary generator (dict-generate.cpp), its
# word lists, the upstream COPYRIGHT and Debian's copyright file (the word
# lists' licences). The source is never committed; the build generates the
# dictionary from the word lists (cmake/zxcvbn.cmake).
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
. "$here/env.sh"

target=$ZARVIK_THIRD_PARTY/zxcvbn-c
kept=(zxcvbn.c zxcvbn.h dict-generate.cpp words-english.txt words-10k-pass.txt words-female.txt
  words-male.txt words-surname.txt COPYRIGHT)

has_all() {
  local f
  for f in "${kept[@]}" debian-copyright SOURCE; do [ -f "$target/$f" ] || return 1; done
}
has_all && exit 0

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi

# scripts/fetch-sqlite.sh has added a deb-src entry where none was.
work=$ZARVIK_THIRD_PARTY/zxcvbn-source
rm -rf "$work"
mkdir -p "$work"
(
  cd "$work"
  # Root's downloads cannot be handed to apt's sandbox user in a private folder.
  apt-get source -qq -o APT::Sandbox::User=root haskell-zxcvbn-c >/dev/null ||
    { "${sudo_cmd[@]}" apt-get update -qq && apt-get source -qq -o APT::Sandbox::User=root haskell-zxcvbn-c >/dev/null; }
  src=$(find . -maxdepth 1 -mindepth 1 -type d -name 'haskell-zxcvbn-c-*' | head -n 1)
  [ -n "$src" ] || { echo "setup: apt-get source haskell-zxcvbn-c gave no source tree" >&2; exit 1; }
  src=$(basename "$src")
  echo "setup: keeping zxcvbn-c from $src"
  rm -rf "$target.tmp"
  mkdir -p "$target.tmp"
  for f in "${kept[@]}"; do cp "$src/$f" "$target.tmp/"; done
  cp "$src/debian/copyright" "$target.tmp/debian-copyright"
  dpkg-parsechangelog -l "$src/debian/changelog" -S Version | sed "s/^/haskell-zxcvbn-c /" >"$target.tmp/SOURCE"
)
rm -rf "$target"
mv "$target.tmp" "$target"
rm -rf "$work"
