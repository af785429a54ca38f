#!/usr/bin/env bash
# Runs the end-to-end test program against the built zarvik.exe in a
# throwaway copy of the test prefix (null graphics driver), so that nothing
# the program or the test writes stays behind.
#   end-to-end.sh <end_to_end_tests.exe> <zarvik.exe>
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
. "$here/env.sh"
. "$here/wine-lib.sh"
driver=${1:?usage: end-to-end.sh <end_to_end_tests.exe> <zarvik.exe>}
program=${2:?usage: end-to-end.sh <end_to_end_tests.exe> <zarvik.exe>}

use_throwaway_test_prefix

# The program runs as the test's child, so it gets a Windows path.
"$here/wine-gtest.sh" "$driver" "$(windows_path "$program")"
