#!/usr/bin/env bash
# Runs bench/bench.R on reference BLAS and, for the full run, on Debian's
# OpenBLAS (installed, or unpacked by tools/blas-lib.sh) with one thread
# and with all cores, the configurations of tools/blas-configs.csv that
# have a benchmark label (REF, 1T, MT); then bench/memory.R for each, and
# writes the report. The BLAS is chosen per run through R_LD_LIBRARY_PATH,
# without touching the system's alternatives. The residuals mode recomputes only the square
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
  rm -f "$out"/timings-*.csv "$out"/calls-*.csv "$out"/residuals-*.csv "$out"/memory-*.csv "$out"/tail-*.csv
fi

# Label and environment of each configuration; the quick run takes the first.
labels=() envs=()
while read -r config label; do
  labels+=("$label")
  envs+=("$(bash tools/blas-lib.sh --env "$config" </dev/null | paste -sd ' ' -)")
done < <(bash tools/blas-lib.sh --configs --bench)
[ ${#labels[@]} -gt 0 ] || { echo "bench: no benchmark configuration in tools/blas-configs.csv" >&2; exit 1; }
[ "$mode" != quick ] || labels=("${labels[0]}")
configs=("${labels[@]}")
side_by_side=${BENCH_SIDE_BY_SIDE:-}
# Runs one configuration's script (bench.R or memory.R with its arguments).
# Side by side, a configuration on every core leaves two of them free.
run() {
  local label=$1 i vars
  shift
  for i in "${!labels[@]}"; do [ "${labels[$i]}" = "$label" ] && vars=${envs[$i]}; done
  if [ -n "$side_by_side" ] && [[ " $vars " == *" OPENBLAS_NUM_THREADS=$(nproc) "* ]] && [ "$(nproc)" -gt 3 ]; then
    vars="$vars OPENBLAS_NUM_THREADS=$(($(nproc) - 2)) BLIS_NUM_THREADS=$(($(nproc) - 2))"
  fi
  # shellcheck disable=SC2086
  env $vars Rscript "$@"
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
