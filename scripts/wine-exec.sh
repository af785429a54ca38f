#!/usr/bin/env bash
# Runs a Windows program under Wine in the project's headless test prefix
# (null graphics driver). Used by CTest as the cross-compiling emulator.
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
. "$here/env.sh"
export WINEPREFIX=${ZARVIK_WINEPREFIX:-$ZARVIK_WINE_DIR/test}
export WINEARCH=win64 WINEDEBUG=${WINEDEBUG:--all} WINEDLLOVERRIDES="mscoree,mshtml=;winedbg.exe=d"
unset DISPLAY
exec wine "$@"
