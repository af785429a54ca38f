#!/usr/bin/env bash
# Starts a Windows program under Wine on a virtual display (Xvfb), waits for
# its first window to stand on the desktop, saves a screenshot of the screen
# and prints where.
# Usage: screenshot.sh program.exe output.png [most seconds to wait]
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
. "$here/env.sh"
. "$here/wine-lib.sh"
exe=${1:?program}
out=${2:?output png}
wait_s=${3:-60}
mkdir -p "$(dirname "$out")"
export WINEPREFIX=${WINEPREFIX:-$ZARVIK_WINE_DIR/run} WINEDEBUG=${WINEDEBUG:--all}
XVFB_PID=
trap '[ -z "$XVFB_PID" ] || kill "$XVFB_PID" 2>/dev/null || true; wineserver -k 2>/dev/null || true' EXIT
start_xvfb -screen 0 640x480x24
# Wine's virtual desktop draws window frames and captions itself, since
# Xvfb has no window manager.
wine explorer /desktop=zarvik,640x480 "$exe" >/dev/null 2>&1 &
# Which window comes first is not known, only that something then stands on
# the desktop's plain background, and that it settles.
shot=$(mktemp --suffix=.png)
something_on_desktop() {
  local width height
  import -window root "$shot" 2>/dev/null || return 1
  read -r width height < <(convert "$shot" -fuzz 3% -trim -format '%w %h\n' info: 2>/dev/null) || return 1
  [ "$width" -ge 50 ] && [ "$height" -ge 50 ]
}
if ! poll "$wait_s" something_on_desktop; then
  rm -f "$shot"
  echo "screenshot: no window within $wait_s s" >&2
  exit 1
fi
rm -f "$shot"
settled_screenshot "$out" 640x480+0+0
echo "screenshot: $out"
