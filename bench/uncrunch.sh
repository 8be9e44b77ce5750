#!/bin/sh
# Benchmark of uncrunch (not part of the tests): builds the optimised tools,
# then times the decoder in memory and the whole tool on 64 MiB (or the MiB
# given) of random, text-like and tile-map data, against memcpy.
#   sh bench/uncrunch.sh [MiB]
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
build="$top/build"
cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j 6 --target uncrunch support-jobs >/dev/null
work=$(mktemp -d "${TMPDIR:-/tmp}/uncrunch-bench-XXXXXX")
trap 'rm -rf "$work"' EXIT
c++ -std=c++17 -O2 -I"$top" -I"$top/tools/uncrunch" -I"$top/tests/builders" \
  "$top/bench/uncrunch_bench.cpp" "$top/tools/uncrunch/decrunch.cpp" \
  "$build/support/libsupport-jobs.a" "$build/support/libsupport-core.a" -lpthread \
  -o "$work/uncrunch_bench"
"$work/uncrunch_bench" "$build/bin/uncrunch" "$work" "${1:-64}"
