#!/usr/bin/env bash
# Fails, naming the files, when a source of the project's own is not laid out
# as .clang-format says. With --fix it lays them out instead.
# The engine's source (under build/) is never checked.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
. "$here/env.sh"
cd "$ZARVIK_ROOT"

mapfile -t files < <(git ls-files -co --exclude-standard -- \
  'app/*.cpp' 'app/*.h' 'bench/*.cpp' 'bench/*.h' 'codec/*.cpp' 'codec/*.h' \
  'framework/*.cpp' 'framework/*.h' 'store/*.cpp' 'store/*.h' 'strength/*.cpp' 'strength/*.h' \
  'tests/*.cpp' 'tests/*.h' 'ui/*.cpp' 'ui/*.h' | while read -r f; do [ -f "$f" ] && echo "$f"; done)

if [ "${1:-}" = --fix ]; then
  clang-format -i "${files[@]}"
  exit 0
fi

bad=()
for f in "${files[@]}"; do
  clang-format --dry-run -Werror "$f" >/dev/null 2>&1 || bad+=("$f")
done
if [ ${#bad[@]} -gt 0 ]; then
  echo "check-format: these files are not laid out as .clang-format says:" >&2
  printf '  %s\n' "${bad[@]}" >&2
  echo "check-format: run scripts/check-format.sh --fix, then review and commit the change." >&2
  exit 1
fi
echo "check-format: ${#files[@]} files laid out as .clang-format says"
