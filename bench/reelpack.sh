#!/bin/sh
# Benchmark of reelpack (not part of `make test`): wall time against
# compress2 at level 9 on the same 64 KiB frame objects, and peak memory,
# for animations of several lengths. Uses the optimised build in build/
# (or the build directory given) and a scratch directory under TMPDIR.
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$top/build}
cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" --target reelpack -j "${JOBS:-4}" >/dev/null
scratch=$(mktemp -d "${TMPDIR:-/tmp}/reelpack-bench-XXXXXX")
trap 'rm -rf "$scratch"' EXIT
c++ -std=c++17 -O2 -o "$scratch/reelpack_bench" "$top/bench/reelpack_bench.cpp" -lz
"$scratch/reelpack_bench" "$build/bin/reelpack" "$scratch"
