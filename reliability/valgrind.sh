#!/usr/bin/env bash
# Runs the test suite, then R's jump out of the result conversion, under
# valgrind's memcheck. Fails on any error reported in the package's library
# and on any definitely-lost block allocated from it.
#
# The suite's files run in forked children, one per core
# (VELTRISAN_TEST_JOBS, tools/run-tests.R); memcheck follows each child and
# writes its own log (%p, the process id), leak check included. Left out
# here, as under any leak checker: the tests of resident size
# (rss_meaningless() in the suite's helpers), which memcheck's shadow memory
# makes meaningless; memcheck reports leaks itself.
set -euo pipefail
cd "$(dirname "$0")/.."
export OPENBLAS_NUM_THREADS=1 VELTRISAN_VALGRIND=1
export VELTRISAN_TEST_JOBS=${VELTRISAN_TEST_JOBS:-$(nproc)}
mkdir -p build
rm -f build/valgrind.log build/valgrind-*.log
memcheck="valgrind --tool=memcheck --leak-check=full --num-callers=40"
R -d "$memcheck --log-file=build/valgrind-suite-%p.log" --vanilla --no-echo -f tools/run-tests.R
R_VSIZE=8M R_GC_MEM_GROW=0 R -d "$memcheck --log-file=build/valgrind-result.log" --vanilla --no-echo \
  -f reliability/memfault.R --args result 1000
Rscript reliability/valgrind-report.R build/valgrind-suite-*.log build/valgrind-result.log
