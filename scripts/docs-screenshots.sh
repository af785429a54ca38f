#!/usr/bin/env bash
# Takes the README's screenshots of the dialogs under Xvfb: the program runs
# in the project's run prefix with AppData pointed at a throwaway folder, and
# xdotool types and presses keys as a person would. Writes docs/*.png.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
. "$here/env.sh"
. "$here/wine-lib.sh"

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

XVFB_PID=
cleanup() {
  wineserver -k 2>/dev/null || true
  [ -z "$XVFB_PID" ] || kill "$XVFB_PID" 2>/dev/null || true
  for i in 0 1; do
    [ -n "${old[$i]}" ] &&
      env -u DISPLAY wine reg add "${folder_keys[$i]}" /v AppData /t "${folder_types[$i]}" /d "${old[$i]}" /f >/dev/null 2>&1
  done
  wineserver -k 2>/dev/null || true
  rm -rf "$data"
}
trap cleanup EXIT
start_xvfb -screen 0 640x480x24

window_shown() { [ -n "$(xdotool search --name "$1" 2>/dev/null)" ]; }
wait_window() {  # title (a regular expression)
  poll 120 window_shown "$1" || { echo "docs-screenshots: no window named $1 appeared" >&2; exit 1; }
}
start() {  # the caption of the dialog the program opens with
  wine explorer /desktop=zarvik,640x480 "$exe" >/dev/null 2>&1 &
  wait_window "$1"
  # Xvfb has no window manager: keys go to the window under the pointer.
  xdotool mousemove 320 470
}
shot() {  # the screen, trimmed to the dialogs on the desktop's plain background
  settled_screenshot "$docs/$1.png" 640x480+0+0
  echo "screenshot: docs/$1.png"
}
keys() { xdotool key --delay 120 "$@"; sleep 0.5; }
typed() { xdotool type --delay 60 "$1"; sleep 0.3; }
# A left click at x, y of the screen; the pointer then goes back out of the way.
click() { xdotool mousemove "$1" "$2" click 1; sleep 0.5; xdotool mousemove 320 470; sleep 0.3; }

# Where the main window's parts stand on the screen: the window opens at the
# desktop's top left. The buttons' centres, the search field's, and the
# record list's first row top, row height (32 pixels of image and one of
# grid line) and the number of rows it shows whole.
change_button=(58 43) add_button=(195 43) about_button=(323 43) search_field=(315 78)
row_top=121 row_height=33 rows_shown=7

# The records typed in, as a person adds them: the add button appends the
# new-record row and scrolls to it, a click on its name cell opens the
# editor there, Tab moves to the next cell and Enter ends the row.
records=(
  "网上银行|zhang.san|Bank-2024!" "Gmail 邮箱|zhangsan@example.com|g-mail-pw" "淘宝|zhangsan88|taobao#1"
  "GitHub|zhangsan-dev|gh-token-77" "支付宝|138-0000-0000|zfb@pay" "Outlook Mail|z.san@example.org|outlook99"
  "公司 VPN|zsan|vpn-Secure1" "微信|zhangsan_wx|wx-2024" "Steam|zs_gamer|steam!game"
  "京东|zhangsan_jd|jd.buy.1" "163 mail|zhangsan@163.example|netease-5" "家里路由器|admin|router@home"
)

start '^设置登录密码$'
shot set-password
# The 确定 button has the focus first; the fields follow it in tab order.
keys Tab; typed 'secret1'; keys Tab; typed 'secret1'; keys Return
wait_window '^竹影保险箱$'
i=0
for record in "${records[@]}"; do
  IFS='|' read -r name user password <<<"$record"
  click "${add_button[@]}"
  slot=$((i < rows_shown ? i : rows_shown - 1))
  click 60 $((row_top + slot * row_height + row_height / 2))
  typed "$name"; keys Tab; typed "$user"; keys Tab; typed "$password"; keys Return
  i=$((i + 1))
done
keys Escape                  # leave the main window: the program ends
timeout 120 wineserver -w 2>/dev/null || true

# The next start: the login, then the records as they load.
start '^竹影保险箱登录$'
shot login
# The login dialog stands at the top left too; its button has the focus first.
click 157 99                 # the password field
typed 'secret1'; keys Return
wait_window '^竹影保险箱$'
shot main-window
click "${search_field[@]}"
typed 'MAIL'                 # capitals find the names with "mail" in any case
shot main-window-keyword
keys BackSpace BackSpace BackSpace BackSpace
# A masked cell opens with its stored value; a change is confirmed first.
click 300 $((row_top + row_height / 2))   # the first record's password
shot edit-cell
typed 'Bank-2025!'; keys Return
shot confirm-change
keys n                       # No: the stored password stays
keys Escape                  # Enter had moved the editor on to the next row
click "${add_button[@]}"     # the new-record row, last
shot main-window-new-record
click "${change_button[@]}"
shot change-password
keys Escape
click "${about_button[@]}"
shot about
keys Escape Escape
