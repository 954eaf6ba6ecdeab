#!/usr/bin/env bash
# Runs the test suite once for each BLAS configuration of
# tools/blas-configs.csv, loading the library per process through
# R_LD_LIBRARY_PATH (tools/blas-lib.sh), and checks first that R has loaded
# the intended BLAS and LAPACK.
# Usage: bash platforms/test-blas.sh [CONFIG ...]   (default: every one)
set -euo pipefail
cd "$(dirname "$0")/.."

configs=("$@")
[ ${#configs[@]} -gt 0 ] || mapfile -t configs < <(bash tools/blas-lib.sh --configs)
mkdir -p build
status=0
results=()
for config in "${configs[@]}"; do
  vars=$(bash tools/blas-lib.sh --env "$config")
  match=$(bash tools/blas-lib.sh --match "$config")
  { read -r blas; read -r lapack; } <<< "$match"
  echo "=== test suite on $config ==="
  while read -r var; do export "${var?}"; done <<< "$vars"
  t0=$SECONDS
  if Rscript -e 'blas <- extSoftVersion()[["BLAS"]]; lapack <- La_library()
      cat("BLAS:", blas, "\nLAPACK:", lapack, "\n")
      want <- commandArgs(TRUE)
      if (!grepl(want[1], blas, fixed = TRUE)) stop("R did not load the intended BLAS (", want[1], ")")
      if (!grepl(want[2], lapack, fixed = TRUE)) stop("R did not load the intended LAPACK (", want[2], ")")' \
      "$blas" "$lapack" && Rscript tools/run-tests.R | tee build/test-blas-$config.log; then
    results+=("$(printf '%-13s %s (%d s)' "$config" "$(tail -n 1 build/test-blas-$config.log)" $((SECONDS - t0)))")
  else
    results+=("$(printf '%-13s FAILED' "$config")")
    status=1
  fi
done
echo "=== test-blas ==="
printf '%s\n' "${results[@]}"
exit "$status"
