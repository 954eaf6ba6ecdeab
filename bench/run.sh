#!/usr/bin/env bash
# Runs bench/bench.R on reference BLAS and, for the full run, on Debian's
# OpenBLAS (installed, or unpacked by tools/blas-lib.sh) with one thread
# and with all cores; then writes the report. The BLAS is chosen per run
# through R_LD_LIBRARY_PATH, without touching the system's alternatives.
# The residuals mode recomputes only the square roots' residuals of a full
# run, on the same matrices, for the same three configurations.
# Usage: bash bench/run.sh [full|quick|residuals]
set -euo pipefail
cd "$(dirname "$0")/.."
mode=${1:-full}
if [ "$mode" = quick ]; then out=build/bench-quick; peak_n=200; else out=bench/results; peak_n=2000; fi
mkdir -p "$out"
if [ "$mode" = residuals ]; then
  rm -f "$out"/residuals-*.csv
else
  rm -f "$out"/timings-*.csv "$out"/residuals-*.csv "$out"/memory-*.csv
fi

ref_path="$(bash tools/blas-lib.sh reference):$(R RHOME)/lib"
R_LD_LIBRARY_PATH="$ref_path" OPENBLAS_NUM_THREADS=1 Rscript bench/bench.R "$mode" REF "$out"
[ "$mode" = residuals ] || R_LD_LIBRARY_PATH="$ref_path" OPENBLAS_NUM_THREADS=1 Rscript bench/memory.R "$peak_n" REF "$out"

if [ "$mode" != quick ]; then
  ob_path="$(bash tools/blas-lib.sh openblas):$(R RHOME)/lib"
  for config in 1T MT; do
    threads=1
    [ "$config" = MT ] && threads=$(nproc)
    R_LD_LIBRARY_PATH="$ob_path" OPENBLAS_NUM_THREADS=$threads Rscript bench/bench.R "$mode" $config "$out"
    [ "$mode" = residuals ] || R_LD_LIBRARY_PATH="$ob_path" OPENBLAS_NUM_THREADS=$threads Rscript bench/memory.R "$peak_n" $config "$out"
  done
fi
if [ "$mode" = quick ]; then figures=$out; else figures=man/figures; fi
Rscript bench/report.R "$out" "$figures"
