#!/bin/sh
# Benchmark of --verify (not part of the tests): on the sounds of the --jobs
# benchmark (400 two-second sounds, or the count given), times clupack and
# voicebankpack with the real lame, oggenc and flac without and with
# --verify, at --jobs 1 and at --jobs equal to the number of processors,
# beside the floors that bound what --verify can cost: the tool's own
# encoder commands alone and its decoder commands alone (writing to
# /dev/null), run by xargs as many at a time as the tool's jobs. The
# commands and the sounds they read are recorded from one run of the tool
# with --verify, through stand-ins on the search path that note each
# command line and copy its input before running the real program.
#
# Rounds (5, or ROUNDS) take every kind in turn; the medians are shown, as
# wall times in seconds and, at one job, as processor time a sound in ms
# (the tool and every program it waited for). "cost" is verify over plain,
# "both" the encoders and decoders (at one job one after the other, at
# many two xargs at once), "floor" both over enc: what --verify would cost
# if the tool itself took no time. With BEFORE=<an earlier build's bin
# directory> its tools take their turn in every round too.
#   [ROUNDS=n] [BEFORE=<bin directory>] sh bench/verify.sh [sounds]
set -eu
count=${1:-400}
rounds=${ROUNDS:-5}
. "$(dirname "$0")/encoder_runs.sh"

# Prints "wall user+system" of a command, in seconds.
measured() {
  start=$(now)
  /usr/bin/time -f '%U %S' -o "$work/time" "$@" >/dev/null 2>&1 || { echo "failed: $*" >&2; exit 1; }
  end=$(now)
  awk -v wall="$(echo "$start $end" | awk '{ print $2 - $1 }')" '{ printf "%.3f %.3f", wall, $1 + $2 }' "$work/time"
}
# A run of a tool (its path first) in a fresh directory.
tool_run() {
  rm -rf "$work/run" && mkdir "$work/run" && cd "$work/run"
  measured "$@"
  cd "$work"
}

# The stand-ins: each records its command line, with the tool's temporary
# names replaced by numbered ones in $work/capture, and copies what it reads.
mkdir "$work/stand-ins"
for program in lame oggenc oggdec flac; do
  real=$(command -v "$program")
  cat >"$work/stand-ins/$program" <<EOF
#!/bin/sh
store="$work/capture"
kind=enc
case " \$* " in *" --decode "*) kind=dec ;; esac
[ $program = oggdec ] && kind=dec
n=\$(cat "\$store/count")
[ \$kind = enc ] && echo \$((n + 1)) >"\$store/count" || n=\$((n - 1))
line=
input=/dev/stdin
for a; do
  case \$a in
    tempfile.wav | tempfile.raw) cp "\$a" "\$store/\$n.in"; a=\$n.in ;;
    -) [ \$kind = enc ] && { cat >"\$store/\$n.in"; input="\$store/\$n.in"; a=\$n.in; } ;;
    tempfile.*) [ \$kind = dec ] && { cp "\$a" "\$store/dec/\$n.\${a##*.}"; a=dec/\$n.\${a##*.}; } || a=\$n.\${a##*.} ;;
    --output=tempfile.*) a=--output=\$n.\${a##*.} ;;
  esac
  line="\$line \$a"
done
echo $program >"\$store/\$kind.program"
echo "\$line" >>"\$store/\$kind.list"
exec "$real" "\$@" <"\$input"
EOF
  chmod +x "$work/stand-ins/$program"
done
# Records the commands of one tool and mode.
capture() {
  rm -rf "$work/capture" && mkdir -p "$work/capture/dec" && echo 0 >"$work/capture/count"
  rm -rf "$work/run" && mkdir "$work/run" && cd "$work/run"
  PATH="$work/stand-ins:$PATH" "$build/bin/$1" "--$2" --jobs 1 --verify --silent "$3" >/dev/null 2>&1 ||
    { echo "failed to record: $*" >&2; exit 1; }
  cd "$work"
}
# Runs the recorded commands of kind $2 (enc or dec) with xargs, $1 at a
# time; of kind both, the two at once, each $1 at a time.
replay() {
  cd "$work/capture"
  rm -f ./*.mp3 ./*.ogg ./*.fla
  if [ "$2" = both ]; then
    measured sh -c "xargs -P $1 -L 1 $(cat enc.program) <enc.list & xargs -P $1 -L 1 $(cat dec.program) <dec.list; wait \$!"
  else
    measured xargs -P "$1" -L 1 "$(cat "$2.program")" <"$2.list"
  fi
  cd "$work"
}

# The median of field $2 (1 wall, 2 processor time) of the pairs in file $1.
median() { cut -d' ' -f"$2" "$work/results/$1" | sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
ratio() { echo "$1 $2" | awk '{ printf "%.2fx", $2 / $1 }'; }
per_sound() { echo "$1" | awk -v n="$count" '{ printf "%.2f", 1000 * $1 / n }'; }
# Runs a measured command and adds its pair to the results of kind $1.
note() { kind=$1; shift; echo "$("$@")" >>"$work/results/$kind"; }

echo "$count sounds of 2 s, $cpus processors, $rounds rounds, load average $(cut -d' ' -f1-3 /proc/loadavg) before the runs"
printf '%-13s %-6s %4s %7s %7s %6s %7s %7s %7s %6s' tool mode jobs plain verify cost enc dec both floor
[ -n "${BEFORE:-}" ] && printf ' %7s %7s %6s' b-plain b-verif b-cost
echo
kinds="plain verify enc dec"
[ -n "${BEFORE:-}" ] && kinds="$kinds bplain bverify"
for tool in clupack voicebankpack; do
  input="$work/speech.clu"
  [ "$tool" = voicebankpack ] && input="$work/speech.voc"
  for mode in mp3 vorbis flac; do
    capture "$tool" "$mode" "$input"
    for jobs in 1 "$cpus"; do
      rm -rf "$work/results" && mkdir "$work/results"
      round=0
      while [ $round -lt "$rounds" ]; do
        round=$((round + 1))
        note plain tool_run "$build/bin/$tool" "--$mode" --jobs "$jobs" --silent "$input"
        note verify tool_run "$build/bin/$tool" "--$mode" --jobs "$jobs" --verify --silent "$input"
        if [ -n "${BEFORE:-}" ]; then
          note bplain tool_run "$BEFORE/$tool" "--$mode" --jobs "$jobs" --silent "$input"
          note bverify tool_run "$BEFORE/$tool" "--$mode" --jobs "$jobs" --verify --silent "$input"
        fi
        note enc replay "$jobs" enc
        note dec replay "$jobs" dec
        [ "$jobs" != 1 ] && note both replay "$jobs" both
      done
      # Wall times, then at one job processor time a sound in ms.
      for f in 1 2; do
        [ $f = 2 ] && [ "$jobs" != 1 ] && continue
        both=0
        for kind in $kinds $([ "$jobs" != 1 ] && echo both); do
          value=$(median "$kind" $f)
          [ $f = 2 ] && value=$(per_sound "$value")
          eval "$kind=\$value"
        done
        [ "$jobs" = 1 ] && both=$(echo "$enc $dec" | awk -v f=$f '{ printf f == 1 ? "%.3f" : "%.2f", $1 + $2 }')
        label=$jobs
        [ $f = 2 ] && label=ms/s
        printf '%-13s %-6s %4s %7s %7s %6s %7s %7s %7s %6s' "$tool" "$mode" "$label" "$plain" "$verify" \
          "$(ratio "$plain" "$verify")" "$enc" "$dec" "$both" "$(ratio "$enc" "$both")"
        [ -n "${BEFORE:-}" ] && printf ' %7s %7s %6s' "$bplain" "$bverify" "$(ratio "$bplain" "$bverify")"
        echo
      done
    done
  done
done
echo "load average $(cut -d' ' -f1-3 /proc/loadavg) after the runs"
