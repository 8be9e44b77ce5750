#!/bin/sh
# Builds the Debian package of the build and checks its file list and its
# declared dependencies.
# Usage: check_package.sh <build dir> <program>...
set -u
build=$1; shift
out=$(mktemp -d "${TMPDIR:-/tmp}/package-check-XXXXXX")
trap 'rm -rf "$out"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

(cd "$build" && cpack -G DEB -B "$out" >"$out/cpack.log" 2>&1) || { cat "$out/cpack.log"; exit 1; }
deb=$(ls "$out"/*.deb 2>/dev/null | head -n 1)
[ -n "$deb" ] || { echo "FAIL: no package was built"; exit 1; }
files=$(dpkg-deb -c "$deb")
for program in "$@"; do
  echo "$files" | grep -q "\./usr/bin/$program\$" || fail "$program is not in the package"
  echo "$files" | grep -q "\./usr/share/man/man1/$program\.1" || fail "$program.1 is not in the package"
done
dpkg-deb -f "$deb" Depends | grep -q zlib1g || fail "the package does not depend on zlib1g"
dpkg-deb -f "$deb" Recommends | grep -q "lame | vorbis-tools | flac" || fail "the encoders are not recommended"
[ "$failures" -eq 0 ] && echo "$(basename "$deb") holds $# programs and their manual pages"
exit "$failures"
