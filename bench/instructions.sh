#!/usr/bin/env bash
# Instructions inside one call of sqrtMatrix() on a graded covariance and a
# graded AR(1) (8 decades; the helpers of tests/testthat), for two builds
# of the package, counted by callgrind with collection on only inside the
# registered routine, on the reference BLAS: the same work, measured
# without the machine's noise. Writes OUTFILE (CSV).
# Usage: bash bench/instructions.sh BEFORE_LIB AFTER_LIB OUTFILE [SIZES]
#   BEFORE_LIB, AFTER_LIB: libraries that each hold one build of Veltrisan
#   (bench/before-after.sh leaves them in build/before-after/builds/);
#   SIZES: a comma list (default 300,500).
set -euo pipefail
cd "$(dirname "$0")/.."
[ $# -ge 3 ] || { echo "usage: bash bench/instructions.sh BEFORE_LIB AFTER_LIB OUTFILE [SIZES]" >&2; exit 1; }
command -v valgrind >/dev/null || { echo "instructions: valgrind not found" >&2; exit 1; }
before=$1 after=$2 out=$3 sizes=${4:-300,500}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cat >"$work/call.R" <<'R'
args <- commandArgs(trailingOnly = TRUE)
source(file.path("tests", "testthat", "helper-route-matrices.R"))
invisible(loadNamespace("Rcpp"))
dll <- dyn.load(file.path(args[1], "Veltrisan", "libs", "Veltrisan.so"))
root <- getNativeSymbolInfo("_Veltrisan_sqrtMatrix", dll)
n <- as.numeric(args[3])
s <- if (args[2] == "graded") graded_covariance(n, 8, seed = n) else structured_covariance("ar_0.9", n, 8, seed = n)
invisible(.Call(root, s))
R
env_vars=$(bash tools/blas-lib.sh --env reference </dev/null | paste -sd ' ' -)
echo '"n","kind","build","instructions"' >"$out.tmp"
for n in ${sizes//,/ }; do
  for kind in graded ar1; do
    for side in before after; do
      lib=${!side}
      # shellcheck disable=SC2086
      env $env_vars R -d "valgrind --tool=callgrind --toggle-collect=_Veltrisan_sqrtMatrix --callgrind-out-file=$work/cg.out" \
        --vanilla --no-echo -f "$work/call.R" --args "$lib" "$kind" "$n" >"$work/log" 2>&1 ||
        { tail -20 "$work/log" >&2; exit 1; }
      count=$(awk '/^summary:/ {print $2}' "$work/cg.out")
      [ -n "$count" ] || { echo "instructions: no count for $kind n = $n ($side)" >&2; exit 1; }
      echo "$n,\"$kind\",\"$side\",$count" >>"$out.tmp"
      echo "instructions: $kind n = $n $side $count"
    done
  done
done
mv "$out.tmp" "$out"
