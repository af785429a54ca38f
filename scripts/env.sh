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
