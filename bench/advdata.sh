#!/bin/sh
# Benchmark of advdata scan (not part of the tests): builds the optimised
# tools, makes a folder of 10,000 files of 100 MB in all (or the count
# given; random bytes, text and zeros in 100 folders, and the demo's sample
# inputs), warms the cache, and shows the medians of five runs of
# `advdata scan` against `find -type f | xargs head -c 64` as the floor.
#   sh bench/advdata.sh [files]
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
build="$top/build"
files=${1:-10000}
cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF -DBUILD_DEMO=ON >/dev/null
cmake --build "$build" -j 6 --target advdata demo-samples >/dev/null
work=$(mktemp -d "${TMPDIR:-/tmp}/advdata-bench-XXXXXX")
trap 'rm -rf "$work"' EXIT

# 10,240 bytes a file: a tenth text, a tenth zeros, the rest random.
i=0
while [ "$i" -lt "$files" ]; do
  dir="$work/data/d$((i % 100))"
  mkdir -p "$dir"
  case $((i % 10)) in
    0) yes "a line of plain text in a game folder" | head -c 10240 >"$dir/f$i.txt" ;;
    1) head -c 10240 /dev/zero >"$dir/f$i.bin" ;;
    *) head -c 10240 /dev/urandom >"$dir/f$i.dat" ;;
  esac
  i=$((i + 1))
done
for maker in clupack respack bundlepeek macunfold uncrunch voicebankpack; do
  "$build/demo/demo-samples" "$maker" "$work/data/samples/$maker"
done
du -sh "$work/data" | cut -f1 | sed 's/^/size: /'

median() { sort -n | sed -n 3p; }
timed() {
  for round in 1 2 3 4 5; do
    start=$(date +%s%N)
    "$@" >/dev/null 2>&1 || true
    end=$(date +%s%N)
    echo $(((end - start) / 1000000))
  done | median
}
cd "$work/data"
find . -type f -exec cat {} + >/dev/null  # a warm cache
floor=$(timed sh -c 'find . -type f | xargs head -c 64')  # names with blanks only fail
scan=$(timed "$build/bin/advdata" scan .)
"$build/bin/advdata" scan . | tail -1
echo "find | xargs head -c 64: $floor ms"
echo "advdata scan:            $scan ms"
