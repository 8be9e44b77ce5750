#!/bin/sh
# Packs the Windows programs of a build into
# <build>/adventure-data-tools-<version>-win64.zip: the programs, the
# README, the manual pages as text (CR LF, for Notepad; the overview page
# among them) and the copyright file.
# Usage: package-windows.sh <windows build>
set -eu
build=$(cd "$1" && pwd)
top=$(cd "$(dirname "$0")/.." && pwd)
version=$(sed -n 's/^project(adventure-data-tools VERSION \([0-9.]*\).*/\1/p' "$top/CMakeLists.txt")
name=adventure-data-tools-$version-win64
stage=$(mktemp -d "${TMPDIR:-/tmp}/package-windows-XXXXXX")
trap 'rm -rf "$stage"' EXIT
mkdir -p "$stage/$name/man"
for program in "$build"/bin/*.exe; do
  x86_64-w64-mingw32-strip -o "$stage/$name/$(basename "$program")" "$program"
done
crlf() { sed 's/$/\r/'; }
crlf <"$top/README.md" >"$stage/$name/README.txt"
crlf <"$top/packaging/copyright" >"$stage/$name/COPYRIGHT.txt"
for page in "$top"/man/*.[17]; do
  MANWIDTH=80 groff -man -Tascii -P-cbou "$page" | crlf >"$stage/$name/man/$(basename "$page" | sed 's/\.[17]$//').txt"
done
count=$(ls "$stage/$name"/*.exe | wc -l)
tools=$(ls -d "$top"/tools/*/ | wc -l)
[ "$count" -eq "$tools" ] || { echo "package-windows: $count programs in $build/bin, not $tools" >&2; exit 1; }
rm -f "$build/$name.zip"
(cd "$stage" && zip -q -r -X "$build/$name.zip" "$name")
echo "$build/$name.zip"
