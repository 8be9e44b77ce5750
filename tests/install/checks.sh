# What the install checks share, sourced by each: a scratch directory,
# removed at the end, and the count of failures that is the exit status.
scratch=$(mktemp -d "${TMPDIR:-/tmp}/install-check-XXXXXX")
trap 'rm -rf "$scratch"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
