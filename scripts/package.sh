#!/usr/bin/env bash
# Builds a Windows release into build/dist, both parts holding the same
# zarvik.exe (the Windows build's, without its debugging symbols):
#   zarvik-<version>-setup.exe     the installer (packaging/zarvik.nsi, Debian's nsis)
#   zarvik-<version>-portable.zip  a folder zarvik-<version>/ with zarvik.exe,
#                                  readme.txt and licence.txt
# The version is the one in res/version.h. Installs what is missing first;
# safe to run again. scripts/release-test.sh tests the result under Wine.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
. "$here/env.sh"
started=$(date +%s)

"$here/setup.sh"
ensure_packages nsis zip
"$here/build.sh" win zarvik >/dev/null

version=$(sed -n 's/^#define ZARVIK_VERSION_TEXT "\([0-9.]*\)"$/\1/p' "$ZARVIK_ROOT/res/version.h")
if ! [[ $version =~ ^[0-9]+\.[0-9]+\.[0-9]+$ ]]; then
  echo "package: no version of the form 1.2.3 in res/version.h" >&2
  exit 1
fi

dist=$ZARVIK_BUILD/dist
setup=$dist/zarvik-$version-setup.exe
portable=$dist/zarvik-$version-portable.zip
mkdir -p "$dist"
stage=$(mktemp -d "$dist/stage.XXXXXX")
trap 'rm -rf "$stage"' EXIT
folder=$stage/zarvik-$version
mkdir "$folder"

# The same files from the same tree: the program's time stamp and the
# files' times are the last commit's.
SOURCE_DATE_EPOCH=$(git -C "$ZARVIK_ROOT" log -1 --format=%ct)
export SOURCE_DATE_EPOCH
x86_64-w64-mingw32-strip -o "$folder/zarvik.exe" "$ZARVIK_BUILD/win/app/zarvik.exe"
# Texts as Windows' Notepad reads them everywhere: UTF-8 with a byte-order
# mark, CRLF line ends.
windows_text() {
  { printf '\xef\xbb\xbf'; sed -e "s/@VERSION@/$version/g" -e 's/$/\r/' "$1"; } >"$2"
}
windows_text "$ZARVIK_ROOT/packaging/readme.txt" "$folder/readme.txt"
windows_text "$ZARVIK_ROOT/packaging/licence.txt" "$folder/licence.txt"
touch -d "@$SOURCE_DATE_EPOCH" "$folder" "$folder"/*

rm -f "$setup" "$portable"
(cd "$stage" && zip -q -X -r "$portable" "zarvik-$version")
makensis -V2 -WX -DVERSION="$version" -DEXE="$folder/zarvik.exe" -DLICENCE="$folder/licence.txt" \
  -DOUTFILE="$setup" "$ZARVIK_ROOT/packaging/zarvik.nsi"

for f in "$setup" "$portable"; do
  echo "package: $f ($(stat -c %s "$f") bytes)"
done
echo "package: done in $(($(date +%s) - started)) s"
