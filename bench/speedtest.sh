#!/usr/bin/env bash
# SQLite's own benchmark (test/speedtest1.c) against the engine and codec:
# plain, keyed, and keyed with the program's start-up configuration of the
# engine, in alternating rounds on a file on disk. Prints each one's median
# processor time (user + system, steadier than the wall clock on a busy
# machine), range, and median ratio to plain (of per-round ratios), and the
# cipher-only bound: plain plus the time the keyed run's page codings take
# alone, with the time of one coding measured again in every round (the
# machine's speed drifts from round to round). Not part of the test command.
#
#   bench/speedtest.sh [rounds] [speedtest1 options...]
#   (12 rounds and "--size 100 --pagesize 1024 --journal delete" by default)
#
# Builds natively with -O2 and no sanitizers in build/bench; speedtest1.c
# comes from the same Debian source package as the engine's amalgamation.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
. "$here/scripts/env.sh"

rounds=${1:-12}
shift || true
options=("$@")
[ ${#options[@]} -gt 0 ] || options=(--size 100 --pagesize 1024 --journal delete)

dir=$ZARVIK_BUILD/bench
mkdir -p "$dir"
source_name=$(cat "$ZARVIK_SQLITE_DIR/SOURCE")
if [ ! -f "$dir/speedtest1.c" ] || [ "$(cat "$dir/speedtest1.c.source" 2>/dev/null)" != "$source_name" ]; then
  work=$dir/sqlite-source
  rm -rf "$work"
  mkdir -p "$work"
  (cd "$work" && apt-get source -qq -o APT::Sandbox::User=root sqlite3 >/dev/null)
  src=$(find "$work" -maxdepth 1 -mindepth 1 -type d -name 'sqlite3-*' | head -n 1)
  if [ "$(basename "$src")" != "$source_name" ]; then
    echo "speedtest: apt gives $(basename "$src"), the engine was built from $source_name" >&2
    exit 1
  fi
  cp "$src/test/speedtest1.c" "$dir/speedtest1.c"
  echo "$source_name" > "$dir/speedtest1.c.source"
  rm -rf "$work"
fi

if [ ! -f "$dir/build.ninja" ]; then
  cmake -S "$ZARVIK_ROOT" -B "$dir" -G Ninja -DZARVIK_TESTS=OFF -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_C_FLAGS_RELEASE="-O2 -DNDEBUG" -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG" \
    -DZARVIK_SPEEDTEST1="$dir/speedtest1.c" >/dev/null
fi
ninja -C "$dir" speedtest >/dev/null

run=$(mktemp -d "$dir/run.XXXXXX")
trap 'rm -rf "$run"' EXIT

python3 - "$dir/bench/speedtest" "$run/speedtest.db" "$rounds" "${options[@]}" <<'PY'
import os, re, statistics, subprocess, sys
exe, db, rounds, options = sys.argv[1], sys.argv[2], int(sys.argv[3]), sys.argv[4:]
key = ["--zarvik-key", "speedtest-password"]
kinds = {"plain": [], "keyed": key, "program": key + ["--zarvik-program"]}

def once(kind):
    """Processor seconds (user + system) of one run, and its page codings."""
    before = os.times()
    done = subprocess.run([exe] + kinds[kind] + options + [db], capture_output=True, text=True)
    after = os.times()
    m = re.search(r"zarvik codings: (\d+)", done.stderr)
    if done.returncode != 0 or not m:
        sys.exit(f"speedtest failed ({kind}):\n{done.stdout[-2000:]}{done.stderr[-2000:]}")
    seconds = (after.children_user - before.children_user) + (after.children_system - before.children_system)
    return seconds, int(m.group(1))

def coding_seconds():
    """Processor seconds one page coding takes alone, as the machine runs now."""
    out = subprocess.run([exe, "--zarvik-cipher"], capture_output=True, text=True, check=True).stdout
    return float(re.search(r"zarvik cipher: ([0-9.]+) us", out).group(1)) * 1e-6

print(f"speedtest1 {' '.join(options)}: {rounds} rounds, processor time (user + system) of each run",
      flush=True)
order = list(kinds)
rows = []
for r in range(rounds):
    row = {}
    for k in range(3):  # each round starts with another kind
        kind = order[(r + k) % 3]
        if kind == "keyed":
            row["per coding"] = coding_seconds()
        row[kind], row[kind + " codings"] = once(kind)
    row["bound"] = row["plain"] + row["keyed codings"] * row["per coding"]
    rows.append(row)
    print(f"  round {r + 1}: plain {row['plain']:.3f} s, keyed {row['keyed']:.3f} s,"
          f" program {row['program']:.3f} s; one coding {row['per coding'] * 1e6:.3f} us", flush=True)

def show(name, key):
    times = [r[key] for r in rows]
    ratios = [r[key] / r["plain"] for r in rows]
    print(f"{name:<26} median {statistics.median(times):8.3f} s  range {min(times):.3f}-{max(times):.3f}"
          f"   / plain {statistics.median(ratios):.3f} ({min(ratios):.3f}-{max(ratios):.3f})")
print()
show("plain", "plain")
show("keyed", "keyed")
show("keyed + program's config", "program")
show("cipher-only bound", "bound")
k_b = statistics.median(r["keyed"] / r["bound"] for r in rows)
p_k = statistics.median(r["program"] / r["keyed"] for r in rows)
print(f"keyed / bound {k_b:.3f}; program / keyed {p_k:.3f}; page codings per run:"
      f" keyed {int(statistics.median(r['keyed codings'] for r in rows))},"
      f" program {int(statistics.median(r['program codings'] for r in rows))}")
PY
