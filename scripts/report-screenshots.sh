#!/usr/bin/env bash
# Takes pictures of the password report (密码体检) under Xvfb, at 100 % and
# at 150 % (96 and 144 DPI), with more findings than its list shows: the
# program runs in the project's run prefix with AppData pointed at a
# throwaway folder; the first start sets the login password and imports a
# browser's export of records with every kind of finding (through the system
# menu), and the report is opened from a record's context menu. xdotool
# clicks and types as a person would, window_probe says where to click and
# when a state has come (as scripts/docs-screenshots.sh does). Writes
# password-report.png and password-report-150.png into ZARVIK_SHOT_DIR
# (default: shots/), each cropped to the main window and the report.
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
flock -n 9 || { echo "report-screenshots: another run is taking pictures in $WINEPREFIX" >&2; exit 1; }
exe=$ZARVIK_BUILD/win/app/zarvik.exe
probe_exe=$ZARVIK_BUILD/win/tests/window_probe.exe
shots=${ZARVIK_SHOT_DIR:-$ZARVIK_ROOT/shots}
mkdir -p "$shots"

# Settings changed for the pictures, put back afterwards: AppData (Wine
# rebuilds Shell Folders from User Shell Folders, so both) and the DPI.
folders='HKCU\Software\Microsoft\Windows\CurrentVersion\Explorer'
setting_keys=("$folders\Shell Folders" "$folders\User Shell Folders" 'HKCU\Control Panel\Desktop')
setting_values=(AppData AppData LogPixels)
setting_types=(REG_SZ REG_EXPAND_SZ REG_DWORD)
reg_get() {
  local value
  value=$(env -u DISPLAY wine reg query "$1" /v "$2" 2>/dev/null | tr -d '\r' | sed -n 's/.*REG_[A-Z_]* *//p') || true
  case "$value" in 0x*) printf '%d\n' "$value" ;; *) printf '%s\n' "$value" ;; esac
}
reg_set() { env -u DISPLAY wine reg add "$1" /v "$2" /t "$3" /d "$4" /f >/dev/null 2>&1; }
old=()
for i in 0 1 2; do old+=("$(reg_get "${setting_keys[$i]}" "${setting_values[$i]}")"); done
data=$(mktemp -d "$WINEPREFIX/drive_c/zarvik-report.XXXXXX")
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

fail() { echo "report-screenshots: $*" >&2; exit 1; }
INPUT_PROBE=$probe_exe INPUT_SECONDS=30 INPUT_NAME=report-screenshots
. "$here/input-lib.sh"
await() {
  local what=$1 out
  shift
  out=$(holds 30 "$@") || { printf '%s\n' "$out" >&2; fail "$what did not come within 30 s"; }
  printf '%s\n' "$out"
}
gone() {
  local end=$((SECONDS + 30))
  while probe window "$1" >/dev/null; do
    [ $SECONDS -lt $end ] || fail "the window $1 did not close within 30 s"
    sleep 0.3
  done
}
click() {
  local point
  if [ "$1" = control ]; then focused "$2" any; else focused "$main" any; fi
  point=$(await "the place to click ($*)" point "$@")
  xdotool mousemove ${point% *} ${point#* } click "${button:-1}"
  xdotool mousemove 2 2
}
shot() {
  local name=$1 crop
  shift
  crop=$(printf '%s\n' "$@" | awk -F'[x+]' '
    NR == 1 || $3 < l { l = $3 } NR == 1 || $4 < t { t = $4 }
    NR == 1 || $3 + $1 > r { r = $3 + $1 } NR == 1 || $4 + $2 > b { b = $4 + $2 }
    END { printf "%dx%d+%d+%d", r - l, b - t, l, t }')
  sleep 0.5  # the last paint after the state came
  import -window root -crop "$crop" +repage png:"$shots/$name$suffix.png"
  echo "screenshot: $shots/$name$suffix.png ($crop)"
}
start() {
  env -u DISPLAY wine reg delete 'HKCU\Software\zarvik' /v WindowPlacement /f >/dev/null 2>&1 || true
  wine explorer /desktop=zarvik,1600x1200 "$exe" >/dev/null 2>&1 &
}
main=竹影保险箱

# Records with every kind of finding: empty, weak (for each reason), reused,
# equal to or holding the user name; and two with none.
printf '%s\r\n' 'name,url,username,password,note' \
  '网上银行,,zhang.san,Bank-2024!,' 'Gmail 邮箱,,zhangsan@example.com,,' '淘宝,,zhangsan88,123456,' \
  '京东,,zhangsan_jd,123456,' '支付宝,,zfb,123456,' '微信,,zhangsan_wx,woaini1314,' 'QQ,,10001,qq10001,' \
  'GitHub,,zhangsan-dev,Kq2!xLm7Vz4Q#8pW,' 'Steam,,zs_gamer,Kq2!xLm7Vz4Q#8pW,' '公司 VPN,,zsan,zsan2024,' \
  '家里路由器,,admin,admin,' '12306,,zhangsan12306,19900101,' '163 mail,,zhangsan@163.example,zxcvfdsa,' \
  'Outlook,,z.san@example.org,abcdefghij,' 'B站,,zhangsan_bili,aaaaaaaaaaa,' '爱奇艺,,13800000000,,' \
  'Dropbox,,zhang.san@example.com,vT8#qLm2!Zx9@wRk,' '网易云音乐,,zhangsan,music-Xp7#Lq2!Vz9,' \
  >"$data/records.csv"

# Opens the report from the first record's context menu: the last entry
# but one, after 锁定.
open_report() {
  button=3 click cell 0 0
  await "the record's menu" menu >/dev/null
  xdotool key Up Up Return
  await "the report" window 密码体检
}

for dpi in 96 144; do
  suffix=$([ "$dpi" = 96 ] || echo "-$((dpi * 100 / 96))")
  reg_set "${setting_keys[2]}" LogPixels REG_DWORD $dpi
  start
  if [ "$dpi" = 96 ]; then
    await "the set-password dialog" window 设置登录密码 >/dev/null
    click control 设置登录密码 1006; type_into 设置登录密码 1006 secret1
    click control 设置登录密码 1007; type_into 设置登录密码 1007 secret1
    press 设置登录密码 1007 Return
    await "the main window" window "$main" >/dev/null
    press "$main" any alt+space  # the system menu, then its 导入记录
    await "the system menu" menu >/dev/null
    xdotool key i
    await "the open-file dialog" window 导入记录 >/dev/null
    type_into 导入记录 any "C:\\$(basename "$data")\\records.csv"
    press 导入记录 any Return
    await "the question before the import" window zarvik >/dev/null
    press zarvik any y
    await "the message after the import" box '已导入18条记录。' >/dev/null
    press zarvik any Return
    gone zarvik
  else
    await "the login dialog" window 竹影保险箱登录 >/dev/null
    click control 竹影保险箱登录 1002; type_into 竹影保险箱登录 1002 secret1
    press 竹影保险箱登录 1002 Return
  fi
  window=$(await "the main window" window "$main")
  await "the records in store order" keyword "" >/dev/null
  report=$(open_report)
  shot password-report "$window" "$report"
  press 密码体检 any Escape
  gone 密码体检
  press "$main" any Escape    # the main window ends, and the program
  gone "$main"
  timeout 120 wineserver -w 2>/dev/null || true
done
