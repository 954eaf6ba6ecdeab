#!/usr/bin/env bash
# Memory faults: calls whose copies cannot be allocated under an address-space
# cap, results that R cannot allocate under a capped vector heap, then a
# matrix too large for 32-bit sizes.
set -euo pipefail
cd "$(dirname "$0")/.."
# The address-space figures hold for the reference BLAS whatever the
# system's default is: OpenBLAS reserves a 128 MB buffer at its first call
# (and more per thread), which the first capped call would count.
vars=$(bash tools/blas-lib.sh --env reference)
while read -r var; do export "${var?}"; done <<< "$vars"
cap_kb=${MEMFAULT_CAP_KB:-3145728}   # 3 GiB
( ulimit -v "$cap_kb" && Rscript reliability/memfault.R capped )
R_GC_MEM_GROW=0 MALLOC_MMAP_THRESHOLD_=65536 Rscript reliability/memfault.R result 2260
Rscript reliability/memfault.R huge
