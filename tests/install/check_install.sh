#!/bin/sh
# Installs the build into a temporary DESTDIR and checks that every program
# and its gzipped manual page are there, that each page renders without
# warnings, and that each page's synopsis names its program.
# Usage: check_install.sh <build dir> <program>...
set -u
build=$1; shift
. "$(dirname "$0")/checks.sh"
dest=$scratch

DESTDIR=$dest cmake --install "$build" --prefix /usr >/dev/null || fail "cmake --install"
for program in "$@"; do
  [ -x "$dest/usr/bin/$program" ] || fail "$program is not installed in bin/"
  page=$dest/usr/share/man/man1/$program.1.gz
  if [ ! -f "$page" ]; then
    fail "$program has no manual page"
    continue
  fi
  warnings=$(gzip -dc "$page" | groff -man -ww -z 2>&1)
  [ -z "$warnings" ] || fail "$program.1 renders with warnings: $warnings"
  synopsis=$(gzip -dc "$page" | sed -n '/^\.SH SYNOPSIS/,/^\.SH /p')
  echo "$synopsis" | grep -q "$program" || fail "the synopsis of $program.1 does not name $program"
done
for page in "$dest"/usr/share/man/man1/*; do
  name=$(basename "$page" .1.gz)
  [ -x "$dest/usr/bin/$name" ] || fail "manual page $name.1 has no program"
done
[ "$failures" -eq 0 ] && echo "installed $# programs with their manual pages"
exit "$failures"
