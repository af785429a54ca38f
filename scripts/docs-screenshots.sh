#!/usr/bin/env bash
# Takes the README's screenshots of the dialogs under Xvfb: the program runs
# in the project's run prefix with AppData pointed at a throwaway folder, and
# xdotool types and presses keys as a person would. Writes docs/*.png.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
. "$here/env.sh"

"$here/setup.sh"
ensure_packages xdotool
"$here/wine-prefix.sh" run
"$here/build.sh" win zarvik

export WINEPREFIX=$ZARVIK_WINE_DIR/run WINEARCH=win64 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
exe=$ZARVIK_BUILD/win/app/zarvik.exe
docs=$ZARVIK_ROOT/docs
mkdir -p "$docs"

# Wine rebuilds Shell Folders from User Shell Folders: point both at the
# throwaway folder, and put both back afterwards.
folders='HKCU\Software\Microsoft\Windows\CurrentVersion\Explorer'
folder_keys=("$folders\Shell Folders" "$folders\User Shell Folders")
folder_types=(REG_SZ REG_EXPAND_SZ)
old=()
for k in "${folder_keys[@]}"; do
  old+=("$(env -u DISPLAY wine reg query "$k" /v AppData 2>/dev/null | tr -d '\r' | sed -n 's/.*REG_[A-Z_]*SZ *//p')")
done
data=$(mktemp -d "$WINEPREFIX/drive_c/zarvik-docs.XXXXXX")
for k in "${folder_keys[@]}"; do
  env -u DISPLAY wine reg add "$k" /v AppData /d "C:\\$(basename "$data")" /f >/dev/null 2>&1
done

display=:$((90 + RANDOM % 100))
Xvfb "$display" -screen 0 640x480x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
cleanup() {
  wineserver -k 2>/dev/null || true
  kill $xvfb 2>/dev/null || true
  for i in 0 1; do
    [ -n "${old[$i]}" ] &&
      env -u DISPLAY wine reg add "${folder_keys[$i]}" /v AppData /t "${folder_types[$i]}" /d "${old[$i]}" /f >/dev/null 2>&1
  done
  wineserver -k 2>/dev/null || true
  rm -rf "$data"
}
trap cleanup EXIT
export DISPLAY=$display
sleep 1

start() {
  wine explorer /desktop=zarvik,640x480 "$exe" >/dev/null 2>&1 &
  sleep 5
  # Xvfb has no window manager: keys go to the window under the pointer.
  xdotool mousemove 320 470
}
shot() {  # the screen, trimmed to the dialogs on the desktop's plain background
  sleep 1.5
  import -window root -crop 640x480+0+0 png:- | convert - -fuzz 3% -trim +repage "$docs/$1.png"
  echo "screenshot: docs/$1.png"
}
keys() { xdotool key --delay 120 "$@"; sleep 0.5; }

start
shot set-password
# The 确定 button has the focus first; the fields follow it in tab order.
keys Tab; xdotool type --delay 80 'secret1'; keys Tab; xdotool type --delay 80 'secret1'; keys Return
sleep 2
shot main-window
keys Tab Tab Tab space       # search field -> list -> add -> change password
shot change-password
keys Escape Tab space        # -> about
shot about
keys Escape Escape           # leave the main window: the program ends
sleep 3
wineserver -w 2>/dev/null || true
start
shot login
keys Escape
