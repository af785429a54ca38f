#!/usr/bin/env bash
# Runs the native tests (engine, codec, engine access) under valgrind's
# memcheck, from a build without sanitizers in build/valgrind. Not in CI.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
. "$here/env.sh"

"$here/setup.sh"
ensure_packages valgrind
dir=$ZARVIK_BUILD/valgrind
[ -f "$dir/build.ninja" ] || cmake -S "$ZARVIK_ROOT" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
ninja -C "$dir" crypto_tests codec_tests engine_access_tests
status=0
for t in crypto_tests codec_tests engine_access_tests; do
  echo "valgrind: $t"
  valgrind -q --error-exitcode=9 --leak-check=full --errors-for-leak-kinds=definite "$dir/tests/$t" "$@" || status=1
done
exit $status
