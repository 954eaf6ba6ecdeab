#!/usr/bin/env bash
# The UCRT stack of platforms/check-windows.sh: Debian 13's MinGW-w64 gcc 14
# for the UCRT runtime (g++-mingw-w64-ucrt64), as current Rtools has it, and
# Debian 13's wine, in a Debian 13 root kept as the arm64 root is
# (platforms/debian-root.sh). Debian 13's own Rcpp is older than the
# package's minimum, so the headers are the ones check-windows.sh copied from
# the host's installed Rcpp and RcppArmadillo into WORK.
# Usage (as root): bash platforms/windows-ucrt-root.sh WORK
set -euo pipefail
cd "$(dirname "$0")/.."
. platforms/debian-root.sh
fail() { echo "check-windows (ucrt): $*" >&2; exit 1; }
work=${1:?usage: windows-ucrt-root.sh WORK}
command -v debootstrap >/dev/null || fail "debootstrap is not installed"

mounted=()
inroot=
cleanup() {
  local status=$?
  root_umount || status=1
  if [ -n "$inroot" ]; then
    # What the build left, kept beside the host stack's for reading.
    rm -rf "$work/ucrt"
    [ ! -d "$inroot/ucrt" ] || cp -R "$inroot/ucrt" "$work/ucrt"
    rm -rf --one-file-system "$inroot"
  fi
  exit "$status"
}
trap cleanup EXIT

root_cached trixie amd64 windows-ucrt g++-mingw-w64-ucrt64 gcc-mingw-w64-ucrt64 \
  binutils-mingw-w64-ucrt64 wine wine64 mawk
root_mount "$root"
# The sources, the scripts and WORK, in a directory of its own.
inroot=$(mktemp -d "$root/root/windows.XXXXXX")
cp -R src platforms "$inroot/"
cp -R "$work/include" "$work/rcpp" "$work/rcpparmadillo" "$work/lib" "$work/glibc.txt" "$work/implibs.txt" "$inroot/"
dir=/root/$(basename "$inroot")
inside bash "$dir/platforms/windows-build.sh" "$dir" "$dir" x86_64-w64-mingw32ucrt ucrt
