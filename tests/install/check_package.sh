#!/bin/sh
# Builds the Debian package of the build and checks its file list (stripped
# programs, gzipped manual pages, copyright and changelog), its declared
# relations, and that lintian finds no error in it.
# Usage: check_package.sh <build dir> <program>...
set -u
build=$1; shift
. "$(dirname "$0")/checks.sh"
out=$scratch

(cd "$build" && cpack -G DEB -B "$out" >"$out/cpack.log" 2>&1) || { cat "$out/cpack.log"; exit 1; }
deb=$(ls "$out"/*.deb 2>/dev/null | head -n 1)
[ -n "$deb" ] || { echo "FAIL: no package was built"; exit 1; }
package=$(dpkg-deb -f "$deb" Package)
version=$(dpkg-deb -f "$deb" Version)
files=$(dpkg-deb -c "$deb")
root=$out/root
dpkg-deb -x "$deb" "$root"

for program in "$@"; do
  if [ ! -x "$root/usr/bin/$program" ]; then
    fail "$program is not in the package"
  elif readelf -S "$root/usr/bin/$program" | grep -q '\.debug_'; then
    fail "$program is not stripped"
  fi
  [ -f "$root/usr/share/man/man1/$program.1.gz" ] || fail "$program.1.gz is not in the package"
done
[ -f "$root/usr/share/man/man7/adventure-data-tools.7.gz" ] || fail "adventure-data-tools.7.gz is not in the package"
echo "$files" | grep -q '\.[17]$' && fail "a manual page is not gzipped"
doc=$root/usr/share/doc/$package
grep -q '^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' "$doc/copyright" 2>/dev/null ||
  fail "no machine-readable copyright file in /usr/share/doc/$package"
changelog_version=$(gzip -dc "$doc/changelog.gz" 2>/dev/null | sed -n '1s/^[^ ]* (\([^)]*\)).*/\1/p')
[ "$changelog_version" = "$version" ] ||
  fail "the changelog's latest entry is for '$changelog_version', the package is $version"

depends=$(dpkg-deb -f "$deb" Depends)
names=$(echo "$depends" | tr ',' '\n' | sed 's/(.*)//; s/ //g' | sort)
echo "$names" | grep -qx zlib1g || fail "the package does not depend on zlib1g: $depends"
[ -z "$(echo "$names" | uniq -d)" ] || fail "Depends names a package twice: $depends"
recommends=$(dpkg-deb -f "$deb" Recommends)
[ "$recommends" = "lame, vorbis-tools, flac" ] || fail "Recommends is '$recommends', not each encoder"

# Errors fail the check; warnings are shown.
report=$(lintian --fail-on error --tag-display-limit 0 "$deb" 2>&1)
lintian_status=$?
echo "$report" | grep -v 'running with root privileges'
[ "$lintian_status" -eq 0 ] || fail "lintian reports errors"

[ "$failures" -eq 0 ] && echo "$(basename "$deb") holds $# stripped programs, their manual pages, copyright and changelog"
exit "$failures"
