#!/bin/sh
# Benchmark of reelpack --jobs (not part of `make test`): builds the
# optimised reelpack in build/ (as `make build` does), makes animations of
# 500 and 4,000 frame objects of 64 KiB (or the frame counts given), and
# shows for --jobs 1, 2, 4, 8 and one job per processor the wall time, the
# speed-up over one job and the peak memory as medians of three rounds, the
# job counts taking turns in each round so that a change in the machine's
# load meets all of them; every output is compared with that of one job.
#   sh bench/reelpack.sh [frame counts ...]
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
build="$top/build"
cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" --target reelpack -j "${JOBS:-4}" >/dev/null
scratch=$(mktemp -d "${TMPDIR:-/tmp}/reelpack-bench-XXXXXX")
trap 'rm -rf "$scratch"' EXIT
c++ -std=c++17 -O2 -o "$scratch/reelpack_bench" "$top/bench/reelpack_bench.cpp" -lz
"$scratch/reelpack_bench" "$build/bin/reelpack" "$scratch" "$@"
