#!/usr/bin/env bash
# Takes the README's screenshots under Xvfb, at 100 % and again at 150 %
# (96 and 144 DPI): the program runs in the project's run prefix with AppData
# pointed at a throwaway folder, and xdotool clicks and types as a person
# would. Before each input the script asks window_probe (from outside the
# program) where the part to click stands, and waits until the window is
# active and the keyboard focus where the input must go; typed text is read
# back and typed again when it did not come. Before each shot it waits, for a
# bounded time, until the probe finds the state the picture's caption
# names, and it stops with a clear line when that state does not come.
# Writes docs/*.png (the 150 % pictures end in -150), each cropped to the
# windows it shows. ZARVIK_SHOT_DPIS lists other DPIs for the login and
# after (default "96 144"), ZARVIK_SHOT_DIR another folder for the pictures.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
. "$here/env.sh"
. "$here/wine-lib.sh"

"$here/setup.sh"
ensure_packages xdotool
"$here/wine-prefix.sh" run
"$here/build.sh" win zarvik window_probe

export WINEPREFIX=$ZARVIK_WINE_DIR/run WINEARCH=win64 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
export ZARVIK_DESKTOP=zarvik LC_ALL=C.UTF-8
# One run at a time in the run prefix: each changes its settings.
exec 9>"$WINEPREFIX/.docs-screenshots.lock"
flock -n 9 || { echo "docs-screenshots: another run is taking pictures in $WINEPREFIX" >&2; exit 1; }
exe=$ZARVIK_BUILD/win/app/zarvik.exe
probe_exe=$ZARVIK_BUILD/win/tests/window_probe.exe
docs=${ZARVIK_SHOT_DIR:-$ZARVIK_ROOT/docs}
mkdir -p "$docs"

# Settings changed for the pictures, put back afterwards: AppData (Wine
# rebuilds Shell Folders from User Shell Folders, so both) and the DPI.
folders='HKCU\Software\Microsoft\Windows\CurrentVersion\Explorer'
setting_keys=("$folders\Shell Folders" "$folders\User Shell Folders" 'HKCU\Control Panel\Desktop')
setting_values=(AppData AppData LogPixels)
setting_types=(REG_SZ REG_EXPAND_SZ REG_DWORD)
# A value, empty when there is none; a REG_DWORD's in decimal.
reg_get() {
  local value
  value=$(env -u DISPLAY wine reg query "$1" /v "$2" 2>/dev/null | tr -d '\r' | sed -n 's/.*REG_[A-Z_]* *//p') || true
  case "$value" in 0x*) printf '%d\n' "$value" ;; *) printf '%s\n' "$value" ;; esac
}
reg_set() { env -u DISPLAY wine reg add "$1" /v "$2" /t "$3" /d "$4" /f >/dev/null 2>&1; }
old=()
for i in 0 1 2; do old+=("$(reg_get "${setting_keys[$i]}" "${setting_values[$i]}")"); done
data=$(mktemp -d "$WINEPREFIX/drive_c/zarvik-docs.XXXXXX")
for i in 0 1; do reg_set "${setting_keys[$i]}" AppData "${setting_types[$i]}" "C:\\$(basename "$data")"; done

XVFB_PID=
cleanup() {
  wineserver -k 2>/dev/null || true
  [ -z "$XVFB_PID" ] || kill "$XVFB_PID" 2>/dev/null || true
  for i in 0 1 2; do
    if [ -n "${old[$i]}" ]; then
      reg_set "${setting_keys[$i]}" "${setting_values[$i]}" "${setting_types[$i]}" "${old[$i]}"
    elif [ "$i" = 2 ]; then
      env -u DISPLAY wine reg delete "${setting_keys[2]}" /v LogPixels /f >/dev/null 2>&1 || true
    fi
  done
  wineserver -k 2>/dev/null || true
  rm -rf "$data"
}
trap cleanup EXIT
start_xvfb -screen 0 1600x1200x24

fail() { echo "docs-screenshots: $*" >&2; exit 1; }
INPUT_PROBE=$probe_exe INPUT_SECONDS=30 INPUT_NAME=docs-screenshots
. "$here/input-lib.sh"
# The same, failing after 30 seconds: await <what it is> <probe arguments>.
# (Assign what it prints: a failure inside a command's argument would not stop the script.)
await() {
  local what=$1 out
  shift
  out=$(holds 30 "$@") || { printf '%s\n' "$out" >&2; fail "$what did not come within 30 s"; }
  printf '%s\n' "$out"
}
# Polls until a window is gone: gone <caption>.
gone() {
  local end=$((SECONDS + 30))
  while probe window "$1" >/dev/null; do
    [ $SECONDS -lt $end ] || fail "the window $1 did not close within 30 s"
    sleep 0.3
  done
}
# A left click in the middle of the part the probe names, once its window
# is active.
click() {
  local point
  if [ "$1" = control ]; then focused "$2" any; else focused "$main" any; fi
  point=$(await "the place to click ($*)" point "$@")
  xdotool mousemove ${point% *} ${point#* } click 1
  xdotool mousemove 2 2
}
typed() { xdotool type --delay 40 "$1"; }
# Types the text into the open cell (row, column) piece by piece: a run of
# ASCII characters at once, any other character alone (xdotool types those
# through a remapped key, which a busy Wine can miss). After each piece the
# cell must show the text so far; a piece that did not come is typed again.
enter() {
  local row=$1 column=$2 text=$3 done="" rest=$3 piece try
  while [ -n "$rest" ]; do
    if [[ $rest =~ ^([\ -~]+) ]]; then piece=${BASH_REMATCH[1]}; else piece=${rest:0:1}; fi
    for try in 1 2 3 4; do
      typed "$piece"
      holds 5 editor "$row" "$column" "$done$piece" >/dev/null && break
      [ "$try" -lt 4 ] || fail "the text $text did not reach the open cell ($row, $column)"
      probe set-editor "$done" >/dev/null
    done
    done+=$piece
    rest=${rest:${#piece}}
  done
}
# The screen cropped to the smallest rectangle holding the geometries given.
shot() {
  local name=$1 crop
  shift
  crop=$(printf '%s\n' "$@" | awk -F'[x+]' '
    NR == 1 || $3 < l { l = $3 } NR == 1 || $4 < t { t = $4 }
    NR == 1 || $3 + $1 > r { r = $3 + $1 } NR == 1 || $4 + $2 > b { b = $4 + $2 }
    END { printf "%dx%d+%d+%d", r - l, b - t, l, t }')
  sleep 0.5  # the last paint after the state came
  import -window root -crop "$crop" +repage png:"$docs/$name$suffix.png"
  echo "screenshot: $docs/$name$suffix.png ($crop, $(stat -c %s "$docs/$name$suffix.png") bytes)"
}
start() {
  # Each start opens at the design's place and size: the place a start
  # before kept is forgotten.
  env -u DISPLAY wine reg delete 'HKCU\Software\zarvik' /v WindowPlacement /f >/dev/null 2>&1 || true
  wine explorer /desktop=zarvik,$1 "$exe" >/dev/null 2>&1 &
}

main=竹影保险箱
records=(
  "网上银行|zhang.san|Bank-2024!" "Gmail 邮箱|zhangsan@example.com|g-mail-pw" "淘宝|zhangsan88|taobao#1"
  "GitHub|zhangsan-dev|gh-token-77" "支付宝|138-0000-0000|zfb@pay" "Outlook Mail|z.san@example.org|outlook99"
  "公司 VPN|zsan|vpn-Secure1" "微信|zhangsan_wx|wx-2024" "Steam|zs_gamer|steam!game"
  "京东|zhangsan_jd|jd.buy.1" "163 mail|zhangsan@163.example|netease-5" "家里路由器|admin|router@home"
)

# The first start at 100 %: the password is set, then the records are typed
# in as a person adds them: the add button appends the new-record row and
# opens its name cell, Tab moves to the next cell and Enter ends the row.
suffix=
reg_set "${setting_keys[2]}" LogPixels REG_DWORD 96
start 1600x1200
dialog=$(await "the set-password dialog" window 设置登录密码)
# The picture shows the strength line of the password typed.
click control 设置登录密码 1006; type_into 设置登录密码 1006 Bamboo-Shade-37
await "the strength line" control 设置登录密码 1050 "强度：一般 — 被复制的密码文件几天内就能被猜出" >/dev/null
shot set-password "$dialog"
click control 设置登录密码 1007; type_into 设置登录密码 1007 Bamboo-Shade-37
press 设置登录密码 1007 Return
await "the main window" window "$main" >/dev/null
i=0
for record in "${records[@]}"; do
  IFS='|' read -r name user password <<<"$record"
  click button 1005
  await "the new record's name cell open" editor $i 0 >/dev/null
  enter $i 0 "$name"; press "$main" any Tab
  await "the new record's user name cell open" editor $i 1 >/dev/null
  enter $i 1 "$user"; press "$main" any Tab
  await "the new record's password cell open" editor $i 2 >/dev/null
  enter $i 2 "$password"; press "$main" any Return
  i=$((i + 1))
done
press "$main" any Escape    # leave the main window: the program ends
gone "$main"
timeout 120 wineserver -w 2>/dev/null || true

# The next starts, at 100 % and at 150 %: the login, then the records.
for dpi in ${ZARVIK_SHOT_DPIS:-96 144}; do
  suffix=$([ "$dpi" = 96 ] || echo "-$((dpi * 100 / 96))")
  reg_set "${setting_keys[2]}" LogPixels REG_DWORD $dpi
  start 1600x1200
  login=$(await "the login dialog" window 竹影保险箱登录)
  shot login "$login"
  # A wrong password first: the line under the button tells the wait.
  click control 竹影保险箱登录 1002; type_into 竹影保险箱登录 1002 secret2
  press 竹影保险箱登录 1002 Return
  await "the line after a wrong password" control 竹影保险箱登录 1018 "密码错误，请等待1秒后重试，还可以尝试6次。" >/dev/null
  shot login-wrong-password "$login"
  # When the wait ends the rejected text is selected in the field again.
  await "the password field after the wait" control 竹影保险箱登录 1002 >/dev/null
  type_into 竹影保险箱登录 1002 Bamboo-Shade-37; press 竹影保险箱登录 1002 Return
  window=$(await "the main window" window "$main")
  await "the records in store order" keyword "" >/dev/null
  shot main-window "$window"

  click search
  type_into "$main" 1000 MAIL  # capitals find the names with "mail" in any case
  await "the names with \"mail\" first under the keyword MAIL" keyword MAIL
  shot main-window-keyword "$window"
  press "$main" 1000 BackSpace BackSpace BackSpace BackSpace
  await "the cleared search field" keyword "" >/dev/null

  # A masked cell opens with its stored value; a change is confirmed first.
  click cell 0 2
  await "the first record's password open" editor 0 2
  shot edit-cell "$window"
  enter 0 2 'Bank-2025!'; press "$main" any Return
  box=$(await "the question before the change" box '确认修改"Bank-2024!"到"Bank-2025!"么?')
  shot confirm-change "$window" "$box"
  press zarvik any n           # No: the stored password stays
  gone zarvik
  press "$main" any Escape    # Enter had moved the editor on to the next row
  await "the editor closed" editor none >/dev/null

  # The password cell's own menu, with 生成随机密码.
  click cell 0 2
  await "the first record's password open" editor 0 2 >/dev/null
  point=$(await "the open password cell" point cell 0 2)
  xdotool mousemove ${point% *} ${point#* } click 3
  menu=$(await "the password cell's menu" menu)
  shot edit-cell-menu "$window" "$menu"
  xdotool key Escape          # the menu closes, then the cell
  await "the menu closed" menu none >/dev/null
  press "$main" any Escape
  await "the editor closed" editor none >/dev/null

  click button 1005            # the new-record row, last, its name open
  await "the new-record row's name open" editor ${#records[@]} 0 >/dev/null
  shot main-window-new-record "$window"
  press "$main" any Escape
  await "the editor closed" editor none >/dev/null

  click button 1010
  dialog=$(await "the change-password dialog" window 修改登录密码)
  click control 修改登录密码 1011; type_into 修改登录密码 1011 woaini1314
  await "the strength line" control 修改登录密码 1050 "强度：很弱 — 被复制的密码文件几秒内就能被猜出" >/dev/null
  shot change-password "$window" "$dialog"
  press 修改登录密码 any Escape
  gone 修改登录密码
  click button 1015
  dialog=$(await "the about box" window 关于竹影保险箱)
  shot about "$window" "$dialog"
  press 关于竹影保险箱 any Escape
  gone 关于竹影保险箱

  # The window grows by its lower right corner, dragged as a person drags it.
  focused "$main" any
  read -r w h x y < <(tr 'x+' '  ' <<<"$window")
  xdotool mousemove $((x + w - 3)) $((y + h - 3)) mousedown 1
  xdotool mousemove $((x + w + 240)) $((y + h + 200)) mouseup 1
  xdotool mousemove 2 2
  grown=$window
  for _ in $(seq 100); do
    grown=$(probe window "$main")
    [ "$grown" = "$window" ] || break
    sleep 0.3
  done
  [ "$grown" != "$window" ] || fail "the main window did not grow within 30 s"
  sleep 1  # the drag's last sizes
  shot main-window-large "$(probe window "$main")"
  press "$main" any Escape    # the main window ends, and the program
  gone "$main"
  timeout 120 wineserver -w 2>/dev/null || true
done

# Records in from a browser's export through the system menu, at 100 %: the
# one question before the import, and the password asked again before an
# export, under its warning.
suffix=
reg_set "${setting_keys[2]}" LogPixels REG_DWORD 96
printf '%s\r\n' 'name,url,username,password,note' \
  '网上银行,https://bank.example.cn/,zhang.san,Bank-2024!,' \
  ',https://www.bilibili.com/,zhangsan_bili,bili-2024,' \
  '爱奇艺,https://www.iqiyi.com/,13800000000,iqiyi#pw,会员12月到期' \
  ',https://empty.example/,,,' \
  '12306,https://www.12306.cn/,zhangsan12306,train-go-1,' >"$data/chrome-passwords.csv"
start 1600x1200
await "the login dialog" window 竹影保险箱登录 >/dev/null
click control 竹影保险箱登录 1002; type_into 竹影保险箱登录 1002 Bamboo-Shade-37
press 竹影保险箱登录 1002 Return
window=$(await "the main window" window "$main")
await "the records in store order" keyword "" >/dev/null
press "$main" any alt+space  # the system menu, then its 导入记录
await "the system menu" menu >/dev/null
xdotool key i
await "the open-file dialog" window 导入记录 >/dev/null
type_into 导入记录 any "C:\\$(basename "$data")\\chrome-passwords.csv"
press 导入记录 any Return
box=$(await "the question before the import" box \
  $'将导入3条记录。\n\n跳过：1条没有用户名和密码，1条与已有记录或前面的行相同。\n不保存的内容：1条的备注，2条的网址。\n\n文件编码：UTF-8\n第一条记录的名称：www.bilibili.com\n\n是否导入?')
shot import-question "$window" "$box"
press zarvik any y
await "the message after the import" box '已导入3条记录。' >/dev/null
press zarvik any Return
gone zarvik
press "$main" any alt+space  # the system menu, then its 导出记录
await "the system menu" menu >/dev/null
xdotool key e
dialog=$(await "the export's password dialog" window 导出记录)
shot export-password "$window" "$dialog"
press 导出记录 any Escape
gone 导出记录
press "$main" any Escape    # the main window ends, and the program
gone "$main"
timeout 120 wineserver -w 2>/dev/null || true
