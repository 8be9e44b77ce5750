#!/bin/sh
# Benchmark of --verify (not part of the tests): on the sounds of the --jobs
# benchmark (400 two-second sounds, or the count given), times clupack and
# voicebankpack with the real lame, oggenc and flac without and with
# --verify, at --jobs 1 and at --jobs equal to the number of processors.
# Each pair of runs is repeated three times, the two kinds taking turns, and
# the medians are shown with what --verify adds.
#   sh bench/verify.sh [sounds]
set -eu
count=${1:-400}
. "$(dirname "$0")/encoder_runs.sh"

echo "$count sounds of 2 s, $cpus processors, load average $(cut -d' ' -f1-3 /proc/loadavg) before the runs"
printf '%-15s %-7s %5s %10s %10s %8s\n' tool encoder jobs plain verify cost
for tool in clupack voicebankpack; do
  input="$work/speech.clu"
  [ "$tool" = voicebankpack ] && input="$work/speech.voc"
  for mode in mp3 vorbis flac; do
    for jobs in 1 "$cpus"; do
      plains="" verifieds=""
      for round in 1 2 3; do
        plains="$plains $(timed "$tool" "--$mode" --jobs "$jobs" --silent "$input")"
        verifieds="$verifieds $(timed "$tool" "--$mode" --jobs "$jobs" --verify --silent "$input")"
      done
      plain=$(median $plains)
      verified=$(median $verifieds)
      printf '%-15s %-7s %5s %9ss %9ss %7s%%\n' "$tool" "$mode" "$jobs" "$plain" "$verified" \
        "$(echo "$plain $verified" | awk '{ printf "%+.0f", 100 * ($2 - $1) / $1 }')"
    done
  done
done
