#!/usr/bin/env bash
# Starts a Windows program under Wine on a virtual display (Xvfb), waits for
# its first window, saves a screenshot of the screen and prints where.
# Usage: screenshot.sh program.exe output.png [seconds to wait]
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
. "$here/env.sh"
. "$here/wine-lib.sh"
exe=${1:?program}
out=${2:?output png}
wait_s=${3:-8}
mkdir -p "$(dirname "$out")"
export WINEPREFIX=${WINEPREFIX:-$ZARVIK_WINE_DIR/run} WINEDEBUG=${WINEDEBUG:--all}
XVFB_PID=
trap '[ -z "$XVFB_PID" ] || kill "$XVFB_PID" 2>/dev/null || true; wineserver -k 2>/dev/null || true' EXIT
start_xvfb -screen 0 640x480x24
# Wine's virtual desktop draws window frames and captions itself, since
# Xvfb has no window manager.
wine explorer /desktop=zarvik,640x480 "$exe" >/dev/null 2>&1 &
# The program's first window may take a while; there is no telling which
# window it is, so the wait is the caller's.
sleep "$wait_s"
import -window root "$out"
echo "screenshot: $out"
