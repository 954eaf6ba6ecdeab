#!/usr/bin/env bash
# The library built for 64-bit Windows by two MinGW-w64 toolchains, without
# R for Windows (which these machines cannot have):
#   posix  Debian 12's g++-mingw-w64-x86-64-posix (gcc 12, MSVCRT), on the host
#   ucrt   Debian 13's g++-mingw-w64-ucrt64 (gcc 14, UCRT: what current
#          Rtools uses), in a Debian 13 root kept under $VELTRISAN_CACHE
# For each, platforms/windows-build.sh compiles every source of src/ with the
# warnings of make warnings, links Veltrisan.dll against import libraries
# made from what R's Linux libraries really export (so a call into R's
# internals fails the link), with src/Veltrisan-win.def, and runs the
# C-runtime probe (platforms/crt-probe.cpp) under wine against the host's
# glibc. The package's suite does not run: that needs R for Windows.
# Needs root (debootstrap and chroot).
# Usage: bash platforms/check-windows.sh [posix] [ucrt]   (default: both)
set -euo pipefail
cd "$(dirname "$0")/.."
# shellcheck source=platforms/debian-root.sh
. platforms/debian-root.sh
fail() { echo "check-windows: $*" >&2; exit 1; }
[ "$(id -u)" = 0 ] || fail "needs root (debootstrap and chroot)"
stacks=("$@")
[ ${#stacks[@]} -gt 0 ] || stacks=(posix ucrt)

# make check-windows installs the cross compiler, wine and debootstrap first
# (tools/system-programs.csv).
command -v x86_64-w64-mingw32-g++-posix >/dev/null || fail "x86_64-w64-mingw32-g++-posix not found (bash tools/system-deps.sh check-windows)"

work=$PWD/build/windows
rm -rf "$work"
mkdir -p "$work/lib"

# R's headers with the Rconfig.h of R for Windows: the same settings but for
# the visibility attribute and alloca.h, which Windows builds do not have.
cp -R "$(Rscript -e 'cat(R.home("include"))')" "$work/include"
sed -e '/HAVE_VISIBILITY_ATTRIBUTE/d' -e '/HAVE_ALLOCA_H/d' "$work/include/Rconfig.h" > "$work/Rconfig.h"
mv "$work/Rconfig.h" "$work/include/Rconfig.h"
cp -R "$(Rscript -e 'cat(system.file("include", package = "Rcpp"))')" "$work/rcpp"
cp -R "$(Rscript -e 'cat(system.file("include", package = "RcppArmadillo"))')" "$work/rcpparmadillo"

# Import libraries of R.dll, Rblas.dll and Rlapack.dll from the dynamic
# symbols that libR.so and R's BLAS and LAPACK define; data symbols are
# exported as DATA, as R.dll exports them.
implib() {
  local so=$1 dll=$2
  [ -f "$so" ] || fail "$so not found"
  {
    echo "LIBRARY $dll.dll"
    echo "EXPORTS"
    nm -D --defined-only "$so" | awk '$2 ~ /^[TtWiV]$/ { print "  " $3 } $2 ~ /^[BDGRSbdgrs]$/ { print "  " $3 " DATA" }' |
      sed 's/@.*//' | sort -u
  } > "$work/lib/$dll.def"
  x86_64-w64-mingw32-dlltool -d "$work/lib/$dll.def" -l "$work/lib/lib$dll.dll.a"
}
# R for Windows ships the reference BLAS and LAPACK as Rblas.dll and
# Rlapack.dll: their import libraries come from Debian's reference builds,
# whatever BLAS the host's R uses (an optimised LAPACK library exports the
# BLAS too, which would hide a missing -lRblas).
implib "$(R RHOME)/lib/libR.so" R
IFS=: read -r ref_blas ref_lapack <<< "$(bash tools/blas-lib.sh reference)"
implib "$ref_blas/libblas.so.3" Rblas
implib "$ref_lapack/liblapack.so.3" Rlapack
# What the import libraries stand for, for the platform line.
for so in "$ref_blas/libblas.so.3" "$ref_lapack/liblapack.so.3"; do
  bash platforms/platform-line.sh package "$so"
done > "$work/implibs.txt"

# The probe's results with the host's glibc, the reference.
g++ -O2 -o "$work/crt-probe" platforms/crt-probe.cpp
"$work/crt-probe" > "$work/glibc.txt"
echo "check-windows: glibc $(ldd --version | head -n 1 | awk '{ print $NF }'): $(grep -c '^exact' "$work/glibc.txt") relied-on and $(grep -c '^measured' "$work/glibc.txt") measured probe cases"

status=0
for stack in "${stacks[@]}"; do
  case "$stack" in
    posix)
      bash platforms/windows-build.sh "$PWD" "$work" x86_64-w64-mingw32 posix || status=1
      ;;
    ucrt)
      bash platforms/windows-ucrt-root.sh "$work" || status=1
      ;;
    *) fail "unknown stack '$stack'" ;;
  esac
done
exit "$status"
