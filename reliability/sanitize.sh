#!/usr/bin/env bash
# Builds the package with AddressSanitizer and UndefinedBehaviorSanitizer
# into a private library, then runs the test suite, the fuzz loop and R's
# jump out of the result conversion with the sanitizer runtime preloaded.
# Any report stops the run with a non-zero status.
# Usage: bash reliability/sanitize.sh [gcc|clang|libcxx]
#   clang:  Debian's clang-19 with libstdc++
#   libcxx: clang-19 with LLVM's libc++, against the libc++ builds of Rcpp
#           and RcppArmadillo that platforms/check-libcxx.sh keeps in
#           build/libcxx/deps (run that first)
set -euo pipefail
cd "$(dirname "$0")/.."

flavour=${1:-gcc}
lib=build/sanitize-$flavour-lib
rm -rf "$lib"
mkdir -p "$lib"
makevars=$(mktemp)
trap 'rm -f "$makevars"' EXIT
flags="-g -O1 -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=all"
libs=$(pwd)/$lib
case "$flavour" in
  gcc)
    printf 'CFLAGS = %s\nCXXFLAGS = %s\nLDFLAGS = -fsanitize=address,undefined\n' "$flags" "$flags" > "$makevars"
    runtime=$(gcc -print-file-name=libasan.so)
    ;;
  clang | libcxx)
    clang=${CLANG:-clang-19}
    command -v "$clang" >/dev/null || { echo "sanitize: $clang not found ($(bash tools/system-deps.sh --hint clang-19))" >&2; exit 1; }
    libcxx=
    if [ "$flavour" = libcxx ]; then
      deps=$(pwd)/build/libcxx/deps
      [ -f "$deps/Rcpp/libs/Rcpp.so" ] && [ -f "$deps/RcppArmadillo/libs/RcppArmadillo.so" ] ||
        { echo "sanitize: no libc++ builds of Rcpp and RcppArmadillo in $deps (run make check-libcxx)" >&2; exit 1; }
      libs="$libs:$deps"
      libcxx=--libcxx
    fi
    # R links the shared library with $(CXX): the shared sanitizer runtime,
    # preloaded below, provides the symbols.
    CLANGXX=${clang/clang/clang++} bash tools/clang-makevars.sh $libcxx "$flags" \
      "-fsanitize=address,undefined -shared-libsan" > "$makevars"
    runtime=$("$clang" -print-file-name="libclang_rt.asan-$(uname -m).so")
    ;;
  *) echo "usage: reliability/sanitize.sh [gcc|clang|libcxx]" >&2; exit 2 ;;
esac
[ -f "$runtime" ] || { echo "sanitize: no sanitizer runtime at $runtime" >&2; exit 1; }

# The runtime is only preloaded when the tests run, so no test load here.
R_LIBS="$libs" R_MAKEVARS_USER="$makevars" R CMD INSTALL --preclean --no-test-load -l "$lib" .
rm -f src/*.o src/*.so

export LD_PRELOAD="$runtime"
export ASAN_OPTIONS="halt_on_error=1:abort_on_error=0:exitcode=23:detect_leaks=1:detect_stack_use_after_return=0:detect_odr_violation=0"
export LSAN_OPTIONS="suppressions=$(pwd)/reliability/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1:exitcode=24"
export R_LIBS="$libs"
export VELTRISAN_SANITIZED=1

Rscript tools/run-tests.R
Rscript reliability/fuzz.R "${FUZZ_CALLS:-20000}"
# R's jump out of the result conversion: LeakSanitizer judges it at exit.
R_VSIZE=8M R_GC_MEM_GROW=0 Rscript reliability/memfault.R result 1000
echo "sanitize ($flavour): no AddressSanitizer, LeakSanitizer or UndefinedBehaviorSanitizer report"
