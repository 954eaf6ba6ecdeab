#!/usr/bin/env bash
# Builds the package with AddressSanitizer and UndefinedBehaviorSanitizer
# (gcc, against the machine's R) into a private library, then runs the test
# suite and the fuzz loop with the sanitizer runtime preloaded. Any report
# stops the run with a non-zero status.
set -euo pipefail
cd "$(dirname "$0")/.."

lib=build/sanitize-lib
rm -rf "$lib"
mkdir -p "$lib"
makevars=$(mktemp)
trap 'rm -f "$makevars"' EXIT
cat > "$makevars" <<'MK'
CXXFLAGS = -g -O1 -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=all
LDFLAGS = -fsanitize=address,undefined
MK
# The runtime is only preloaded when the tests run, so no test load here.
R_MAKEVARS_USER="$makevars" R CMD INSTALL --preclean --no-test-load -l "$lib" .
rm -f src/*.o src/*.so

asan_lib=$(gcc -print-file-name=libasan.so)
export LD_PRELOAD="$asan_lib"
export ASAN_OPTIONS="halt_on_error=1:abort_on_error=0:exitcode=23:detect_leaks=1:detect_stack_use_after_return=0:detect_odr_violation=0"
export LSAN_OPTIONS="suppressions=$(pwd)/reliability/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1:exitcode=24"
export R_LIBS="$(pwd)/$lib"
export VELTRISAN_SANITIZED=1

Rscript tools/run-tests.R
Rscript reliability/fuzz.R "${FUZZ_CALLS:-20000}"
# R's jump out of the result conversion: LeakSanitizer judges it at exit.
R_VSIZE=8M R_GC_MEM_GROW=0 Rscript reliability/memfault.R result 1000
echo "sanitize: no AddressSanitizer, LeakSanitizer or UndefinedBehaviorSanitizer report"
