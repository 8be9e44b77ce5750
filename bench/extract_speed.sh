#!/bin/sh
# Times bundlepeek -x and macunfold on a 256 MiB container of a few thousand
# members against copying the same bytes with cp: the container as one file,
# and the extracted members as a directory of files (cp -r, the floor). It
# also times creating the same number of empty files, the part of the work a
# one-file copy does not have. Every command runs once a round, in an empty
# directory with a warm cache and the disk flushed before; the rounds are
# interleaved, so that a machine busy with other work weighs on all alike,
# and the median of each command's rounds counts. Not part of the tests.
# The file system is that of TMPDIR (/tmp when unset): TMPDIR=/dev/shm
# times tmpfs. With BEFORE=<build dir>, the extractors of that build run in
# the same rounds, for a before and after.
# Usage: bench/extract_speed.sh [build dir] [MiB] [members] [rounds]
set -eu
build=$(cd "${1:-build}" && pwd)
mib=${2:-256}
members=${3:-4000}
rounds=${4:-7}
before=${BEFORE:+$(cd "$BEFORE" && pwd)}
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/extract-bench-XXXXXX")
trap 'rm -rf "$work"' EXIT

for dir in "$build" ${before:+"$before"}; do
  for tool in bundlepeek macunfold; do
    [ -x "$dir/bin/$tool" ] || { echo "missing $dir/bin/$tool (build first: make build)"; exit 1; }
  done
done
${CXX:-c++} -O2 -std=c++17 -o "$work/make_containers" "$here/make_containers.cpp"
bytes=$((mib * 1024 * 1024))
"$work/make_containers" pak "$work/big.pak" "$bytes" "$members"
"$work/make_containers" mac "$work/big.mac" "$bytes" "$members"
# The members as files, for cp -r.
mkdir "$work/members"
(cd "$work/members" && "$build/bin/bundlepeek" "$work/big.pak" -x >/dev/null)

now() { date +%s%N; }
# once <label> <command...>: runs the command in an empty directory and
# adds its wall time in milliseconds to the file of its label.
once() {
  label=$1; shift
  rm -rf "$work/out" && mkdir "$work/out"
  sync
  start=$(now)
  (cd "$work/out" && "$@" >/dev/null)
  end=$(now)
  echo $(( (end - start) / 1000000 )) >>"$work/times.$label"
}
median() { sort -n "$work/times.$1" | awk '{ t[NR] = $1 } END { print t[int((NR + 1) / 2)] }'; }
ratio() { awk -v t="$1" -v c="$2" 'BEGIN { printf "%.2f", (c > 0 ? t / c : 0) }'; }

round=0
while [ "$round" -lt "$rounds" ]; do
  once cp-pak cp "$work/big.pak" copy
  once peek "$build/bin/bundlepeek" "$work/big.pak" -x
  once cp-r cp -r "$work/members" copy
  once unfold "$build/bin/macunfold" "$work/big.mac"
  once cp-mac cp "$work/big.mac" copy
  if [ -n "$before" ]; then
    once peek-before "$before/bin/bundlepeek" "$work/big.pak" -x
    once unfold-before "$before/bin/macunfold" "$work/big.mac"
  fi
  once create "$work/make_containers" touch "$members"
  round=$((round + 1))
done
rm -rf "$work/out" "$work/members"

floor=$(median cp-r)
fs=$(df -PT "$work" 2>/dev/null | awk 'NR == 2 { print $2 }') || fs=
echo "containers of $mib MiB with $members members on ${fs:-?} ($work), medians of $rounds interleaved rounds"
echo "load at the end: $(cut -d" " -f1-3 /proc/loadavg 2>/dev/null || uptime)"
echo "cp -r of the $members extracted members: $floor ms (the floor)"
echo "cp of the one container file: pak $(median cp-pak) ms, mac $(median cp-mac) ms"
echo "creating $members empty files alone: $(median create) ms"
for tool in peek unfold; do
  name=$([ "$tool" = peek ] && echo "bundlepeek -x" || echo "macunfold    ")
  line="$name: $(median $tool) ms, $(ratio "$(median $tool)" "$floor") x cp -r"
  [ -z "$before" ] || line="$line; before: $(median $tool-before) ms, $(ratio "$(median $tool-before)" "$floor") x cp -r"
  echo "$line"
done
