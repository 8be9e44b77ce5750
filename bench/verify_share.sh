#!/bin/sh
# The tool's own share of --verify (not part of the tests): clupack's
# sounds of the --jobs benchmark (400 two-second sounds, or the count
# given) are encoded once per mode with the real encoders, through
# stand-ins that keep each encoder's input and output; then verify_share
# checks them again and again as a run with one job does, and prints its
# own processor time a sound (the decoders it starts not counted), the
# median and the least of ROUNDS rounds (5) of 3 passes each. With
# BEFORE=<an earlier source tree, built> its code is timed in every round
# too.
#   [ROUNDS=n] [BEFORE=<source tree>] sh bench/verify_share.sh [sounds]
set -eu
count=${1:-400}
rounds=${ROUNDS:-5}
. "$(dirname "$0")/encoder_runs.sh"
cmake --build "$build" -j 6 --target support-sound >/dev/null
# The driver, built against the support libraries of a tree.
driver() {
  lib="$1/build/support"
  c++ -std=c++20 -O2 -I"$1" "$top/bench/verify_share.cpp" "$lib/libsupport-sound.a" "$lib/libsupport-jobs.a" \
    "$lib/libsupport-core.a" -lpthread -o "$2"
}
driver "$top" "$work/share"
[ -n "${BEFORE:-}" ] && driver "$BEFORE" "$work/share-before"

# Each stand-in keeps the WAVE file it is given (on standard input or as
# tempfile.wav) and the file the real program writes.
mkdir "$work/stand-ins"
for program in lame oggenc flac; do
  real=$(command -v "$program")
  cat >"$work/stand-ins/$program" <<EOF
#!/bin/sh
store="\$SHARE_STORE"
n=\$(( \$(cat "\$store/count") + 1 ))
echo \$n >"\$store/count"
case " \$* " in
  *" - "*) cat >"\$store/\$n.wav" ;;
  *) cp tempfile.wav "\$store/\$n.wav" ;;
esac
"$real" "\$@" <"\$store/\$n.wav" || exit \$?
for made in tempfile.mp3 tempfile.ogg tempfile.fla tempfile.flac; do
  [ -f "\$made" ] && cp "\$made" "\$store/\$n.\${made##*.}" && echo "\$store/\$n.wav \$store/\$n.\${made##*.}" >>"\$store/list"
done
exit 0
EOF
  chmod +x "$work/stand-ins/$program"
done

median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
echo "$count sounds of 2 s, $rounds rounds, load average $(cut -d' ' -f1-3 /proc/loadavg) before the runs"
echo "ms a sound: median (least)"
for mode in mp3 vorbis flac; do
  store="$work/$mode"
  mkdir "$store" "$work/run-$mode" && echo 0 >"$store/count"
  (cd "$work/run-$mode" && SHARE_STORE="$store" PATH="$work/stand-ins:$PATH" \
    "$build/bin/clupack" "--$mode" --jobs 1 --silent "$work/speech.clu" >/dev/null 2>&1) ||
    { echo "failed to record $mode" >&2; exit 1; }
  : >"$work/now" && : >"$work/before"
  round=0
  while [ $round -lt "$rounds" ]; do
    round=$((round + 1))
    "$work/share" "$mode" 3 "$store/list" >>"$work/now"
    [ -n "${BEFORE:-}" ] && "$work/share-before" "$mode" 3 "$store/list" >>"$work/before"
  done
  line="$(printf '%-7s %s (%s)' "$mode" "$(cut -d' ' -f1 "$work/now" | median)" "$(cut -d' ' -f2 "$work/now" | sort -n | head -1)")"
  [ -n "${BEFORE:-}" ] &&
    line="$line, before $(cut -d' ' -f1 "$work/before" | median) ($(cut -d' ' -f2 "$work/before" | sort -n | head -1))"
  echo "$line"
done
echo "load average $(cut -d' ' -f1-3 /proc/loadavg) after the runs"
