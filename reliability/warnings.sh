#!/usr/bin/env bash
# Compiles the package's own sources with -Wall -Wextra -pedantic under gcc
# and clang and fails on any warning located in src/. R's, Rcpp's and
# Armadillo's headers are included as system headers: a warning located in
# them (or in the C++ library) is theirs, shown but not counted. One
# source has a flag of its own (source_flags, platforms/warning-count.sh).
# Then, as CRAN's LTO check does, builds the shared object with gcc's
# link-time optimisation (-flto, and -Wodr -Wlto-type-mismatch at the link),
# which sees across the sources, and fails on any warning about them.
# Usage: bash reliability/warnings.sh [compiler ...]   (default: g++ clang++-19)
set -euo pipefail
cd "$(dirname "$0")/.."
. platforms/warning-count.sh

compilers=("$@")
[ ${#compilers[@]} -gt 0 ] || compilers=(g++ "${CLANGXX:-clang++-19}")
includes=$(Rscript -e 'cat(R.home("include"), system.file("include", package = "Rcpp"),
  system.file("include", package = "RcppArmadillo"), sep = "\n")')
isystem=()
while read -r dir; do
  [ -d "$dir" ] || { echo "warnings: include directory '$dir' not found" >&2; exit 1; }
  isystem+=(-isystem "$dir")
done <<< "$includes"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# Compiles every source of src/ with the C++ compiler $1 (and the matching C
# compiler) and extra flags; objects go to $tmp, diagnostics to $tmp/log.
compile() {
  local cxx=$1 cc src extra
  shift
  cc=${cxx/clang++/clang}
  cc=${cc/g++/gcc}
  for src in src/*.cpp src/*.c; do
    source_flags "$src"
    case "$src" in
      *.cpp) "$cxx" -std=gnu++17 "$@" "${extra[@]}" "${isystem[@]}" -Isrc -c "$src" -o "$tmp/$(basename "$src").o" ;;
      *.c) "$cc" -std=gnu11 "$@" "${isystem[@]}" -c "$src" -o "$tmp/$(basename "$src").o" ;;
    esac 2>>"$tmp/log" || status=1
  done
}

status=0
warn=(-O2 -fpic -DNDEBUG -Wall -Wextra -pedantic)
for cxx in "${compilers[@]}"; do
  command -v "$cxx" >/dev/null || { echo "warnings: $cxx not found" >&2; exit 1; }
  : > "$tmp/log"
  compile "$cxx" "${warn[@]}"
  count_warnings "$tmp/log"
  echo "warnings: $("$cxx" --version | head -n 1): $ours in src/, $theirs in headers (not counted)"
  if [ "$ours" -ne 0 ]; then cat "$tmp/log"; status=1; fi
done

# Link-time optimisation: the link reports mismatched declarations between
# the sources (one-definition rule, type mismatches) at the declarations'
# own locations, so warnings about src/ count, as at compile time.
: > "$tmp/log"
rm -f "$tmp"/*.o
compile g++ "${warn[@]}" -flto
lapack=$(R CMD config LAPACK_LIBS) blas=$(R CMD config BLAS_LIBS) flibs=$(R CMD config FLIBS)
# shellcheck disable=SC2086
g++ -shared -O2 -flto=auto -Wodr -Wlto-type-mismatch -o "$tmp/Veltrisan.so" "$tmp"/*.o \
  $lapack $blas $flibs -L"$(R RHOME)/lib" -lR 2>>"$tmp/log" || status=1
count_warnings "$tmp/log"
echo "warnings: gcc -flto -Wodr -Wlto-type-mismatch: $ours in src/, $theirs elsewhere (not counted)"
if [ "$ours" -ne 0 ] || [ ! -f "$tmp/Veltrisan.so" ]; then cat "$tmp/log"; status=1; fi
exit "$status"
