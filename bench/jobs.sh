#!/bin/sh
# Benchmark of --jobs (not part of the tests): builds the optimised tools,
# makes a cluster and a voice bank of 400 two-second sounds (or the count
# given), and times clupack and voicebankpack with the real lame, oggenc and
# flac at --jobs 1 and at --jobs equal to the number of processors. Each
# pair of runs is repeated three times, the two kinds taking turns so that
# a change in the machine's load meets both, and the medians are shown.
#   sh bench/jobs.sh [sounds]
set -eu
count=${1:-400}
. "$(dirname "$0")/encoder_runs.sh"

echo "$count sounds of 2 s, $cpus processors, load average $(cut -d' ' -f1-3 /proc/loadavg) before the runs"
printf '%-15s %-7s %10s %10s %9s %8s\n' tool encoder "jobs 1" "jobs $cpus" speed-up target
for tool in clupack voicebankpack; do
  input="$work/speech.clu"
  [ "$tool" = voicebankpack ] && input="$work/speech.voc"
  for mode in mp3 vorbis flac; do
    quiet=--silent
    target=$(echo "$cpus" | awk '{ t = 0.7 * $1; if (t > 10) t = 10; printf "%.1fx", t }')
    [ "$mode" = flac ] && target=-
    ones="" manys=""
    for round in 1 2 3; do
      ones="$ones $(timed "$tool" "--$mode" --jobs 1 "$quiet" "$input")"
      manys="$manys $(timed "$tool" "--$mode" --jobs "$cpus" "$quiet" "$input")"
    done
    one=$(median $ones)
    many=$(median $manys)
    printf '%-15s %-7s %9ss %9ss %8sx %8s\n' "$tool" "$mode" "$one" "$many" \
      "$(echo "$one $many" | awk '{ printf "%.1f", $1 / $2 }')" "$target"
  done
done
