#!/usr/bin/env bash
# Runs one GoogleTest program under Wine at another display scale: in a
# throwaway copy of the test prefix whose system DPI (LogPixels) is the one
# given. The program finds that DPI in ZARVIK_TEST_DPI to check that it got it.
#   wine-dpi-gtest.sh <dpi> <program.exe> [arguments...]
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
. "$here/env.sh"
dpi=${1:?usage: wine-dpi-gtest.sh <dpi> <program.exe> [arguments...]}
shift

use_throwaway_test_prefix
env -u DISPLAY wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$dpi" /f >/dev/null 2>&1
ZARVIK_TEST_DPI=$dpi "$here/wine-gtest.sh" "$@"
