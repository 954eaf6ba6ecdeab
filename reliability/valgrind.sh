#!/usr/bin/env bash
# Runs the test suite under valgrind's memcheck. Fails on any error reported
# in the package's library and on any definitely-lost block allocated from it.
set -euo pipefail
cd "$(dirname "$0")/.."
export OPENBLAS_NUM_THREADS=1 VELTRISAN_VALGRIND=1
log=build/valgrind.log
mkdir -p build
R -d "valgrind --tool=memcheck --leak-check=full --num-callers=40 --log-file=$log" \
  --vanilla --no-echo -f tools/run-tests.R
Rscript reliability/valgrind-report.R "$log"
