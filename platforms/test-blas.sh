#!/usr/bin/env bash
# Runs the test suite once for each BLAS configuration, loading the library
# per process through R_LD_LIBRARY_PATH (tools/blas-lib.sh), and checks
# first that R has loaded the intended BLAS and LAPACK.
#   reference, openblas-1 (one thread), openblas-all (every core), atlas, blis
# Usage: bash platforms/test-blas.sh [CONFIG ...]   (default: all five)
set -euo pipefail
cd "$(dirname "$0")/.."

configs=("$@")
[ ${#configs[@]} -gt 0 ] || configs=(reference openblas-1 openblas-all atlas blis)
mkdir -p build
status=0
results=()
for config in "${configs[@]}"; do
  threads=1
  case "$config" in
    reference) lib=reference; blas=/blas/libblas; lapack=/lapack/liblapack ;;
    openblas-1) lib=openblas; blas=openblas; lapack=openblas ;;
    openblas-all) lib=openblas; blas=openblas; lapack=openblas; threads=$(nproc) ;;
    atlas) lib=atlas; blas=atlas; lapack=atlas ;;
    blis) lib=blis; blas=blis; lapack=/lapack/liblapack ;;
    *) echo "test-blas: unknown configuration '$config'" >&2; exit 2 ;;
  esac
  echo "=== test suite on $config ==="
  path=$(bash tools/blas-lib.sh "$lib")
  export R_LD_LIBRARY_PATH="$path:$(R RHOME)/lib" OPENBLAS_NUM_THREADS=$threads BLIS_NUM_THREADS=$threads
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
