# The shared part of the encoder benchmarks, sourced by jobs.sh, verify.sh
# and verify_share.sh (with $count set): builds the optimised clupack and
# voicebankpack, makes a cluster ($work/speech.clu) and a voice bank
# ($work/speech.voc) of $count two-second sounds in a scratch directory,
# and times runs with the real lame, oggenc and flac.
top=$(cd "$(dirname "$0")/.." && pwd)
build="$top/build"
cpus=$(nproc)
cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j 6 --target clupack voicebankpack >/dev/null
work=$(mktemp -d "${TMPDIR:-/tmp}/encoder-bench-XXXXXX")
trap 'rm -rf "$work"' EXIT
c++ -std=c++17 -O2 -I"$top/tests/builders" "$top/bench/jobs_samples.cpp" -o "$work/jobs_samples"
"$work/jobs_samples" "$work" "$count"

now() { date +%s.%N; }
# Runs one conversion in a fresh directory and prints its wall time in seconds.
timed() {
  dir="$work/run"
  rm -rf "$dir" && mkdir "$dir" && cd "$dir"
  start=$(now)
  "$build/bin/$@" >/dev/null 2>&1 || { echo "failed: $*" >&2; exit 1; }
  end=$(now)
  cd "$work"
  echo "$start $end" | awk '{ printf "%.3f", $2 - $1 }'
}

median() { printf '%s\n' "$@" | sort -n | sed -n 2p; }
