#!/usr/bin/env bash
# Builds the tarball and runs R CMD check --as-cran without network access.
# Fails on any ERROR, WARNING or NOTE; ends with the test summary line.
set -euo pipefail
cd "$(dirname "$0")/.."

R=${R:-R}
out=${CHECK_DIR:-build/check}
rm -rf "$out"
mkdir -p "$out"
src=$(pwd)

(cd "$out" && "$R" CMD build --no-manual "$src")
tarball=$(ls "$out"/Veltrisan_*.tar.gz)

status=0
(
  cd "$out"
  _R_CHECK_CRAN_INCOMING_=false \
  _R_CHECK_CRAN_INCOMING_REMOTE_=false \
  _R_CHECK_FUTURE_FILE_TIMESTAMPS_=false \
  _R_CHECK_SYSTEM_CLOCK_=false \
    "$R" CMD check --as-cran --no-manual "$(basename "$tarball")"
) || status=$?

log="$out/Veltrisan.Rcheck/00check.log"
if ! grep -q '^Status: OK' "$log" 2>/dev/null; then
  echo "R CMD check did not end with 'Status: OK':" >&2
  grep -E '^\* .*\.\.\. (NOTE|WARNING|ERROR)' "$log" >&2 || true
  status=1
fi

Rscript tools/test-summary.R "$out/Veltrisan.Rcheck/tests" || status=1
exit "$status"
