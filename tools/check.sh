#!/usr/bin/env bash
# Builds the tarball (vignettes included, no PDF manual) and runs R CMD check
# --as-cran on it without network access: the CRAN incoming checks, which
# need the network, are off. Fails on any ERROR, WARNING or NOTE; ends with
# its platform line (tools/platform-line.R, on the package that the check
# installed) and the test summary line. NOT_CRAN=true (unless set
# otherwise) runs the tests that skip_on_cran() guards, as a developer's
# check does.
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
  NOT_CRAN=${NOT_CRAN-true} \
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

R_LIBS="$out/Veltrisan.Rcheck${R_LIBS:+:$R_LIBS}" Rscript tools/platform-line.R "R CMD check" || status=1
Rscript tools/test-summary.R "$out/Veltrisan.Rcheck/tests" || status=1
exit "$status"
