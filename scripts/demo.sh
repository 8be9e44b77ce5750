#!/bin/sh
# Runs every tool's demo (demo/<tool>.sh) in a fresh directory with sample
# files made by demo-samples, showing each command and what it wrote.
set -eu
build=$(cd "${1:-build}" && pwd)
top=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/tool-demo-XXXXXX")
trap 'rm -rf "$work"' EXIT

samples() { "$build/demo/demo-samples" "$@"; }
run() {
  tool=$1; shift
  echo "\$ $tool $*"
  "$build/bin/$tool" "$@"
}
show() {
  echo "\$ $*"
  "$@"
}

for script in "$top"/demo/*.sh; do
  name=$(basename "$script" .sh)
  echo
  echo "=== $name ==="
  mkdir -p "$work/$name"
  (cd "$work/$name" && . "$script")
done
echo
echo "Demo finished: every tool ran on its sample files."
