#!/usr/bin/env bash
# Starts a Windows program under Wine on a virtual display (Xvfb), waits for
# its first window, saves a screenshot of the screen and prints where.
# Usage: screenshot.sh program.exe output.png [seconds to wait]
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
. "$here/env.sh"
exe=${1:?program}
out=${2:?output png}
wait_s=${3:-8}
mkdir -p "$(dirname "$out")"
export WINEPREFIX=${WINEPREFIX:-$ZARVIK_WINE_DIR/run} WINEDEBUG=${WINEDEBUG:--all}
display=:$((90 + RANDOM % 100))
Xvfb "$display" -screen 0 640x480x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
trap 'kill $xvfb 2>/dev/null || true; wineserver -k 2>/dev/null || true' EXIT
sleep 1
# Wine's virtual desktop draws window frames and captions itself, since
# Xvfb has no window manager.
DISPLAY=$display wine explorer /desktop=zarvik,640x480 "$exe" >/dev/null 2>&1 &
sleep "$wait_s"
DISPLAY=$display import -window root "$out"
echo "screenshot: $out"
