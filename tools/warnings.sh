#!/usr/bin/env bash
# Compiles the package's own sources with -Wall -Wextra -pedantic under gcc
# and clang and fails on any warning located in src/. R's, Rcpp's and
# Armadillo's headers are included as system headers: a warning located in
# them (or in the C++ library) is theirs, shown but not counted. The one flag
# turned off is -Wcast-function-type, for the generated RcppExports.cpp only:
# its routine table casts each wrapper to DL_FUNC, as R's registration API
# requires.
# Usage: bash tools/warnings.sh [compiler ...]   (default: g++ clang++-19)
set -euo pipefail
cd "$(dirname "$0")/.."

compilers=("$@")
[ ${#compilers[@]} -gt 0 ] || compilers=(g++ "${CLANGXX:-clang++-19}")
includes=$(Rscript -e 'cat(R.home("include"), system.file("include", package = "Rcpp"),
  system.file("include", package = "RcppArmadillo"), sep = "\n")')
isystem=()
while read -r dir; do
  [ -d "$dir" ] || { echo "warnings: include directory '$dir' not found" >&2; exit 1; }
  isystem+=(-isystem "$dir")
done <<< "$includes"

status=0
for cxx in "${compilers[@]}"; do
  command -v "$cxx" >/dev/null || { echo "warnings: $cxx not found" >&2; exit 1; }
  log=$(mktemp)
  for src in src/*.cpp; do
    extra=()
    [ "$src" = src/RcppExports.cpp ] && extra=(-Wno-cast-function-type)
    "$cxx" -std=gnu++17 -O2 -fpic -DNDEBUG -Wall -Wextra -pedantic "${extra[@]}" "${isystem[@]}" \
      -Isrc -c "$src" -o /dev/null 2>>"$log" || status=1
  done
  ours=$(grep -cE '^src/[^:]+:[0-9]+:([0-9]+:)? (warning|error):' "$log" || true)
  theirs=$(grep -E ': warning:' "$log" | grep -cvE '^src/' || true)
  echo "warnings: $("$cxx" --version | head -n 1): $ours in src/, $theirs in headers (not counted)"
  if [ "$ours" -ne 0 ]; then cat "$log"; status=1; fi
  rm -f "$log"
done
exit "$status"
