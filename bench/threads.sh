#!/usr/bin/env bash
# Runs bench/threads.R on each of the benchmark's BLAS configurations
# (tools/blas-configs.csv) against the installed package, one at a time;
# the results go to OUTDIR/threads-LABEL.csv.
# Usage: bash bench/threads.sh [OUTDIR]   (default bench/results/threads);
#   the variables of bench/threads.R; the sizes THREADS_N (default
#   1000,2000,4000), and THREADS_N_REF on the reference BLAS (default
#   1000,2000: a call at 4000 there takes minutes).
set -euo pipefail
cd "$(dirname "$0")/.."
out=${1:-bench/results/threads}
mkdir -p "$out"
while read -r config label; do
  vars=$(bash tools/blas-lib.sh --env "$config" </dev/null | paste -sd ' ' -)
  sizes=("THREADS_N=${THREADS_N-1000,2000,4000}")
  [ "$config" = reference ] && sizes=("THREADS_N=${THREADS_N_REF-1000,2000}")
  # shellcheck disable=SC2086
  env $vars "${sizes[@]}" Rscript bench/threads.R "$label" "$out/threads-$label.csv" </dev/null
done < <(bash tools/blas-lib.sh --configs --bench)
