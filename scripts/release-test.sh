#!/usr/bin/env bash
# Builds the Windows release (scripts/package.sh) and tests it under Wine as a
# user would use it, in a throwaway Wine prefix with a home folder of its own
# (nothing reaches the real desktop or menus), on a virtual display (Xvfb).
#
#   scripts/release-test.sh [--docs]
#
# - The portable archive holds exactly zarvik-<version>/ with zarvik.exe,
#   readme.txt and licence.txt; the texts are as Notepad reads them and the
#   licence is the about box's. Its zarvik.exe carries the manifest and the
#   version resource, and is the program the installer installs.
# - A silent install (/S) puts the program, the uninstaller, the Start-menu
#   shortcut (no desktop shortcut) and the uninstall entry in place. The
#   installed program starts with the first-start dialog, and a vault made
#   through it stays byte for byte through an install over it, a silent
#   uninstall (which leaves no program file behind) and an install into a
#   chosen folder (/D=, with /DESKTOP), after which the program asks for the
#   login password. The uninstaller, run through its pages, leaves nothing
#   of the program either.
# - The installer's first page and the uninstaller's last page are shot into
#   build/dist/installer.png and uninstaller.png; --docs copies them to docs/.
# Keys go to a window only once window_probe finds it active and the focus
# on the field they are for, and a typed password is read back (by its
# length) and typed again when it did not come. A check that fails says
# what it found.
set -euo pipefail
trap 'echo "release-test: stopped at line $LINENO: $BASH_COMMAND" >&2' ERR
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
. "$here/env.sh"
. "$here/wine-lib.sh"
started=$(date +%s)
docs=0
[ "${1:-}" = --docs ] && docs=1
unset WINEPREFIX WINEDLLOVERRIDES DISPLAY

"$here/package.sh"
"$here/build.sh" win window_probe
ensure_packages xdotool unzip

version=$(sed -n 's/^#define ZARVIK_VERSION_TEXT "\([0-9.]*\)"$/\1/p' "$ZARVIK_ROOT/res/version.h")
dist=$ZARVIK_BUILD/dist
setup=$dist/zarvik-$version-setup.exe
portable=$dist/zarvik-$version-portable.zip
product=竹影保险箱
publisher=竹影软件工作室

failures=0
# A check: its description, then a command that succeeds when it holds.
# verify also fails when the check does (for what only follows a check that
# held); check goes on either way.
verify() {
  local what=$1
  shift
  if "$@"; then
    echo "release-test: ok    $what"
  else
    echo "release-test: FAIL  $what" >&2
    failures=$((failures + 1))
    return 1
  fi
}
check() { verify "$@" || true; }
same() { [ "$1" = "$2" ] || { printf '  expected: %s\n  found:    %s\n' "$2" "$1" >&2; return 1; }; }
absent() {
  [ -e "$1" ] || return 0
  printf '  found: %s, holding: %s\n' "$1" "$(ls -A "$1" 2>/dev/null | tr '\n' ' ')" >&2
  return 1
}
present() { [ -e "$1" ] || { printf '  found: no %s (its folder holds: %s)\n' "$1" "$(ls -A "$(dirname "$1")" 2>&1 | tr '\n' ' ')" >&2; return 1; }; }
non_empty() { [ -s "$1" ] || { present "$1" && printf '  found: %s is empty\n' "$1" >&2; return 1; }; }
same_file() { cmp "$1" "$2" >/dev/null 2>&1 || { printf '  found: %s\n' "$(cmp "$1" "$2" 2>&1; ls -l "$1" "$2" 2>&1)" >&2; return 1; }; }
has_line() {  # file, then a fixed text that one of its lines holds
  grep -qF -- "$2" "$1" || { printf '  found no line with %s in %s\n' "$2" "$1" >&2; return 1; }
}
# For what Wine finishes on its own time: the check, polled until it holds.
eventually() { poll 120 "$@" 2>/dev/null || "$@"; }
same_listing() { same "$(ls "$1" 2>/dev/null | tr '\n' ' ')" "$2"; }

work=$(mktemp -d "${TMPDIR:-/tmp}/zarvik-release.XXXXXX")
XVFB_PID=
cleanup() {
  if [ -n "${WINEPREFIX:-}" ]; then wineserver -k 2>/dev/null || true; fi
  if [ -n "$XVFB_PID" ]; then kill "$XVFB_PID" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

# ---- the portable archive ------------------------------------------------------
top=zarvik-$version
check "the archive holds $top/ with zarvik.exe, readme.txt and licence.txt, nothing else" \
  same "$(unzip -Z1 "$portable" | sort | tr '\n' ' ')" "$top/ $top/licence.txt $top/readme.txt $top/zarvik.exe "
unzip -q "$portable" -d "$work/portable"
exe=$work/portable/$top/zarvik.exe
SOURCE_DATE_EPOCH=$(git -C "$ZARVIK_ROOT" log -1 --format=%ct) \
  x86_64-w64-mingw32-strip -o "$work/built.exe" "$ZARVIK_BUILD/win/app/zarvik.exe"
check "the archive's zarvik.exe is the build's, without debugging symbols" same_file "$exe" "$work/built.exe"

notepad_text() {  # UTF-8 with a byte-order mark, every line ended by CRLF
  local start bare
  start=$(head -c 3 "$1" | od -An -tx1 | tr -d ' ')
  bare=$(LC_ALL=C grep -cv $'\r$' "$1" || true)
  [ "$start" = efbbbf ] && [ "$bare" = 0 ] && return 0
  printf '  found: first bytes %s, %s lines without CR\n' "$start" "$bare" >&2
  return 1
}
plain_text() { tail -c +4 "$1" | tr -d '\r'; }
for f in readme.txt licence.txt; do
  check "$f is UTF-8 with a byte-order mark and CRLF line ends" notepad_text "$work/portable/$top/$f"
done
check "readme.txt names the version" same "$(plain_text "$work/portable/$top/readme.txt" | head -n 1)" "$product $version 便携版"
# The about box's licence text, as its source spells it: one L"...\r\n" per line.
about_licence=$(sed -n '/kLicenceText =/,/;$/p' "$ZARVIK_ROOT/ui/ui_texts.h" |
  grep -o 'L"[^"]*"' | sed -e 's/^L"//' -e 's/"$//' -e 's/\\r\\n$//')
check "licence.txt is the about box's licence text" \
  same "$(plain_text "$work/portable/$top/licence.txt")" "$about_licence"

# ---- the program's resources -----------------------------------------------------
x86_64-w64-mingw32-windres -i "$exe" -O rc >"$work/resources.rc"
version_value() {  # a StringFileInfo value, with windres' \xHHHH escapes decoded
  local raw
  raw=$(sed -n "s/^ *VALUE \"$1\", L\?\"\(.*\)\"$/\1/p" "$work/resources.rc")
  LC_ALL=C.UTF-8 printf '%b' "$(sed 's/\\x\([0-9a-f]\{4\}\)/\\u\1/g' <<<"$raw")"
}
about_copyright=$(sed -n 's/^ *LTEXT "\(版权所有[^"]*\)".*/\1/p' "$ZARVIK_ROOT/res/zarvik.rc")
while IFS='|' read -r name expected; do
  check "version resource: $name is $expected" same "$(version_value "$name")" "$expected"
done <<EOF
ProductName|$product
CompanyName|$publisher
FileVersion|$version
ProductVersion|$version
OriginalFilename|zarvik.exe
LegalCopyright|$about_copyright
EOF
check "version resource: FILEVERSION is $version" \
  same "$(sed -n 's/^ *FILEVERSION //p' "$work/resources.rc")" "${version//./, }, 0"
# The manifest, as windres quotes it: one "line\n" per line, "" for a quote.
sed -n '/^1 24 /,/^END/p' "$work/resources.rc" | sed -e 's/^ *"//' -e 's/\\n"$//' -e 's/""/"/g' >"$work/manifest.xml"
while IFS='|' read -r what fragment; do
  check "manifest: $what" has_line "$work/manifest.xml" "$fragment"
done <<EOF
the program's identity, version $version|name="Zhuying.Zarvik" version="$version.0"
common controls 6|name="Microsoft.Windows.Common-Controls" version="6.0.0.0"
asInvoker|<requestedExecutionLevel level="asInvoker" uiAccess="false"/>
system DPI awareness|<dpiAware xmlns="http://schemas.microsoft.com/SMI/2005/WindowsSettings">true</dpiAware>
Windows 7|{35138b9a-5d96-4fbd-8e2d-a2440225f93a}
Windows 8|{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}
Windows 8.1|{1f676c76-80e1-4239-95bb-83d0f6d0da78}
Windows 10 and 11|{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}
EOF

# ---- a throwaway Wine prefix on a virtual display ------------------------------
mkdir -p "$work/home"
export HOME=$work/home
ZARVIK_BUILD=$work "$here/wine-prefix.sh" run
export WINEPREFIX=$work/wine/run WINEARCH=win64 WINEDEBUG=-all
# No menu entries or desktop files for the host.
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
start_xvfb -screen 0 800x600x24

# An environment variable of the prefix's Windows; Wine in a prefix this new
# now and then answers nothing at first, so it is asked until it answers.
win_var() {
  local value=
  read_win_var() {
    value=$({ wine cmd /c echo "%$1%" 2>/dev/null || true; } | tr -d '\r')
    [ -n "$value" ] && [ "$value" != "%$1%" ]
  }
  poll 120 read_win_var "$1" || { echo "release-test: Wine does not name %$1%" >&2; return 1; }
  printf '%s\n' "$value"
}
default_dir="$(win_var LOCALAPPDATA)\\Programs\\zarvik"
# (Wine, in the C locale, stores a shortcut's target as ANSI text with '?'
# for Chinese letters and then follows that: an ASCII folder here.)
chosen_dir='C:\Tools\Zhuying'
start_menu_link_win="$(win_var APPDATA)\\Microsoft\\Windows\\Start Menu\\Programs\\$product.lnk"
desktop_link_win="$(win_var USERPROFILE)\\Desktop\\$product.lnk"
start_menu_link=$(unix_path "$start_menu_link_win")
desktop_link=$(unix_path "$desktop_link_win")
vault="$(unix_path "$(win_var APPDATA)")/zarvik/mydb.dat"
uninstall_key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\zarvik'

settle() { timeout 120 wineserver -w || true; }  # every Wine process has ended
# Runs a program on a Wine desktop, so that its windows have frames.
start_on_desktop() { wine explorer /desktop=release,800x600 "$@" >/dev/null 2>&1 & }
INPUT_PROBE=$ZARVIK_BUILD/win/tests/window_probe.exe INPUT_SECONDS=120 INPUT_NAME=release-test INPUT_DESKTOP=release
. "$here/input-lib.sh"
window_shows() {  # caption: a window bearing it shows; else what shows instead
  local out
  out=$(probe window "$1") || { input_saw "$out"; return 1; }
}
wait_for() { poll 120 "$@"; }  # a command, polled until it succeeds
close() {  # caption: Escape closes that window and the program ends; none: every program is ended
  if [ -n "$1" ]; then
    if ! { press "$1" any Escape && until_not window "$1"; }; then
      echo "release-test: the window $1 did not close on Escape; every program is ended" >&2
      wineserver -k 2>/dev/null || true
    fi
  else
    wineserver -k 2>/dev/null || true
  fi
  settle
}
shot() {  # the screen once drawn, trimmed to the windows on the desktop's plain background
  if settled_screenshot "$1" 800x600+0+0; then
    echo "release-test: screenshot $1"
  else
    echo "release-test: no screenshot $1" >&2
  fi
}
registry_value() {  # name; prints the uninstall entry's value as regedit writes it
  sed -n "s/^\"$1\"=//p" "$work/entry.txt"
}
read_entry() {
  rm -f "$work/entry.txt"
  wine reg export "$uninstall_key" "$(windows_path "$work/entry.reg")" /y >/dev/null 2>&1 || return 1
  iconv -f UTF-16 -t UTF-8 "$work/entry.reg" | tr -d '\r' >"$work/entry.txt"
}
reg_text() { sed -e 's/\\/\\\\/g' -e 's/"/\\"/g' -e 's/^/"/' -e 's/$/"/' <<<"$1"; }
installed() {  # folder (Windows path): what the installer puts in place
  local dir unix
  dir=$1
  unix=$(unix_path "$dir")
  check "installed into $dir: zarvik.exe and uninstall.exe, nothing else" \
    eventually same_listing "$unix" "uninstall.exe zarvik.exe "
  check "the installed zarvik.exe is the archive's" same_file "$unix/zarvik.exe" "$exe"
  check "the Start-menu shortcut is in place" eventually present "$start_menu_link"
  if read_entry; then
    while IFS='|' read -r name expected; do
      check "uninstall entry: $name" same "$(registry_value "$name")" "$expected"
    done <<EOF
DisplayName|$(reg_text "$product")
Publisher|$(reg_text "$publisher")
DisplayVersion|$(reg_text "$version")
DisplayIcon|$(reg_text "$dir\\zarvik.exe,0")
InstallLocation|$(reg_text "$dir")
UninstallString|$(reg_text "\"$dir\\uninstall.exe\"")
QuietUninstallString|$(reg_text "\"$dir\\uninstall.exe\" /S")
EOF
    local kb
    kb=$(registry_value EstimatedSize | sed -n 's/^dword://p')
    check "uninstall entry: EstimatedSize covers the program" \
      at_least $((16#${kb:-0} * 1024)) "$(stat -c %s "$exe")"
  else
    check "the uninstall entry is in place" false
  fi
}
at_least() { [ "$1" -ge "$2" ] || { printf '  found: %s, less than %s\n' "$1" "$2" >&2; return 1; }; }
no_program_on_c() {
  local found
  found=$(find "$WINEPREFIX/drive_c" -iname zarvik.exe -print)
  [ -z "$found" ] || { sed 's/^/  found: /' <<<"$found" >&2; return 1; }
}
no_uninstall_entry() {
  local entry
  entry=$(wine reg query "$uninstall_key" 2>/dev/null | tr -d '\r') || return 0
  printf '  found: %s\n' "$entry" >&2
  return 1
}
# The uninstaller copies itself away and goes on after its starter has ended.
uninstalled() {  # folder (Windows path) the program was installed into
  check "nothing is left in ${1}" eventually absent "$(unix_path "$1")"
  check "no zarvik.exe is left anywhere on drive C:" eventually no_program_on_c
  check "the Start-menu shortcut is gone" eventually absent "$start_menu_link"
  check "the desktop shortcut is gone" eventually absent "$desktop_link"
  check "the uninstall entry is gone" eventually no_uninstall_entry
}
vault_kept() { check "the vault is kept byte for byte ($1)" same "$(sha256sum <"$vault")" "$vault_sum"; }

# The first-start dialog's focus starts in its first field.
set_first_password() {
  type_into 设置登录密码 1006 Rel3ase!Kq7vX2m &&
    press 设置登录密码 1006 Tab &&
    type_into 设置登录密码 1007 Rel3ase!Kq7vX2m &&
    press 设置登录密码 1007 Return
}

# ---- the installer's first page ------------------------------------------------------
start_on_desktop "$setup"
if verify "the installer shows its first page" eventually window_shows "$product $version 安装"; then
  shot "$dist/installer.png"
fi
close ""

# ---- a silent install, the first start and a vault -----------------------------------
wine "$setup" /S
settle
installed "$default_dir"
check "no desktop shortcut unless asked for" absent "$desktop_link"

start_on_desktop start "$start_menu_link_win"
if verify "the Start-menu shortcut starts the program with the first-start dialog" eventually window_shows 设置登录密码 &&
  verify "the first-start dialog takes the password in both fields" set_first_password; then
  check "setting the password makes the vault" eventually non_empty "$vault"
  check "the main window follows" eventually window_shows "$product"
  close "$product"
else
  close ""
fi
vault_sum=$(sha256sum <"$vault" 2>/dev/null || echo none)

# ---- installing over it, a silent uninstall ------------------------------------------------
wine "$setup" /S
settle
check "installing over it keeps the program where it was" present "$(unix_path "$default_dir")/zarvik.exe"
vault_kept "install over"
wine "$default_dir\\uninstall.exe" /S
settle
uninstalled "$default_dir"
vault_kept "silent uninstall"

# ---- an install into a chosen folder, with the desktop shortcut ---------------------
wine "$setup" /S /DESKTOP "/D=$chosen_dir"
settle
installed "$chosen_dir"
check "the desktop shortcut is in place when asked for" present "$desktop_link"
vault_kept "reinstall"
start_on_desktop start "$desktop_link_win"
if verify "the desktop shortcut starts the program; it finds the vault and asks for the login password" \
  eventually window_shows "${product}登录"; then
  close "${product}登录"
else
  close ""
fi
vault_kept "login dialog closed"

# ---- the uninstaller through its pages ---------------------------------------------------
uninstaller="$product $version 卸载*"  # NSIS ends the caption with a space
start_on_desktop "$chosen_dir\\uninstall.exe"
if verify "the uninstaller shows its first page" eventually window_shows "$uninstaller" &&
  verify "its first page takes Enter" press "$uninstaller" any Return; then
  wait_for absent "$(unix_path "$chosen_dir")" 2>/dev/null || true
  shot "$dist/uninstaller.png"
  check "its last page takes Enter" press "$uninstaller" any Return
  check "the uninstaller closes" until_not window "$uninstaller"
  settle
else
  close ""
fi
uninstalled "$chosen_dir"
vault_kept "uninstall through its pages"

if [ "$docs" = 1 ]; then
  cp "$dist/installer.png" "$dist/uninstaller.png" "$ZARVIK_ROOT/docs/"
  echo "release-test: copied both screenshots to docs/"
fi
echo "release-test: $failures failed, in $(($(date +%s) - started)) s"
[ "$failures" -eq 0 ]
