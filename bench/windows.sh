#!/bin/sh
# Benchmark of the Windows build under wine against the Linux build (not
# part of the tests): start-up (`clupack --version`, the median of 20) and
# `clupack --flac --jobs 8` on a cluster of 500 two-second sounds (or the
# count given) with the stand-in encoder of each build (the median of 3).
#   sh bench/windows.sh [sounds]
set -eu
count=${1:-500}
top=$(cd "$(dirname "$0")/.." && pwd)
cmake -S "$top" -B "$top/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$top/build" -j 6 --target clupack standin-encoder >/dev/null
make -C "$top" windows >/dev/null
work=$(mktemp -d "${TMPDIR:-/tmp}/windows-bench-XXXXXX")
wine=/usr/lib/wine/wine64
[ -x "$wine" ] || wine=$(command -v wine64 || command -v wine)
export WINEPREFIX="$work/prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
mkdir -p "$WINEPREFIX"
"$(dirname "$wine")/wineserver" -p
trap '"$(dirname "$wine")/wineserver" -k 2>/dev/null || true; rm -rf "$work"' EXIT
"$wine" cmd /c exit 0 >/dev/null 2>&1 || true
mkdir "$work/standin"
x86_64-w64-mingw32-g++-posix -std=c++17 -O2 -static "$top/tests/windows/standin_encoder.cpp" -o "$work/standin/flac.exe"
export WINEPATH="Z:$(echo "$work/standin" | tr / '\\')"
c++ -std=c++17 -O2 -I"$top/tests/builders" "$top/bench/jobs_samples.cpp" -o "$work/jobs_samples"
"$work/jobs_samples" "$work" "$count"

now() { date +%s.%N; }
timed() {
  rm -rf "$work/run" && mkdir "$work/run" && cp "$work/speech.clu" "$work/run/" && cd "$work/run"
  start=$(now)
  "$@" >/dev/null 2>&1 || { echo "failed: $*" >&2; exit 1; }
  end=$(now)
  cd "$work"
  echo "$start $end" | awk '{ printf "%.3f", $2 - $1 }'
}
median() { printf '%s\n' "$@" | sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
linux() { PATH="$top/build/standin-encoders:$PATH" "$top/build/bin/clupack" "$@"; }
windows() { "$wine" "$top/build-windows/bin/clupack.exe" "$@"; }

echo "load average $(cut -d' ' -f1-3 /proc/loadavg), $(nproc) processors"
for side in linux windows; do
  starts="" runs=""
  for i in $(seq 20); do starts="$starts $(timed $side --version)"; done
  for i in 1 2 3; do runs="$runs $(timed $side --flac --jobs 8 --silent speech.clu)"; done
  printf '%-8s start-up %6ss   clupack --flac --jobs 8, %s sounds: %6ss\n' "$side" "$(median $starts)" "$count" "$(median $runs)"
done
