#!/usr/bin/env bash
# Builds zarvik.exe and runs it under Wine: on the person's display when
# there is one, otherwise under Xvfb, saving a screenshot of its first window.
# Installs what is missing first; safe to run again.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
. "$here/env.sh"

"$here/setup.sh"
"$here/wine-prefix.sh" run
# Only the program: the tests and benchmarks are the test command's to build.
"$here/build.sh" win zarvik

exe=$ZARVIK_BUILD/win/app/zarvik.exe
if [ ! -f "$exe" ]; then
  echo "run: the engine, codec and record store are built and tested (scripts/test.sh);"
  echo "run: zarvik.exe itself arrives with the start-up and its dialogs."
  exit 0
fi

export WINEPREFIX=$ZARVIK_WINE_DIR/run WINEARCH=win64 WINEDEBUG=${WINEDEBUG:--all} WINEDLLOVERRIDES="mscoree,mshtml="
if [ -n "${DISPLAY:-}" ]; then
  exec wine "$exe"
fi
exec "$here/screenshot.sh" "$exe" "$ZARVIK_BUILD/screenshots/first-window.png"
