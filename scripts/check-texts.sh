#!/usr/bin/env bash
# Fails, naming the files and lines, when a source of the program outside its
# texts headers (app/app_texts.h, store/store_texts.h, ui/ui_texts.h) holds a
# string or character literal with a Chinese character or Chinese punctuation
# in it: every text the program shows is kept where a translator finds it.
# Comments are not looked at, nor are the tests and the benchmarks, which
# copy texts and make records of their own. The dialog templates are in
# res/zarvik.rc, which is not looked at either.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
. "$here/env.sh"
ensure_packages python3
cd "$ZARVIK_ROOT"

git ls-files -co --exclude-standard -- \
  'app/*.cpp' 'app/*.h' 'base/*.cpp' 'base/*.h' 'codec/*.cpp' 'codec/*.h' \
  'framework/*.cpp' 'framework/*.h' 'res/*.h' 'store/*.cpp' 'store/*.h' 'strength/*.cpp' 'strength/*.h' \
  'ui/*.cpp' 'ui/*.h' |
  python3 -c '
import os, re, sys

texts_headers = {"app/app_texts.h", "store/store_texts.h", "ui/ui_texts.h"}
files = [f for f in sys.stdin.read().split() if os.path.isfile(f) and f not in texts_headers]

# CJK radicals, punctuation, kana and ideographs; compatibility ideographs;
# vertical and small forms; full-width forms.
chinese = re.compile("[\u2e80-\u9fff\uf900-\ufaff\ufe30-\ufe4f\uff00-\uffef]")
# A comment, a raw string, a string or a character literal, whichever begins first.
token = re.compile(r"""//[^\n]*|/\*.*?\*/|(?:u8|[uUL])?R"([^(\s]*)\((?:.|\n)*?\)\1"|(?:u8|[uUL])?"(?:[^"\\\n]|\\.)*"|(?:u8|[uUL])?'"'"'(?:[^'"'"'\\\n]|\\.)*'"'"'""", re.S)

bad = []
for path in sorted(files):
    with open(path, encoding="utf-8") as f:
        source = f.read()
    for m in token.finditer(source):
        text = m.group(0)
        if text.startswith("//") or text.startswith("/*"):
            continue
        if chinese.search(text):
            line = source.count("\n", 0, m.start()) + 1
            bad.append("%s:%d: %s" % (path, line, text if len(text) <= 60 else text[:57] + "..."))
if bad:
    print("check-texts: these literals belong in a texts header (app/app_texts.h, store/store_texts.h, ui/ui_texts.h):", file=sys.stderr)
    for b in bad:
        print("  " + b, file=sys.stderr)
    sys.exit(1)
print("check-texts: %d files, no text outside the texts headers" % len(files))
'
