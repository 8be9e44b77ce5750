#!/bin/sh
# Times bundlepeek -x and macunfold on a 256 MiB container of a few thousand
# members against copying the same bytes with cp: the container as one file,
# and the extracted members as a directory of files. It also times creating
# the same number of empty files, the part of the work a one-file copy does
# not have. Each command runs a few times with a warm cache in an empty
# directory; the best time counts. Not part of the tests.
# Usage: bench/extract_speed.sh [build dir] [MiB] [members] [runs]
set -eu
build=$(cd "${1:-build}" && pwd)
mib=${2:-256}
members=${3:-4000}
runs=${4:-5}
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/extract-bench-XXXXXX")
trap 'rm -rf "$work"' EXIT

for tool in bundlepeek macunfold; do
  [ -x "$build/bin/$tool" ] || { echo "missing $build/bin/$tool (build first: make build)"; exit 1; }
done
${CXX:-c++} -O2 -std=c++17 -o "$work/make_containers" "$here/make_containers.cpp"
bytes=$((mib * 1024 * 1024))
"$work/make_containers" pak "$work/big.pak" "$bytes" "$members"
"$work/make_containers" mac "$work/big.mac" "$bytes" "$members"

now() { date +%s%N; }
# best <label> <input> <command...>: runs the command in an empty directory
# `runs` times and prints the best wall time in milliseconds.
best() {
  label=$1; shift
  fastest=
  i=0
  while [ "$i" -lt "$runs" ]; do
    rm -rf "$work/out" && mkdir "$work/out"
    sync
    start=$(now)
    (cd "$work/out" && "$@" >/dev/null)
    end=$(now)
    ms=$(( (end - start) / 1000000 ))
    if [ -z "$fastest" ] || [ "$ms" -lt "$fastest" ]; then fastest=$ms; fi
    i=$((i + 1))
  done
  echo "$fastest"
}

report() {
  name=$1 tool_ms=$2 cp_ms=$3
  ratio=$(awk -v t="$tool_ms" -v c="$cp_ms" 'BEGIN { printf "%.2f", (c > 0 ? t / c : 0) }')
  echo "$name: ${tool_ms} ms, cp of the same file: ${cp_ms} ms, ratio ${ratio} (limit 1.50)"
}

cp_pak=$(best cp cp "$work/big.pak" copy)
peek=$(best bundlepeek "$build/bin/bundlepeek" "$work/big.pak" -x)
cp_mac=$(best cp cp "$work/big.mac" copy)
unfold=$(best macunfold "$build/bin/macunfold" "$work/big.mac")
# The members as files, copied as a directory.
rm -rf "$work/members" && mkdir "$work/members"
(cd "$work/members" && "$build/bin/bundlepeek" "$work/big.pak" -x)
cp_dir=$(best cp-r cp -r "$work/members" copy)
rm -rf "$work/members"
create=$(best create "$work/make_containers" touch "$members")

echo "containers of $mib MiB with $members members in $work, best of $runs runs"
report "bundlepeek -x" "$peek" "$cp_pak"
report "macunfold    " "$unfold" "$cp_mac"
echo "cp -r of the $members extracted members: ${cp_dir} ms;" \
  "bundlepeek -x / cp -r: $(awk -v t="$peek" -v c="$cp_dir" 'BEGIN { printf "%.2f", t / c }')," \
  "macunfold / cp -r: $(awk -v t="$unfold" -v c="$cp_dir" 'BEGIN { printf "%.2f", t / c }')"
echo "creating $members empty files alone: ${create} ms"
