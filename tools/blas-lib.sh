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
# The configurations of tools/blas-configs.csv (a library and its threads):
#   bash tools/blas-lib.sh --configs [--bench]   their names (--bench: the
#                                                 benchmark's, as CONFIG LABEL)
#   bash tools/blas-lib.sh --env CONFIG          its environment, one
#                                                 NAME=VALUE a line, for env(1)
#   bash tools/blas-lib.sh --match CONFIG        what R's BLAS and LAPACK
#                                                 paths contain, on two lines
#   bash tools/blas-lib.sh --deb FILE            "PACKAGE VERSION" of the .deb
#                                                 that FILE was unpacked from
#                                                 (fails for any other file)
set -euo pipefail
cd "$(dirname "$0")/.."
table=tools/blas-configs.csv
unpacked_root=$PWD/build/blas
row() {
  awk -F, -v c="$1" '$1 == c { print; found = 1 } END { if (!found) exit 1 }' "$table" ||
    { echo "blas-lib: unknown configuration '$1' (see $table)" >&2; exit 2; }
}
case "${1:-}" in
  --configs)
    if [ "${2:-}" = --bench ]; then
      awk -F, '!/^#/ && $1 != "config" && $4 != "" { print $1, $4 }' "$table"
    else
      awk -F, '!/^#/ && $1 != "config" { print $1 }' "$table"
    fi
    exit 0 ;;
  --deb)
    file=$(readlink -f "${2:?usage: tools/blas-lib.sh --deb FILE}")
    case "$file" in "$unpacked_root"/*/*) ;; *) exit 1 ;; esac
    name=${file#"$unpacked_root"/}
    debs=("$unpacked_root/${name%%/*}"/*.deb)
    [ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || exit 1
    IFS=_ read -r package version _ <<< "$(basename "${debs[0]}" .deb)"
    echo "$package $version"
    exit 0 ;;
  --env | --match)
    line=$(row "${2:?usage: tools/blas-lib.sh $1 CONFIG}")
    IFS=, read -r _ library threads _ blas_match lapack_match <<< "$line"
    if [ "$1" = --match ]; then printf '%s\n%s\n' "$blas_match" "$lapack_match"; exit 0; fi
    [ "$threads" = all ] && threads=$(nproc)
    echo "R_LD_LIBRARY_PATH=$(bash "$0" "$library"):$(R RHOME)/lib"
    echo "OPENBLAS_NUM_THREADS=$threads"
    echo "BLIS_NUM_THREADS=$threads"
    exit 0 ;;
esac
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
  dest=$unpacked_root/$name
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
