#!/bin/sh
# Benchmark of duetpack's speech pass with one job per processor (not part
# of the tests): builds the optimised duetpack, makes a speech cluster of
# 600 two-second sounds (or the count given), and times duetpack
# --speech-only --jobs <processors> against its ceiling, the same encoder
# commands on the same unpacked sounds run by xargs -P <processors>, in MP3
# and Vorbis mode. Rounds take the two in turn; the medians of five rounds
# are shown, with duetpack's peak memory. With BEFORE=<an earlier duetpack
# binary> that one takes its turn in every round too.
#   [BEFORE=<binary>] sh bench/duetpack.sh [sounds] [rounds]
set -eu
count=${1:-600}
rounds=${2:-5}
top=$(cd "$(dirname "$0")/.." && pwd)
build="$top/build"
cpus=$(nproc)
cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j 6 --target duetpack >/dev/null
work=$(mktemp -d "${TMPDIR:-/tmp}/duetpack-bench-XXXXXX")
trap 'rm -rf "$work"' EXIT
c++ -std=c++17 -O2 -I"$top/tests/builders" "$top/bench/duetpack_samples.cpp" -o "$work/duetpack_samples"
"$work/duetpack_samples" "$work" "$count"
seq 0 $((count - 1)) >"$work/names"

lame_options="-t -m m -r --bitwidth 16 --little-endian -s 11025 --vbr-new -b 24 --silent -q 2 -V 4 -B 64"
oggenc_options="--raw --raw-chan=1 --raw-bits=16 --raw-rate=11025 --raw-endianness=0 --quiet --quality=3"

# Prints the wall time in seconds and the peak memory in KiB of a command.
measured() {
  /usr/bin/time -f '%e %M' -o "$work/time" "$@" >/dev/null 2>&1 || { echo "failed: $*" >&2; exit 1; }
  cat "$work/time"
}
# duetpack <binary> <mode>
duetpack() {
  rm -f "$work"/game/SPEECH/SPEECH1.CL3 "$work"/game/SPEECH/SPEECH1.CLV
  (cd "$work/game" && measured "$1" "--$2" --speech-only --silent --jobs "$cpus")
}
ceiling() {
  rm -f "$work"/raw/*.mp3 "$work"/raw/*.ogg
  if [ "$1" = mp3 ]; then
    (cd "$work/raw" && measured xargs -P "$cpus" -I{} lame $lame_options {}.raw {}.mp3 <"$work/names")
  else
    (cd "$work/raw" && measured xargs -P "$cpus" -I{} oggenc $oggenc_options --output={}.ogg {}.raw <"$work/names")
  fi
}
median() { printf '%s\n' "$@" | sort -n | sed -n "$(( ($# + 1) / 2 ))p"; }

echo "$count sounds of 2 s, $cpus processors, load average $(cut -d' ' -f1-3 /proc/loadavg) before the runs"
ratio() { echo "$1 $2" | awk '{ printf "%.2fx", $1 / $2 }'; }
printf '%-7s %10s %10s %7s %10s %10s %7s\n' encoder duetpack ceiling ratio memory before ratio
for mode in mp3 vorbis; do
  tools="" ceilings="" memories="" befores="0"
  for round in $(seq "$rounds"); do
    set -- $(duetpack "$build/bin/duetpack" "$mode")
    tools="$tools $1" memories="$memories $2"
    ceilings="$ceilings $(ceiling "$mode" | cut -d' ' -f1)"
    [ -n "${BEFORE:-}" ] && befores="$befores $(duetpack "$BEFORE" "$mode" | cut -d' ' -f1)"
  done
  tool=$(median $tools) top_time=$(median $ceilings)
  if [ -n "${BEFORE:-}" ]; then
    before=$(median ${befores#0 })
    printf '%-7s %9ss %9ss %7s %6s KiB %9ss %7s\n' "$mode" "$tool" "$top_time" "$(ratio "$tool" "$top_time")" \
      "$(median $memories)" "$before" "$(ratio "$before" "$top_time")"
  else
    printf '%-7s %9ss %9ss %7s %6s KiB\n' "$mode" "$tool" "$top_time" "$(ratio "$tool" "$top_time")" "$(median $memories)"
  fi
done
echo "load average $(cut -d' ' -f1-3 /proc/loadavg) after the runs"
