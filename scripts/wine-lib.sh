# Shell functions for the scripts that drive Wine. Sourced, not run.
#
# Paths are named here rather than asked of `winepath`, which in a prefix
# that is new, or whose server has just ended, now and then prints nothing.
# Wine maps the prefix's drive_c to C: and the Linux root to Z:.

# The Windows path of a Linux path: C: and its part under the prefix's drive_c
# (WINEPREFIX), else Z: and the whole absolute path, with backslashes.
windows_path() {
  local path drive_c
  path=$(realpath -m -- "$1")
  drive_c=$(realpath -m -- "${WINEPREFIX:?windows_path needs WINEPREFIX}/drive_c")
  case "$path" in
    "$drive_c") printf 'C:\\\n' ;;
    "$drive_c"/*) printf 'C:%s\n' "$(tr / '\\' <<<"${path#"$drive_c"}")" ;;
    *) printf 'Z:%s\n' "$(tr / '\\' <<<"$path")" ;;
  esac
}

# The Linux path of a Windows path on drive C: (in the prefix) or Z:.
unix_path() {
  local path=$1 rest
  rest=$(tr '\\' / <<<"${path:2}")
  case "${path:0:2}" in
    [Cc]:) printf '%s/drive_c%s\n' "${WINEPREFIX:?unix_path needs WINEPREFIX}" "$rest" ;;
    [Zz]:) printf '%s\n' "${rest:-/}" ;;
    *)
      echo "unix_path: not a path on C: or Z:: $path" >&2
      return 1
      ;;
  esac
}

# Runs a command until it succeeds, every tenth of a second for up to the
# seconds given; fails when it never did.
#   poll SECONDS COMMAND [ARGUMENT...]
poll() {
  local seconds=$1 deadline
  shift
  deadline=$((SECONDS + seconds))
  until "$@"; do
    [ "$SECONDS" -lt "$deadline" ] || return 1
    sleep 0.1
  done
}

# Starts Xvfb on a display number it picks itself, waits until it serves,
# and sets DISPLAY and XVFB_PID (the caller ends it). Xvfb's other arguments
# follow, e.g. -screen 0 800x600x24.
start_xvfb() {
  local file
  file=$(mktemp)
  Xvfb -displayfd 3 -nolisten tcp "$@" 3>"$file" >/dev/null 2>&1 &
  XVFB_PID=$!
  if ! poll 60 test -s "$file"; then
    rm -f "$file"
    echo "start_xvfb: Xvfb did not start" >&2
    return 1
  fi
  DISPLAY=:$(head -n 1 "$file")
  export DISPLAY
  rm -f "$file"
}

# Saves the screen (DISPLAY), cropped to GEOMETRY (e.g. 800x600+0+0) and
# trimmed to what stands on the desktop's plain background, once it shows
# the same twice in a row (a blinking caret may keep it from settling: then
# after ten seconds the last one is taken). Fails when nothing was saved.
#   settled_screenshot OUT.png GEOMETRY
settled_screenshot() {
  local out=$1 geometry=$2 dir status=0
  dir=$(mktemp -d)
  same_screen() {
    import -window root -crop "$geometry" "$dir/now.png" 2>/dev/null || return 1
    cmp -s "$dir/now.png" "$dir/before.png" && return 0
    mv "$dir/now.png" "$dir/before.png"
    sleep 0.5
    return 1
  }
  poll 10 same_screen || mv -f "$dir/before.png" "$dir/now.png" 2>/dev/null || true
  convert "$dir/now.png" -fuzz 3% -trim +repage "$out" 2>/dev/null || status=1
  rm -rf "$dir"
  return "$status"
}
