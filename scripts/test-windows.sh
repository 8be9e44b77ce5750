#!/bin/sh
# Runs the Windows build of the tests under wine, then compares every tool's
# demo as the Linux build and as the Windows build. One wineserver serves
# the whole run; WINEPATH puts the stand-in encoders on the search path.
# Usage: test-windows.sh <windows test build> <linux test build>
set -eu
windows=$(cd "$1" && pwd)
linux=$(cd "$2" && pwd)
top=$(cd "$(dirname "$0")/.." && pwd)
wine=/usr/lib/wine/wine64
[ -x "$wine" ] || wine=$(command -v wine64 || command -v wine)
server=$(dirname "$wine")/wineserver
[ -x "$server" ] || server=$(command -v wineserver)
export WINEPREFIX="$windows/wine-prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
export WINEPATH="Z:$(echo "$windows/standin-encoders" | tr / '\\')"
mkdir -p "$WINEPREFIX"
# No program of the run may write a file beyond 2 GB (the largest written
# here is a few MB): a runaway write ends that program, not the disk.
ulimit -f 2097152
"$server" -p
trap '"$server" -k 2>/dev/null || true' EXIT
# A new prefix is made once, before the clock of any test runs.
"$wine" cmd /c exit 0 >/dev/null 2>&1 || true
status=0
# Under load wine now and then fails to start a program (CreateProcess
# gives ERROR_INTERNAL_ERROR, and the tool reports its encoder as not
# started) or leaves one that never runs; a test that fails is run again,
# up to three times in all, and each failure stays in the log.
(cd "$windows" && ctest --output-on-failure --timeout 120 --repeat until-pass:3 -j "${JOBS:-4}") || status=1
sh "$top/tests/windows/compare_builds.sh" "$linux" "$windows" "$wine" || status=1
exit $status
