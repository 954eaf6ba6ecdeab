#!/usr/bin/env bash
# Prints a directory holding Debian's OpenBLAS (pthread build) as libblas.so.3
# and liblapack.so.3, for R_LD_LIBRARY_PATH. Uses the installed package if
# there is one; otherwise unpacks libopenblas0-pthread into build/openblas
# with dpkg -x, so the system's BLAS alternative is never switched.
set -euo pipefail
cd "$(dirname "$0")/.."
multiarch=$(gcc -print-multiarch)
installed=/usr/lib/$multiarch/openblas-pthread
if [ -e "$installed/libblas.so.3" ]; then
  echo "$installed"
  exit 0
fi
dest=$PWD/build/openblas
if [ ! -e "$dest/usr/lib/$multiarch/openblas-pthread/libblas.so.3" ]; then
  rm -rf "$dest"
  mkdir -p "$dest"
  if [ "$(id -u)" = 0 ]; then apt-get -qq update >&2; fi
  (cd "$dest" && apt-get -qq download libopenblas0-pthread >&2)
  dpkg -x "$dest"/libopenblas0-pthread_*.deb "$dest"
fi
echo "$dest/usr/lib/$multiarch/openblas-pthread"
