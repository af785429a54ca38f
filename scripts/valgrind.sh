#!/usr/bin/env bash
# Runs the native tests (engine, codec, the store's engine access, the
# rescue, the import and export) under valgrind's memcheck, from a build
# without sanitizers in build/valgrind. Not in CI. The tests that look
# through freed memory on purpose tell memcheck so (valgrind's client
# requests, tests/support/read_on_purpose.h): every report is real.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
. "$here/env.sh"

"$here/setup.sh"
ensure_packages valgrind
dir=$ZARVIK_BUILD/valgrind
[ -f "$dir/build.ninja" ] || cmake -S "$ZARVIK_ROOT" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
tests=(crypto_tests codec_tests open_connection_wipe_tests engine_access_tests new_vault_tests vault_rescue_tests
       freed_copies_tests csv_tests)
ninja -C "$dir" "${tests[@]}"
status=0
for t in "${tests[@]}"; do
  echo "valgrind: $t"
  valgrind -q --error-exitcode=9 --leak-check=full --show-leak-kinds=definite --errors-for-leak-kinds=definite "$dir/tests/$t" "$@" || status=1
done
exit $status
