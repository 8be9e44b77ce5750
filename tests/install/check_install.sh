#!/bin/sh
# Installs the build into a temporary DESTDIR and checks that every program
# and its gzipped manual page are there, that each page renders without
# warnings, that each page's synopsis names its program, and that the
# overview page of the suite is there and refers to every page, and every
# page to it.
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
overview=$dest/usr/share/man/man7/adventure-data-tools.7.gz
if [ -f "$overview" ]; then
  warnings=$(gzip -dc "$overview" | groff -man -ww -z 2>&1)
  [ -z "$warnings" ] || fail "adventure-data-tools.7 renders with warnings: $warnings"
  for program in "$@"; do
    gzip -dc "$overview" | grep -q "^\.BR $program (1)" || fail "adventure-data-tools.7 does not refer to $program(1)"
    gzip -dc "$dest/usr/share/man/man1/$program.1.gz" 2>/dev/null |
      sed -n '/^\.SH SEE ALSO/,$p' | grep -q '^\.BR adventure-data-tools (7)' ||
      fail "the SEE ALSO of $program.1 does not refer to adventure-data-tools(7)"
  done
else
  fail "the overview page adventure-data-tools.7 is not installed"
fi
[ "$failures" -eq 0 ] && echo "installed $# programs with their manual pages and the overview page"
exit "$failures"
