#!/usr/bin/env bash
# Builds Rcpp, RcppArmadillo and the package with clang++-19 and LLVM's C++
# library (-stdlib=libc++), the C++ library of every Mac, into a private
# library under build/libcxx/, checks that each shared object links libc++
# and not libstdc++, and runs the test suite and the help pages' examples
# there. All three must share one C++ library: Rcpp's registered callables
# pass std::string between them. Rcpp and RcppArmadillo are the versions
# installed for the package (what `make deps` gives), built from their CRAN
# sources; their builds are kept while versions and compiler stay the same.
# The machine's own libraries are not touched.
# Usage: bash platforms/check-libcxx.sh [deps]   (deps: only build, or
# reuse, the libc++ builds of Rcpp and RcppArmadillo)
set -euo pipefail
cd "$(dirname "$0")/.."

fail() { echo "check-libcxx: $*" >&2; exit 1; }
clangxx=${CLANGXX:-clang++-19}
command -v "$clangxx" >/dev/null || fail "$clangxx not found ($(bash tools/system-deps.sh --hint clang-19 /usr/lib/llvm-19/lib/libc++.so))"

top=$PWD/build/libcxx
deps=$top/deps
lib=$top/lib
mkdir -p "$top" "$deps"
makevars=$top/Makevars
bash tools/clang-makevars.sh --libcxx "-g -O2" > "$makevars"
export R_MAKEVARS_USER=$makevars

# Shared objects must need libc++ and libc++abi, never libstdc++.
check_links() {
  local so=$1 needed
  [ -f "$so" ] || fail "$so was not built"
  needed=$(readelf -d "$so" | sed -n 's/.*NEEDED.*\[\(.*\)\]/\1/p' | tr '\n' ' ')
  case " $needed " in *" libc++.so.1 "*) ;; *) fail "$so does not link libc++ (needs: $needed)" ;; esac
  case " $needed " in *libstdc++*) fail "$so links libstdc++ (needs: $needed)" ;; esac
  echo "check-libcxx: $(basename "$so") needs $needed"
}

compiler=$("$clangxx" --version | head -n 1)
for pkg in Rcpp RcppArmadillo; do
  version=$(Rscript -e 'cat(packageDescription(commandArgs(TRUE))$Version)' "$pkg")
  stamp="$pkg $version, $compiler"
  if [ "$(cat "$deps/$pkg.stamp" 2>/dev/null)" = "$stamp" ]; then
    echo "check-libcxx: reusing the libc++ build of $stamp"
    continue
  fi
  echo "=== building $pkg $version with $clangxx -stdlib=libc++ ==="
  rm -f "$deps/$pkg.stamp"
  tarball=$top/${pkg}_$version.tar.gz
  Rscript tools/cran-source.R "$pkg" "$version" "$tarball"
  MAKEFLAGS=-j$(nproc) R_LIBS="$deps" R CMD INSTALL --no-docs --no-html --no-test-load -l "$deps" "$tarball" \
    >"$top/$pkg.install.log" 2>&1 || { tail -n 40 "$top/$pkg.install.log" >&2; fail "building $pkg failed"; }
  rm -f "$tarball"
  echo "$stamp" > "$deps/$pkg.stamp"
done
check_links "$deps/Rcpp/libs/Rcpp.so"
check_links "$deps/RcppArmadillo/libs/RcppArmadillo.so"
[ "${1:-}" != deps ] || exit 0

echo "=== building Veltrisan with $clangxx -stdlib=libc++ ==="
rm -rf "$lib"
mkdir -p "$lib"
R_LIBS="$deps" R CMD INSTALL --preclean --no-test-load -l "$lib" . >"$top/Veltrisan.install.log" 2>&1 ||
  { tail -n 40 "$top/Veltrisan.install.log" >&2; fail "building Veltrisan failed"; }
rm -f src/*.o src/*.so
check_links "$lib/Veltrisan/libs/Veltrisan.so"

export R_LIBS="$lib:$deps"
Rscript -e 'for (p in c("Rcpp", "RcppArmadillo", "Veltrisan")) {
    where <- normalizePath(dirname(find.package(p)))
    if (!startsWith(where, commandArgs(TRUE))) stop(p, " would be loaded from ", where)
  }' "$top"
echo "=== examples on libc++ ==="
Rscript tools/run-examples.R
echo "=== test suite on libc++ ==="
Rscript tools/run-tests.R
