#!/bin/sh
# Checks that the programs build from what scripts/packages-build.txt
# installs: configured as `make build` does it, with GoogleTest made
# unfindable, the build has every program, no test and no demo, and the two package
# lists share no package.
# Usage: check_lean_build.sh <source dir> <program>...
set -u
src=$1; shift
. "$(dirname "$0")/checks.sh"
build=$scratch

if ! cmake -S "$src" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF \
    -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON >"$build/configure.log" 2>&1; then
  cat "$build/configure.log"
  exit 1
fi
targets=$(cmake --build "$build" --target help)
for program in "$@"; do
  echo "$targets" | grep -qx "\.\.\. $program" || fail "$program is not among the targets"
done
echo "$targets" | grep -qx '\.\.\. demo-samples' && fail "the build has the demo's sample makers"
echo "$targets" | grep -q '_test$' && fail "the build has tests: $(echo "$targets" | grep '_test$' | head -n 3)"
shared=$(grep -hv '^#' "$src/scripts/packages-build.txt" "$src/scripts/packages-test.txt" | sort | uniq -d)
[ -z "$shared" ] || fail "both package lists name $shared"
[ "$failures" -eq 0 ] && echo "the $# programs configure without the test packages"
exit "$failures"
