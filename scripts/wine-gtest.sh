#!/usr/bin/env bash
# Runs one GoogleTest program under Wine for CTest. A program that Wine ends
# early (a crash inside a window procedure can end it with exit code 0) has
# printed no GoogleTest summary: that counts as a failure too.
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
out=$(mktemp)
trap 'rm -f "$out"' EXIT
# Into a file, not a pipe: Wine's background processes may hold a pipe open.
"$here/wine-exec.sh" "$@" >"$out" 2>&1
status=$?
cat "$out"
[ "$status" -eq 0 ] || exit "$status"
if ! grep -q '^\[  PASSED  \]' "$out" || grep -q '^\[  FAILED  \]' "$out"; then
  echo "wine-gtest: the program did not finish its tests" >&2
  exit 1
fi
