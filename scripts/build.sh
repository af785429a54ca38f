#!/usr/bin/env bash
# Configures and builds one of the two builds:
#   win     - the Windows program and its tests (mingw-w64), in build/win
#   native  - engine, codec and engine access with sanitizers, in build/native
# Extra arguments are passed to ninja (e.g. a target name).
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
. "$here/env.sh"

kind=${1:?usage: build.sh win|native [ninja targets...]}
shift
case "$kind" in
  win) args=(-DCMAKE_TOOLCHAIN_FILE="$ZARVIK_ROOT/cmake/mingw-w64.cmake") ;;
  native) args=(-DZARVIK_SANITIZE=ON) ;;
  *) echo "usage: build.sh win|native" >&2; exit 2 ;;
esac
dir=$ZARVIK_BUILD/$kind
if [ ! -f "$dir/build.ninja" ]; then
  cmake -S "$ZARVIK_ROOT" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${args[@]}" >/dev/null
fi
ninja -C "$dir" "$@"
