#!/bin/sh
# make fuzz: builds the libFuzzer harnesses with clang and runs each for the
# given number of seconds, several at once, then prints per harness the
# executions, the coverage and what was found.
#
#   sh fuzz/run.sh <build-dir> <seconds> <parallel> [harness...]
#
# Each harness keeps its growing corpus in <build-dir>/fuzz-corpus/<name>
# (seeded from the builders' seeds and the kept corpus fuzz/corpus/<name>),
# writes what it finds to <build-dir>/fuzz-artifacts/<name>/ and its log to
# <build-dir>/fuzz-logs/<name>.log. A crash, hang, sanitizer report, leak or
# allocation beyond the limit is recorded and fuzzing goes on.
set -eu
src=$(cd "$(dirname "$0")/.." && pwd)

# Inputs are kept small (FUZZ_MAX_LEN, when set, overrides libFuzzer's
# choice), so that a run of more than a second is a hang and an allocation
# of more than 256 MiB is out of all proportion to the input.
run_one() {
  build=$1
  seconds=$2
  name=$3
  bin=$build/fuzz
  corpus=$build/fuzz-corpus/$name
  artifacts=$build/fuzz-artifacts/$name
  mkdir -p "$corpus" "$artifacts" "$build/fuzz-logs"
  set -- -fork=1 -ignore_crashes=1 -ignore_timeouts=1 -ignore_ooms=1 \
    -max_total_time="$seconds" -timeout=1 -rss_limit_mb=2048 -malloc_limit_mb=256 \
    -close_fd_mask=3 -artifact_prefix="$artifacts/"
  if [ -n "${FUZZ_MAX_LEN:-}" ]; then
    set -- "$@" -max_len="$FUZZ_MAX_LEN"
  fi
  if [ -f "$src/fuzz/dict/$name.dict" ]; then
    set -- "$@" -dict="$src/fuzz/dict/$name.dict"
  fi
  set -- "$@" "$corpus" "$build/fuzz-seeds/$name"
  if [ -d "$src/fuzz/corpus/$name" ]; then
    set -- "$@" "$src/fuzz/corpus/$name"
  fi
  "$bin/fuzz-$name" "$@" >"$build/fuzz-logs/$name.log" 2>&1 || true
}

# One harness, started by xargs below.
if [ "${1:-}" = --one ]; then
  run_one "$2" "$3" "$4"
  exit 0
fi

build=$1
seconds=$2
parallel=$3
shift 3

CC=clang CXX=clang++ cmake -S "$src" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DFUZZ=ON -DBUILD_TESTING=OFF >/dev/null
cmake --build "$build" -j "$parallel" --target fuzz-all >/dev/null
bin=$build/fuzz

if [ $# -gt 0 ]; then
  harnesses=$*
else
  harnesses=$(cd "$bin" && ls fuzz-* | sed -n 's/^fuzz-//p' | grep -vx seeds)
fi
"$bin/fuzz-seeds" "$build/fuzz-seeds" $harnesses

echo "Fuzzing for $seconds s each, $parallel at a time: $(echo $harnesses)"
for name in $harnesses; do echo "$name"; done | xargs -P "$parallel" -n 1 sh "$0" --one "$build" "$seconds"

# The last status line of a fork-mode run:
#   #<execs>: cov: <c> ft: <f> corp: <n> exec/s <r> oom/timeout/crash: <o>/<t>/<c> time: ...
printf '%-14s %8s %12s %9s %9s %7s %s\n' harness seconds executions coverage features corpus "ooms/hangs/crashes"
status=0
for name in $harnesses; do
  line=$(grep -a -E '^#[0-9]+: cov:' "$build/fuzz-logs/$name.log" | tail -n 1 || true)
  if [ -z "$line" ]; then
    printf '%-14s did not run; see %s\n' "$name" "$build/fuzz-logs/$name.log"
    status=1
    continue
  fi
  echo "$line" | awk -v name="$name" '{
    sub(/^#/, "", $1); sub(/:$/, "", $1); sub(/s$/, "", $13);
    printf "%-14s %8s %12s %9s %9s %7s %s\n", name, $13, $1, $3, $5, $7, $11 }'
done
found=$(find "$build/fuzz-artifacts" -type f \( -name 'crash-*' -o -name 'leak-*' -o -name 'timeout-*' -o -name 'oom-*' \) 2>/dev/null | sort)
if [ -n "$found" ]; then
  echo "Found (replay one with $bin/fuzz-<harness> <file>):"
  echo "$found"
fi
exit $status
