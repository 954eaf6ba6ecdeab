#!/usr/bin/env bash
# Runs bench/graded-scaling.R on REF and 1T side by side (one core each),
# then on MT alone, into bench/results/graded-scaling/. On reference BLAS the
# block method stops at n = 2000 and n = 4000 gets one round: a round there
# takes minutes.
# Usage: bash bench/graded-scaling.sh
set -euo pipefail
cd "$(dirname "$0")/.."
out=bench/results/graded-scaling
mkdir -p "$out" build/bench
environment() { bash tools/blas-lib.sh --env "$1" </dev/null | paste -sd ' ' -; }
# Each configuration's environment first, so that one that cannot be had stops the run.
ref_env=$(environment reference)
one_env=$(environment openblas-1)
all_env=$(environment openblas-all)
# shellcheck disable=SC2086
env $ref_env GRADED_BLOCK_UP_TO=2000 GRADED_ROUNDS_4000=1 \
  Rscript bench/graded-scaling.R REF "$out" >build/bench/graded-scaling-REF.log 2>&1 &
ref=$!
# shellcheck disable=SC2086
env $one_env Rscript bench/graded-scaling.R 1T "$out" >build/bench/graded-scaling-1T.log 2>&1 &
one=$!
wait "$ref"
wait "$one"
# shellcheck disable=SC2086
env $all_env Rscript bench/graded-scaling.R MT "$out" >build/bench/graded-scaling-MT.log 2>&1
