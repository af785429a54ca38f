#!/usr/bin/env bash
# Runs SQLite's own TCL tests over the codec: builds testfixture from the
# engine's Debian source (Tcl from Debian's tcl-dev) with the codec compiled
# in, stacked over whatever file layer each test opens with (the platform's,
# the crash simulator, the test layers), and every main database keyed (see
# tests/codec/sqlite_suite_hooks.cpp). Then runs the test files that pass and
# prints each one's error count.
#
#   scripts/sqlite-suite.sh            # the test files below, keyed
#   scripts/sqlite-suite.sh FILE...    # the named test files (e.g. pager1)
#   ZARVIK_SUITE_KEY=0 scripts/...     # the same with every database plain
#
# Safe to run again; the build lives in build/third_party/sqlite-suite and
# the engine's source is never committed. Exits non-zero when a test file
# reports errors.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
. "$here/env.sh"

# Test files that pass with the key on every main database (about three
# minutes). pagerfault2 passes too but takes over a minute of its own; run it
# by name.
passing=(
  crash crash2 crash3 crash4 crash8
  ioerr2 ioerr3 ioerr4
  savepoint savepoint2 savepoint4 savepoint5 savepoint6 savepoint7 savepointfault
  trans trans2 trans3
  jrnlmode jrnlmode2 jrnlmode3
  rollback rollback2 rollbackfault
  incrvacuum incrvacuum_ioerr
  pager2 pager3 journal1 journal3
  vacuum vacuum4 vacuum5
  sync lock lock2 lock4 lock5 tkt-f3e5abed55
  misc1 select1 insert update
)

# Left out, and why:
#   another page size, which a keyed database refuses ("an encrypted
#   database keeps 1024-byte pages"): crash6, crash7, ioerr (ioerr-12),
#   pagerfault3, pagerfault, pager1, pagesize, vacuum3, backup;
#   raw file bytes read or written by the test (hexio_read, hexio_write,
#   binary Tcl I/O), which are encrypted: pager1, vacuum2, io, exclusive2;
#   attaching a file that another connection made as its keyed main
#   database (attached databases stay plain): attach2, attach3,
#   attachmalloc;
#   WAL (the codec's files have no shared memory and the program has no
#   WAL; these fail the same way with no key): wal*, nolock, exclusive,
#   journal2;
#   run as root, read-only files can be written (they fail the same way with
#   no key): delete (delete-8), backup2 (backup2-6), attach;
#   nothing run by this build: crash5 (needs SQLITE_ENABLE_MEMORY_MANAGEMENT),
#   ioerr5, ioerr6 (needs SQLITE_ENABLE_ATOMIC_WRITE).

ensure_packages build-essential dpkg-dev tcl-dev python3
"$here/fetch-sqlite.sh" >/dev/null  # makes sure a deb-src entry exists

suite=$ZARVIK_THIRD_PARTY/sqlite-suite
if [ ! -d "$suite/src" ] || ! ls -d "$suite"/src/sqlite3-*/test >/dev/null 2>&1; then
  rm -rf "$suite/src"
  mkdir -p "$suite/src"
  (
    cd "$suite/src"
    apt-get source -qq -o APT::Sandbox::User=root sqlite3 >/dev/null ||
      { apt-get update -qq && apt-get source -qq -o APT::Sandbox::User=root sqlite3 >/dev/null; }
  )
fi
src=$(ls -d "$suite"/src/sqlite3-*/ | head -n 1)
src=${src%/}
bld=$suite/bld
mkdir -p "$bld"

if [ ! -x "$bld/testfixture" ] || [ -n "$(find "$ZARVIK_ROOT/codec" "$ZARVIK_ROOT/tests/codec/sqlite_suite_hooks.cpp" \
    "$here/sqlite-suite.sh" -newer "$bld/testfixture" 2>/dev/null)" ]; then
  echo "sqlite-suite: building testfixture from $(basename "$src")"
  (
    cd "$bld"
    if [ ! -f Makefile ]; then
      # Temporary files and statement journals in memory, as the program's
      # engine has them; no extension loading.
      "$src/configure" --quiet --with-tcl=/usr/lib/tcl8.6 --enable-tempstore=always \
        --disable-load-extension >/dev/null
    fi
    if [ ! -f sqlite3.c.orig ]; then
      rm -f sqlite3.c
      make -s sqlite3.c >/dev/null
      cp sqlite3.c sqlite3.c.orig
    fi
    # Two hooks (tests/codec/sqlite_suite_hooks.cpp): connections open their
    # files through a codec layer, and each connection's main database is
    # keyed once it has opened.
    python3 - sqlite3.c.orig sqlite3.c <<'PATCH'
import sys
text = open(sys.argv[1]).read()
def patch(old, new):
    global text
    if text.count(old) != 1:
        sys.exit("sqlite-suite: the engine's source does not read as expected near: " + old)
    text = text.replace(old, new)
patch("  *ppVfs = sqlite3_vfs_find(zVfs);\n",
      "  { extern sqlite3_vfs *zarvikSuiteOpenVfs(const char*); *ppVfs = zarvikSuiteOpenVfs(zVfs); }\n")
patch("  *ppDb = db;\n#ifdef SQLITE_ENABLE_SQLLOG\n",
      "  { extern void zarvikSuiteKeyMain(sqlite3*); if( rc==SQLITE_OK ) zarvikSuiteKeyMain(db); }\n"
      "  *ppDb = db;\n#ifdef SQLITE_ENABLE_SQLLOG\n")
open(sys.argv[2], "w").write(text)
PATCH
    mkdir -p codec
    objs=()
    for f in md5 xxtea page_codec codec_vfs codec_keys; do
      g++ -std=c++17 -O2 -g -I"$ZARVIK_ROOT" -I. -c "$ZARVIK_ROOT/codec/$f.cpp" -o "codec/$f.o"
      objs+=("codec/$f.o")
    done
    g++ -std=c++17 -O2 -g -I"$ZARVIK_ROOT" -I. -c "$ZARVIK_ROOT/tests/codec/sqlite_suite_hooks.cpp" \
      -o codec/sqlite_suite_hooks.o
    objs+=(codec/sqlite_suite_hooks.o)
    rm -f codec/libzarvik_suite.a testfixture
    ar rcs codec/libzarvik_suite.a "${objs[@]}"
    # The engine options that matter to the codec, as the program has them.
    make -s testfixture OPTS="-DSQLITE_STMTJRNL_SPILL=-1 -DSQLITE_MAX_MMAP_SIZE=0 -DSQLITE_MAX_DEFAULT_PAGE_SIZE=1024" \
      LIBS="$bld/codec/libzarvik_suite.a -lstdc++" >build.log 2>&1 || { cat build.log >&2; exit 1; }
  )
fi

tests=("$@")
[ ${#tests[@]} -gt 0 ] || tests=("${passing[@]}")
mode="keyed"
[ "${ZARVIK_SUITE_KEY:-1}" != 0 ] || mode="plain"
echo "sqlite-suite: ${#tests[@]} test files, every main database $mode"

run=$bld/run
status=0
start=$(date +%s)
for t in "${tests[@]}"; do
  rm -rf "$run"
  mkdir -p "$run"
  log=$suite/$t.log
  t0=$(date +%s)
  (cd "$run" && timeout 1200 "$bld/testfixture" "$src/test/$t.test" >"$log" 2>&1) || true
  summary=$(grep -E '^[0-9]+ errors out of [0-9]+ tests' "$log" | tail -n 1 || true)
  [ -n "$summary" ] || summary="no summary (crashed or timed out; see $log)"
  printf '  %-18s %-36s %4ss\n' "$t" "$summary" "$(($(date +%s) - t0))"
  case "$summary" in "0 errors out of"*) ;; *) status=1 ;; esac
done
rm -rf "$run"
echo "sqlite-suite: done in $(($(date +%s) - start))s"
exit $status
