#!/usr/bin/env bash
# Runs bench/threads.R on each of the benchmark's BLAS configurations
# (tools/blas-configs.csv) against the installed package, one at a time;
# the results go to OUTDIR/threads-LABEL.csv.
# Usage: bash bench/threads.sh [OUTDIR]   (default bench/results/threads);
#   the variables of bench/threads.R, and THREADS_N_REF for the sizes on the
#   reference BLAS alone (default 1000).
set -euo pipefail
cd "$(dirname "$0")/.."
out=${1:-bench/results/threads}
mkdir -p "$out"
while read -r config label; do
  vars=$(bash tools/blas-lib.sh --env "$config" </dev/null | paste -sd ' ' -)
  sizes=()
  [ "$config" = reference ] && sizes=("THREADS_N=${THREADS_N_REF-1000}")
  # shellcheck disable=SC2086
  env $vars "${sizes[@]}" Rscript bench/threads.R "$label" "$out/threads-$label.csv" </dev/null
done < <(bash tools/blas-lib.sh --configs --bench)
