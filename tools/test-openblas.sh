#!/usr/bin/env bash
# Runs the test suite with R on OpenBLAS, with one thread and with every
# core, loading it per process through R_LD_LIBRARY_PATH.
set -euo pipefail
cd "$(dirname "$0")/.."
dir=$(bash tools/openblas.sh)
path="$dir:$(R RHOME)/lib"
status=0
for threads in 1 "$(nproc)"; do
  echo "=== test suite on OpenBLAS, $threads thread(s) ==="
  export R_LD_LIBRARY_PATH="$path" OPENBLAS_NUM_THREADS="$threads"
  Rscript -e 'lib <- La_library(); cat("LAPACK:", lib, "\n")
    if (!grepl("openblas", lib)) stop("R did not load OpenBLAS")' || { status=1; continue; }
  Rscript tools/run-tests.R || status=1
done
exit "$status"
