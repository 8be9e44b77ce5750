#!/bin/sh
# Installs the Debian packages of the named lists (scripts/packages-<list>.txt)
# that are missing: with apt-get when run as root, otherwise prints the line
# to run.
# Usage: install-deps.sh <list>...   (build, test)
set -eu
here=$(dirname "$0")
[ $# -gt 0 ] || { echo "usage: $0 <list>... (build, test)" >&2; exit 2; }
missing=""
for list in "$@"; do
  file="$here/packages-$list.txt"
  [ -f "$file" ] || { echo "no package list $file" >&2; exit 2; }
  for package in $(grep -v '^#' "$file"); do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
      missing="$missing $package"
    fi
  done
done
[ -z "$missing" ] && exit 0
if [ "$(id -u)" -eq 0 ]; then
  echo "Installing:$missing"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  # shellcheck disable=SC2086
  apt-get install -y -qq --no-install-recommends $missing
else
  echo "Some packages are missing. Run this, then try again:"
  echo "  sudo apt-get install$missing"
  exit 1
fi
