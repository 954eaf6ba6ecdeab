#!/usr/bin/env bash
# Shows that `make perf-guard` tells a toolchain change from a change to the
# package. It builds the committed source (HEAD) six ways and runs the guard
# on each, side by side, against the committed bench/perf-guard.csv:
#
#   recorded         the package and Rcpp as the guard's counts were recorded
#   copy             the same with one extra copy of the argument in inverseMatrix()
#   rcpp-clang       Rcpp (the installed release) rebuilt by clang-19
#   rcpp-clang-copy  that Rcpp, and the package with the extra copy
#   clang            Rcpp, the package and the guard's helpers all built by clang-19
#   clang-copy       the same with the extra copy
#
# clang builds use -gdwarf-4 (valgrind 3.19 cannot read DWARF 5). The guard
# must pass on recorded, rcpp-clang and clang and fail on the three copies;
# the copies fail on the bound that holds on any toolchain. The script fails
# otherwise. Results: DIR/results.csv (each bound's value and
# status per build) and DIR/BUILD.log.
# Usage: bash bench/perf-guard-toolchains.sh [DIR]   (default bench/results/perf-guard-toolchains)
set -euo pipefail
cd "$(dirname "$0")/.."
out=${1:-bench/results/perf-guard-toolchains}
work=$PWD/build/perf-guard-toolchains
fail() { echo "perf-guard-toolchains: $*" >&2; exit 1; }

rm -rf "$work"
mkdir -p "$work" "$out"
bash tools/clang-makevars.sh "-O2 -gdwarf-4" > "$work/clang.mk"
# The guard's helpers use RcppArmadillo's OpenMP flags, which clang cannot
# link here (no libomp).
printf 'SHLIB_OPENMP_CFLAGS =\nSHLIB_OPENMP_CXXFLAGS =\n' >> "$work/clang.mk"

install_to() { # LIB SOURCE [MAKEVARS]
  mkdir -p "$1"
  R_MAKEVARS_USER=${3:-} MAKEFLAGS=-j$(nproc) R CMD INSTALL --no-docs --no-html --no-test-load -l "$1" "$2" \
    >"$1.install.log" 2>&1 || { tail -n 30 "$1.install.log" >&2; fail "building $2 into $1 failed"; }
}

version=$(Rscript -e 'cat(as.character(packageVersion("Rcpp")))')
echo "=== Rcpp $version built by clang-19 ==="
Rscript tools/cran-source.R Rcpp "$version" "$work/Rcpp_$version.tar.gz"
install_to "$work/lib/rcpp-clang" "$work/Rcpp_$version.tar.gz" "$work/clang.mk"

echo "=== the package: as committed and with an extra copy of the argument ==="
# Each build compiles in a source tree of its own.
for tree in plain copy clang clang-copy; do
  mkdir -p "$work/src/$tree"
  git archive HEAD | tar -x -C "$work/src/$tree"
done
for tree in copy clang-copy; do
  file=$work/src/$tree/src/matrix_functions.cpp
  sed -i 's/^  return arma::inv(X);$/  arma::mat copy(X);\n  return arma::inv(copy);/' "$file"
  grep -q "arma::mat copy(X);" "$file" || fail "could not put the extra copy into $file"
done
pids=()
install_to "$work/lib/plain" "$work/src/plain" & pids+=($!)
install_to "$work/lib/copy" "$work/src/copy" & pids+=($!)
install_to "$work/lib/clang" "$work/src/clang" "$work/clang.mk" & pids+=($!)
install_to "$work/lib/clang-copy" "$work/src/clang-copy" "$work/clang.mk" & pids+=($!)
for pid in "${pids[@]}"; do wait "$pid" || fail "a build of the package failed"; done

# build  R_LIBS  R_MAKEVARS_USER  expected status
builds=(
  "recorded  $work/lib/plain                          -               0"
  "copy      $work/lib/copy                           -               1"
  "rcpp-clang      $work/lib/plain:$work/lib/rcpp-clang       -               0"
  "rcpp-clang-copy $work/lib/copy:$work/lib/rcpp-clang        -               1"
  "clang     $work/lib/clang:$work/lib/rcpp-clang     $work/clang.mk  0"
  "clang-copy      $work/lib/clang-copy:$work/lib/rcpp-clang  $work/clang.mk  1"
)
for b in "${builds[@]}"; do
  read -r name libs makevars expected <<<"$b"
  tree=$work/tree-$name
  mkdir -p "$tree"
  git archive HEAD | tar -x -C "$tree"
  [ "$makevars" != - ] || makevars=
  echo "=== guard on $name ==="
  (
    cd "$tree"
    exit_status=0
    R_LIBS=$libs R_MAKEVARS_USER=$makevars PERF_GUARD_OUT=$work/$name.csv \
      Rscript bench/perf-guard.R >"$work/$name.log" 2>&1 || exit_status=$?
    echo "$exit_status" >"$work/$name.status"
  ) &
done
wait

Rscript -e 'args <- commandArgs(TRUE); work <- args[1]; out <- args[2]
  names <- args[-(1:2)]
  rows <- lapply(names, function(name) {
    r <- read.csv(file.path(work, paste0(name, ".csv")))
    cbind(build = name, exit = as.integer(readLines(file.path(work, paste0(name, ".status")))), r)
  })
  write.csv(do.call(rbind, rows), file.path(out, "results.csv"), row.names = FALSE)' \
  "$work" "$out" $(printf '%s\n' "${builds[@]}" | awk '{ print $1 }')
status=0
for b in "${builds[@]}"; do
  read -r name _ _ expected <<<"$b"
  sed "s|$work|build/perf-guard-toolchains|g" "$work/$name.log" >"$out/$name.log"
  got=$(cat "$work/$name.status")
  copies=$(awk -F, '$1 == "\"copies\"" { gsub(/"/, "", $4); print $4 }' "$work/$name.csv")
  # A failure must be the copies bound's, on every toolchain.
  if [ "$expected" = 1 ] && [ "$copies" != EXCEEDED ]; then
    echo "perf-guard-toolchains: $name: the copies bound is '$copies', expected EXCEEDED" >&2
    status=1
  elif [ "$got" = "$expected" ]; then
    echo "perf-guard-toolchains: $name: the guard exits $got, as it should"
  else
    echo "perf-guard-toolchains: $name: the guard exits $got, expected $expected" >&2
    status=1
  fi
done
echo "perf-guard-toolchains: results in $out/results.csv"
exit "$status"
