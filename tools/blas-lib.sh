#!/usr/bin/env bash
# Prints the R_LD_LIBRARY_PATH entries that make R load the named BLAS (and
# its LAPACK) instead of the system's default, without switching the system's
# alternatives: Debian's package is unpacked with dpkg -x under build/blas/
# (an installed copy is used as it is).
#   reference  Debian's reference BLAS and LAPACK (libblas3, liblapack3)
#   openblas   OpenBLAS, pthread build, with its own LAPACK
#   atlas      ATLAS, with its own LAPACK
#   blis       BLIS, pthread build, over the reference LAPACK
# Usage: bash tools/blas-lib.sh NAME
set -euo pipefail
cd "$(dirname "$0")/.."
name=${1:?usage: tools/blas-lib.sh reference|openblas|atlas|blis}
multiarch=$(gcc -print-multiarch)
sys=/usr/lib/$multiarch

case "$name" in
  reference) deb=; dirs=("$sys/blas" "$sys/lapack") ;;
  openblas) deb=libopenblas0-pthread; dirs=("$sys/openblas-pthread") ;;
  # ATLAS's libblas and liblapack need its libatlas and libf77blas, which
  # the package puts in the multiarch directory itself.
  atlas) deb=libatlas3-base; dirs=("$sys/atlas" "$sys") ;;
  blis) deb=libblis4-pthread; dirs=("$sys/blis-pthread" "$sys/lapack") ;;
  *) echo "blas-lib: unknown BLAS '$name'" >&2; exit 2 ;;
esac

# Unpacked copy unless the package is installed.
if [ -n "$deb" ] && [ ! -e "${dirs[0]}/libblas.so.3" ]; then
  dest=$PWD/build/blas/$name
  if [ ! -e "$dest/${dirs[0]#/}/libblas.so.3" ]; then
    rm -rf "$dest"
    mkdir -p "$dest"
    # apt-get update fails when any one source does; the download below
    # fails loudly if the package is then still unknown.
    if [ "$(id -u)" = 0 ]; then apt-get -qq update >&2 || echo "blas-lib: apt-get update reported errors" >&2; fi
    (cd "$dest" && apt-get -qq download "$deb" >&2)
    dpkg -x "$dest"/"$deb"_*.deb "$dest"
  fi
  unpacked=()
  for d in "${dirs[@]}"; do
    if [ -d "$dest$d" ]; then unpacked+=("$dest$d"); else unpacked+=("$d"); fi
  done
  dirs=("${unpacked[@]}")
fi
for d in "${dirs[@]}"; do
  [ -d "$d" ] || { echo "blas-lib: $d does not exist" >&2; exit 1; }
done
(IFS=:; echo "${dirs[*]}")
