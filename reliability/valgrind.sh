#!/usr/bin/env bash
# Runs the test suite, then R's jump out of the result conversion, under
# valgrind's memcheck. Fails on any error reported in the package's library
# and on any definitely-lost block allocated from it.
set -euo pipefail
cd "$(dirname "$0")/.."
export OPENBLAS_NUM_THREADS=1 VELTRISAN_VALGRIND=1
mkdir -p build
memcheck="valgrind --tool=memcheck --leak-check=full --num-callers=40"
R -d "$memcheck --log-file=build/valgrind.log" --vanilla --no-echo -f tools/run-tests.R
R_VSIZE=8M R_GC_MEM_GROW=0 R -d "$memcheck --log-file=build/valgrind-result.log" --vanilla --no-echo \
  -f reliability/memfault.R --args result 1000
Rscript reliability/valgrind-report.R build/valgrind.log build/valgrind-result.log
