#!/usr/bin/env bash
# Creates the project's own Wine prefixes under build/wine:
#   test  - Wine's null graphics driver: real windows and controls, no display
#   run   - the ordinary X11 driver, for a person's display or Xvfb
# Both map the dialog fonts onto a CJK font from Debian. Safe to run again.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
. "$here/env.sh"
. "$here/wine-lib.sh"

kind=${1:-test}
case "$kind" in test|run) ;; *) echo "usage: $0 [test|run]" >&2; exit 2;; esac

prefix=$ZARVIK_WINE_DIR/$kind
stamp=$prefix/.zarvik-ready
[ -f "$stamp" ] && exit 0

export WINEPREFIX=$prefix WINEARCH=win64 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
mkdir -p "$prefix"
echo "setup: creating the Wine prefix $prefix"
# wineboot needs no display; keep it from looking for one.
env -u DISPLAY wineboot -i >/dev/null 2>&1 || true
wineserver -w

# Marlett draws the caption buttons; this Wine looks for it in the prefix's
# Fonts folder. (Only Marlett: Wine's "System" and other faces would take
# the place of the CJK replacements below.)
cp -n /usr/share/wine/fonts/marlett.ttf "$prefix/drive_c/windows/Fonts/"

font="WenQuanYi Micro Hei"
reg=$(mktemp --suffix=.reg)
# regedit takes UTF-16 files with a byte-order mark for text beyond ASCII.
{
  printf 'Windows Registry Editor Version 5.00\r\n\r\n'
  printf '[HKEY_CURRENT_USER\\Software\\Wine\\Fonts\\Replacements]\r\n'
  for face in "宋体" "SimSun" "新宋体" "NSimSun" "MS Shell Dlg" "MS Shell Dlg 2" "Tahoma" "MS Sans Serif" "System"; do
    printf '"%s"="%s"\r\n' "$face" "$font"
  done
  printf '\r\n'
  if [ "$kind" = test ]; then
    printf '[HKEY_CURRENT_USER\\Software\\Wine\\Drivers]\r\n"Graphics"="null"\r\n\r\n'
  fi
} | { printf '\xff\xfe'; iconv -f UTF-8 -t UTF-16LE; } > "$reg"
env -u DISPLAY wine regedit /S "$(windows_path "$reg")" >/dev/null 2>&1
wineserver -w
rm -f "$reg"
touch "$stamp"
