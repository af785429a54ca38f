#!/usr/bin/env bash
# Builds one of the fuzzers with clang and libFuzzer, makes its seeds and
# runs it. Not part of CI.
#
#   scripts/fuzz.sh [store|csv] [seconds] [libFuzzer options...]   (default store, 300 seconds)
#
#   store  the vault file a login finds (tests/fuzz/store_file_fuzzer.cpp)
#   csv    the bytes of a file an import reads, through decoding, reading,
#          the plan against a vault, the store and the export's round trip
#          (tests/fuzz/csv_import_fuzzer.cpp)
#
# Our code (codec, engine access, the fuzzer) is built with AddressSanitizer,
# UBSan and libFuzzer's coverage; the engine (sqlite3.c) with the options of
# codec/CMakeLists.txt and coverage only, no sanitizers, as in the native
# build. Everything goes to build/fuzz (ZARVIK_FUZZ_DIR to change): corpus/
# keeps what the fuzzer found across runs, seeds/ is made afresh each run,
# artifacts/ receives crashing, leaking or hanging inputs (the csv fuzzer's
# corpus/, seeds/ and artifacts/ are under csv/).
# Replay one:  build/fuzz/store_file_fuzzer build/fuzz/artifacts/crash-...
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
. "$here/env.sh"

target=store
case "${1:-}" in
  store|csv) target=$1; shift ;;
esac
seconds=${1:-300}
shift || true
out=${ZARVIK_FUZZ_DIR:-$ZARVIK_BUILD/fuzz}
case "$target" in
  store) name=store_file_fuzzer; data=$out
         sources=("$ZARVIK_ROOT/store/engine_access.cpp") ;;
  csv) name=csv_import_fuzzer; data=$out/csv
       sources=()
       for part in store/engine_access store/new_vault store/file_steps base/utf8_text store/secret_buffers \
                   store/planned_records store/record_text_rules store/csv_text store/csv_table store/csv_import \
                   store/csv_export store/csv_files store/csv_store; do
         sources+=("$ZARVIK_ROOT/$part.cpp")
       done ;;
esac

# ---- tools ------------------------------------------------------------------
ensure_packages clang libclang-rt-14-dev
if [ ! -f "$ZARVIK_SQLITE_DIR/sqlite3.c" ]; then
  "$here/fetch-sqlite.sh"
fi

# ---- build ------------------------------------------------------------------
# The engine's compile-time options, read from the one place that sets them.
engine_options=$(sed -n '/^set(ZARVIK_SQLITE_OPTIONS/,/^)/p' "$ZARVIK_ROOT/codec/CMakeLists.txt" |
  grep -o '\<SQLITE_[A-Z0-9_]*\(=[^[:space:])]*\)\?' | sed 's/^/-D/' | tr '\n' ' ')
case "$engine_options" in
  *SQLITE_EXTRA_INIT=zarvikCodecInit*) ;;
  *) echo "fuzz: cannot read the engine options from codec/CMakeLists.txt" >&2; exit 1 ;;
esac

mkdir -p "$out/obj" "$data/corpus" "$data/seeds" "$data/artifacts"
cxx=${CXX_FUZZ:-clang++}
cc=${CC_FUZZ:-clang}
common=(-g -O1 -fno-omit-frame-pointer -I"$ZARVIK_SQLITE_DIR" -I"$ZARVIK_ROOT")
ours=(-std=c++17 -Wall -Wextra -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined)

# The engine takes long to compile: only when it, its options or this script change.
engine_obj=$out/obj/sqlite3.o
stamp=$out/obj/sqlite3.options
if [ ! -f "$engine_obj" ] || [ "$ZARVIK_SQLITE_DIR/sqlite3.c" -nt "$engine_obj" ] ||
   [ "$(cat "$stamp" 2>/dev/null)" != "$engine_options" ]; then
  echo "fuzz: compiling the engine"
  # shellcheck disable=SC2086  # the options are words
  "$cc" "${common[@]}" -fsanitize=fuzzer-no-link $engine_options -c "$ZARVIK_SQLITE_DIR/sqlite3.c" -o "$engine_obj"
  echo "$engine_options" >"$stamp"
fi

objs=("$engine_obj")
for src in "$ZARVIK_ROOT"/codec/*.cpp "${sources[@]}" "$ZARVIK_ROOT/tests/fuzz/$name.cpp"; do
  obj=$out/obj/$(basename "${src%.cpp}").o
  if [ ! -f "$obj" ] || [ "$src" -nt "$obj" ] || [ -n "$(find "$ZARVIK_ROOT/codec" "$ZARVIK_ROOT/store" \
       -name '*.h' -newer "$obj" -print -quit)" ]; then
    echo "fuzz: compiling $(basename "$src")"
    "$cxx" "${common[@]}" "${ours[@]}" -c "$src" -o "$obj"
  fi
  objs+=("$obj")
done
fuzzer=$out/$name
"$cxx" -fsanitize=fuzzer,address,undefined "${objs[@]}" -o "$fuzzer" -lpthread -ldl -lm

# ---- seeds and dictionary ------------------------------------------------
rm -rf "$data/seeds" && mkdir -p "$data/seeds"
ZARVIK_FUZZ_MAKE_SEEDS="$data/seeds" "$fuzzer"
if [ "$target" = csv ]; then
  dict=$data/csv.dict
  cat >"$dict" <<'EOF'
","
"\""
"\"\""
"\x0d\x0a"
"\x0d"
"\x0a"
"\xef\xbb\xbf"
"\xff\xfe"
"\xfe\xff"
"name"
"url"
"username"
"password"
"notes"
"totp"
"login_uri"
"https://"
"\xe3\x80\x80"
EOF
else
  dict=$out/store.dict
  cat >"$dict" <<'EOF'
"SQLite format 3\x00"
"\x04\x00"
"\x01\x01\x00\x40\x20\x20"
"\x0d\x00"
"\x05\x00"
"\x0a\x00"
"\x02\x00"
"\xd9\xd5\x05\xf9\x20\xa1\x63\xd7"
"\xff\xff\xff\xff"
"\x00\x00\x00\x00"
"CREATE TABLE key(key TEXT)"
"CREATE TABLE password(passwordname TEXT,username TEXT,password TEXT)"
"table"
"index"
"password"
"key"
EOF
fi

# ---- run ----------------------------------------------------------------------
echo "fuzz: running $name for $seconds seconds"
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
exec "$fuzzer" -max_len=65536 -timeout=20 -rss_limit_mb=2048 -max_total_time="$seconds" \
  -print_final_stats=1 -dict="$dict" -artifact_prefix="$data/artifacts/" \
  "$@" "$data/corpus" "$data/seeds"
