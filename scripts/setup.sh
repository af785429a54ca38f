#!/usr/bin/env bash
# One-time (and repeatable) preparation of a Debian 12 machine for building
# and testing zarvik: Debian packages and SQLite's source. The Wine prefixes
# come from scripts/wine-prefix.sh.
# Safe to run again: every step checks first and does only what is missing.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
. "$here/env.sh"

ensure_packages \
  build-essential cmake ninja-build pkg-config \
  g++-mingw-w64-x86-64 binutils-mingw-w64-x86-64 mingw-w64-x86-64-dev \
  googletest \
  wine wine64 fonts-wine \
  xvfb xauth imagemagick x11-utils \
  fonts-wqy-microhei \
  dpkg-dev tcl clang-format \
  sqlite3

"$here/fetch-sqlite.sh"
"$here/fetch-zxcvbn.sh"
