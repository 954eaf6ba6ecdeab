// Turns callgrind's instrumentation on, in a process that valgrind started
// with --instr-atstart=no: bench/perf-guard.R calls it once a case's
// callable and argument are ready, so that R's start-up and the loading
// before them run uninstrumented, several times faster, and nothing of
// theirs is counted either way. Outside valgrind it does nothing.
#include <R.h>
#include <Rinternals.h>
#include <valgrind/callgrind.h>

SEXP start_instrumentation(void) {
  CALLGRIND_START_INSTRUMENTATION;
  return R_NilValue;
}
