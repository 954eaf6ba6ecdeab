#!/usr/bin/env bash
# Runs bench/bench.R on reference BLAS and, for the full run, on Debian's
# OpenBLAS (installed, or unpacked by tools/blas-lib.sh) with one thread
# and with all cores; then bench/memory.R for each, and writes the report.
# The BLAS is chosen per run through R_LD_LIBRARY_PATH, without touching
# the system's alternatives. The residuals mode recomputes only the square
# roots' residuals of a full run, on the same matrices, for the same three
# configurations.
# BENCH_SIDE_BY_SIDE=1 runs the three configurations' timings at once
# (ratios are taken within each process's rounds), MT then with two cores
# fewer than the machine has; the peak-memory runs stay one at a time.
# Usage: bash bench/run.sh [full|quick|residuals]
set -euo pipefail
cd "$(dirname "$0")/.."
mode=${1:-full}
if [ "$mode" = quick ]; then out=build/bench-quick; peak_n=200; else out=bench/results; peak_n=2000; fi
mkdir -p "$out"
if [ "$mode" = residuals ]; then
  rm -f "$out"/residuals-*.csv
else
  rm -f "$out"/timings-*.csv "$out"/residuals-*.csv "$out"/memory-*.csv "$out"/tail-*.csv
fi

ref_path="$(bash tools/blas-lib.sh reference):$(R RHOME)/lib"
configs=(REF)
[ "$mode" = quick ] || { ob_path="$(bash tools/blas-lib.sh openblas):$(R RHOME)/lib"; configs+=(1T MT); }
side_by_side=${BENCH_SIDE_BY_SIDE:-}
# Runs one configuration's script: bench.R or memory.R with its arguments.
run() {
  local config=$1 path=$ref_path threads=1
  shift
  [ "$config" = REF ] || path=$ob_path
  if [ "$config" = MT ]; then
    threads=$(nproc)
    [ -z "$side_by_side" ] || threads=$((threads > 3 ? threads - 2 : 1))
  fi
  R_LD_LIBRARY_PATH="$path" OPENBLAS_NUM_THREADS=$threads Rscript "$@"
}
if [ -n "$side_by_side" ]; then
  pids=()
  mkdir -p build/bench
  for config in "${configs[@]}"; do
    run "$config" bench/bench.R "$mode" "$config" "$out" >"build/bench/bench-$config.log" 2>&1 &
    pids+=($!)
  done
  for pid in "${pids[@]}"; do wait "$pid"; done
else
  for config in "${configs[@]}"; do run "$config" bench/bench.R "$mode" "$config" "$out"; done
fi
if [ "$mode" != residuals ]; then
  for config in "${configs[@]}"; do run "$config" bench/memory.R "$peak_n" "$config" "$out"; done
fi
if [ "$mode" = quick ]; then figures=$out; else figures=man/figures; fi
Rscript bench/report.R "$out" "$figures"
