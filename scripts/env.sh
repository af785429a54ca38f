# Shared locations for the project's scripts. Sourced, not run.
ZARVIK_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
ZARVIK_BUILD=${ZARVIK_BUILD:-$ZARVIK_ROOT/build}
ZARVIK_THIRD_PARTY=$ZARVIK_BUILD/third_party
ZARVIK_SQLITE_DIR=$ZARVIK_THIRD_PARTY/sqlite-amalgamation
ZARVIK_WINE_DIR=$ZARVIK_BUILD/wine
export ZARVIK_ROOT ZARVIK_BUILD ZARVIK_THIRD_PARTY ZARVIK_SQLITE_DIR ZARVIK_WINE_DIR

# Installs the Debian packages named that are not installed yet.
ensure_packages() {
  local missing=() p
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  [ ${#missing[@]} -gt 0 ] || return 0
  local sudo_cmd=()
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  echo "setup: installing ${missing[*]}"
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

# Makes a throwaway copy of the headless test prefix this shell's Wine
# prefix, so that what runs there (and what it writes) disturbs neither the
# shared prefix nor the tests running in it. The copy and its Wine server
# go when the shell exits.
use_throwaway_test_prefix() {
  ZARVIK_THROWAWAY=$(mktemp -d)
  export WINEPREFIX=$ZARVIK_THROWAWAY/prefix ZARVIK_WINEPREFIX=$ZARVIK_THROWAWAY/prefix WINEARCH=win64 WINEDEBUG=-all
  export WINEDLLOVERRIDES="mscoree,mshtml=;winedbg.exe=d"
  trap 'wineserver -k 2>/dev/null || true; rm -rf "$ZARVIK_THROWAWAY"' EXIT
  cp -a "$ZARVIK_WINE_DIR/test" "$WINEPREFIX"
  wineserver -p 2>/dev/null || true
  env -u DISPLAY wine wineboot </dev/null >/dev/null 2>&1 || true
  # The copy holds the registry as the test prefix's server last saved it,
  # which may be a setting another test had set for a moment (BackupCount
  # 0, say): the program's settings start out as a new user's.
  env -u DISPLAY wine reg delete 'HKCU\Software\zarvik' /f </dev/null >/dev/null 2>&1 || true
}
