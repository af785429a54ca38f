#!/usr/bin/env bash
# Fails, naming the files and the includes, when the project's own sources
# include one another in a circle, or when a file in ui/ other than the main
# window's own (ui/vault_dlg.h, ui/vault_dlg.cpp) includes ui/vault_dlg.h:
# the window's parts reach it through ui/vault_window.h. Start-up (app/),
# the tests and the benchmarks may include it.
#
# A header and the source file of the same name count as one: a circle is
# a path of includes from a pair back to itself through other pairs. The
# folders looked at are app, bench, codec, framework, store, strength, tests
# and ui; an include that names no file of these (a system header, the
# engine's amalgamation, a generated header) leads nowhere.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
. "$here/env.sh"
ensure_packages python3
cd "$ZARVIK_ROOT"

git ls-files -co --exclude-standard -- \
  'app/*.cpp' 'app/*.h' 'bench/*.cpp' 'bench/*.h' 'codec/*.cpp' 'codec/*.h' \
  'framework/*.cpp' 'framework/*.h' 'res/*.h' 'store/*.cpp' 'store/*.h' 'strength/*.cpp' 'strength/*.h' \
  'tests/*.cpp' 'tests/*.h' 'ui/*.cpp' 'ui/*.h' |
  python3 -c '
import os, re, sys

files = [f for f in sys.stdin.read().split() if os.path.isfile(f)]
known = set(files)
include = re.compile(r"^\s*#\s*include\s+\"([^\"]+)\"")

def node(path):
    return os.path.splitext(path)[0]

# edges[a][b]: the include lines by which pair a reaches pair b.
edges = {}
bad = []
for path in files:
    with open(path, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            m = include.match(line)
            if not m:
                continue
            name = m.group(1)
            # As the compiler looks: beside the file first, then from the root.
            target = None
            for candidate in (os.path.normpath(os.path.join(os.path.dirname(path), name)), name):
                if candidate in known:
                    target = candidate
                    break
            if target is None:
                continue
            if target == "ui/vault_dlg.h" and path.startswith("ui/") and node(path) != "ui/vault_dlg":
                bad.append("%s:%d includes ui/vault_dlg.h" % (path, number))
            a, b = node(path), node(target)
            if a != b:
                edges.setdefault(a, {}).setdefault(b, []).append("%s:%d: #include \"%s\"" % (path, number, name))

# Strongly connected components (Tarjan, iterative): every component of more
# than one pair holds a circle.
index, low, on_stack, stack, components = {}, {}, set(), [], []
counter = [0]
def visit(root):
    work = [(root, iter(sorted(edges.get(root, {}))))]
    index[root] = low[root] = counter[0]; counter[0] += 1
    stack.append(root); on_stack.add(root)
    while work:
        v, children = work[-1]
        advanced = False
        for w in children:
            if w not in index:
                index[w] = low[w] = counter[0]; counter[0] += 1
                stack.append(w); on_stack.add(w)
                work.append((w, iter(sorted(edges.get(w, {})))))
                advanced = True
                break
            if w in on_stack:
                low[v] = min(low[v], index[w])
        if advanced:
            continue
        work.pop()
        if work:
            low[work[-1][0]] = min(low[work[-1][0]], low[v])
        if low[v] == index[v]:
            component = []
            while True:
                w = stack.pop(); on_stack.discard(w); component.append(w)
                if w == v:
                    break
            if len(component) > 1:
                components.append(sorted(component))
for v in sorted({node(f) for f in files}):
    if v not in index:
        visit(v)

status = 0
for component in components:
    status = 1
    members = set(component)
    print("check-includes: these include one another in a circle: %s" % ", ".join(component), file=sys.stderr)
    for a in component:
        for b in sorted(edges.get(a, {})):
            if b in members:
                for line in edges[a][b]:
                    print("  %s" % line, file=sys.stderr)
for line in bad:
    status = 1
    print("check-includes: %s (the window'"'"'s parts reach it through ui/vault_window.h)" % line, file=sys.stderr)
if status == 0:
    print("check-includes: %d files, no include circle, ui/vault_dlg.h included only where it may be" % len(files))
sys.exit(status)
'
