#!/usr/bin/env bash
# Builds everything and runs every test: the native build (engine and codec
# under AddressSanitizer and UBSan) and the Windows build under Wine.
# Installs what is missing first; safe to run again.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
. "$here/env.sh"

"$here/setup.sh"
"$here/check-format.sh"
"$here/check-includes.sh"
"$here/check-texts.sh"
"$here/wine-prefix.sh" test

"$here/build.sh" native
"$here/build.sh" win

# One Wine server for the whole run, so that each test program starts fast.
# Wine's own background processes start here, away from the tests' output
# (CTest would otherwise wait for them to close it).
export WINEPREFIX=$ZARVIK_WINE_DIR/test WINEARCH=win64 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=;winedbg.exe=d"
wineserver -p 2>/dev/null || true
trap 'wineserver -k 2>/dev/null || true' EXIT
env -u DISPLAY wine wineboot </dev/null >/dev/null 2>&1 || true

status=0
ctest --test-dir "$ZARVIK_BUILD/native" --output-on-failure || status=1
ctest --test-dir "$ZARVIK_BUILD/win" --output-on-failure || status=1
# SQLite's own tests over the codec, every main database keyed.
"$here/sqlite-suite.sh" || status=1
# The release (installer and portable archive), in a Wine prefix of its own.
"$here/release-test.sh" || status=1
exit $status
