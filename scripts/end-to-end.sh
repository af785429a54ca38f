#!/usr/bin/env bash
# Runs the end-to-end test program against the built zarvik.exe in a
# throwaway copy of the test prefix (null graphics driver), so that nothing
# the program or the test writes stays behind.
#   end-to-end.sh <end_to_end_tests.exe> <zarvik.exe>
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
. "$here/env.sh"
. "$here/wine-lib.sh"
driver=${1:?usage: end-to-end.sh <end_to_end_tests.exe> <zarvik.exe>}
program=${2:?usage: end-to-end.sh <end_to_end_tests.exe> <zarvik.exe>}

work=$(mktemp -d)
export WINEPREFIX=$work/prefix ZARVIK_WINEPREFIX=$work/prefix WINEARCH=win64 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=;winedbg.exe=d"
cleanup() {
  wineserver -k 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
cp -a "$ZARVIK_WINE_DIR/test" "$WINEPREFIX"
wineserver -p 2>/dev/null || true
env -u DISPLAY wine wineboot </dev/null >/dev/null 2>&1 || true

# The program runs as the test's child, so it gets a Windows path.
"$here/wine-gtest.sh" "$driver" "$(windows_path "$program")"
