#!/bin/sh
# Peak memory of --verify (not part of the tests): clupack on a cluster of
# one sound of 300 s (13 MiB of PCM as the encoder gets it, or the seconds
# given) at --jobs 1, and of four such sounds at --jobs 4, in each mode,
# without and with --verify; with BEFORE=<an earlier clupack binary> that
# one is measured beside it.
#   [BEFORE=<binary>] sh bench/verify_memory.sh [seconds]
set -eu
seconds=${1:-300}
top=$(cd "$(dirname "$0")/.." && pwd)
build="$top/build"
cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j 6 --target clupack >/dev/null
work=$(mktemp -d "${TMPDIR:-/tmp}/verify-memory-XXXXXX")
trap 'rm -rf "$work"' EXIT
c++ -std=c++17 -O2 -I"$top/tests/builders" "$top/bench/jobs_samples.cpp" -o "$work/jobs_samples"
mkdir "$work/one" "$work/four"
"$work/jobs_samples" "$work/one" 1 "$seconds"
"$work/jobs_samples" "$work/four" 4 "$seconds"

# Prints the peak memory in MiB of a run in a fresh directory.
peak() {
  rm -rf "$work/run" && mkdir "$work/run" && cd "$work/run"
  /usr/bin/time -f '%M' -o "$work/peak" "$@" >/dev/null 2>&1 || { echo "failed: $*" >&2; exit 1; }
  cd "$work"
  awk '{ printf "%.1f", $1 / 1024 }' "$work/peak"
}

echo "sounds of $seconds s at 22050 Hz ($(( seconds * 44100 / 1048576 )) MiB of 16-bit PCM each), peak memory in MiB"
printf '%-7s %5s %8s %8s' mode jobs plain verify
[ -n "${BEFORE:-}" ] && printf ' %8s %8s' "before" "before+v"
echo
for mode in mp3 vorbis flac; do
  for jobs in 1 4; do
    input="$work/one/speech.clu"
    [ "$jobs" = 4 ] && input="$work/four/speech.clu"
    printf '%-7s %5s %8s %8s' "$mode" "$jobs" "$(peak "$build/bin/clupack" "--$mode" --jobs "$jobs" --silent "$input")" \
      "$(peak "$build/bin/clupack" "--$mode" --jobs "$jobs" --verify --silent "$input")"
    if [ -n "${BEFORE:-}" ]; then
      printf ' %8s %8s' "$(peak "$BEFORE" "--$mode" --jobs "$jobs" --silent "$input")" \
        "$(peak "$BEFORE" "--$mode" --jobs "$jobs" --verify --silent "$input")"
    fi
    echo
  done
done
