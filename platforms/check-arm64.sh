#!/usr/bin/env bash
# Runs the test suite and the help pages' examples on arm64, under emulation:
# an arm64 Debian unstable root (debootstrap --arch=arm64, run through
# qemu-user-static and binfmt_misc) with Debian's own arm64 binaries of R,
# Rcpp, RcppArmadillo and testthat, as an arm64 Debian user installs them,
# and of commonmark and xml2, with which R's news() reads NEWS.md: the suite
# runs whole there.
#
# Emulated g++ would take a quarter of an hour over the package's two C++
# sources, so they are compiled on the host by Debian's cross compiler
# g++-aarch64-linux-gnu, with the root's R's compiler flags and against the
# root's R, Rcpp and Armadillo headers. `R CMD INSTALL` in the root then
# finds the objects up to date and only links them, with the root's own
# toolchain and libraries; everything after that runs on the emulated arm64
# R. Finally platforms/closed-forms.R measures how the closed-form inverses
# compare with the same formula evaluated by R.
#
# The root is kept under $VELTRISAN_CACHE (default ~/.cache/veltrisan), keyed
# by suite, architecture, mirror and package list, for up to a week
# (root_cached in platforms/debian-root.sh); an incomplete one is never
# reused. Mounts are undone on every exit.
# Usage (as root): bash platforms/check-arm64.sh
set -euo pipefail
cd "$(dirname "$0")/.."
. platforms/debian-root.sh

fail() { echo "check-arm64: $*" >&2; exit 1; }
[ "$(id -u)" = 0 ] || fail "needs root (debootstrap, binfmt_misc, chroot and mounts)"
for tool in debootstrap qemu-aarch64-static; do
  command -v "$tool" >/dev/null || fail "$tool is not installed ($(bash tools/system-deps.sh --hint "$tool"))"
done
cross=aarch64-linux-gnu-g++
command -v "$cross" >/dev/null || fail "$cross is not installed ($(bash tools/system-deps.sh --hint "$cross"))"

# The kernel runs arm64 binaries through qemu once binfmt_misc knows it; the
# F flag of Debian's entry keeps the interpreter usable inside a chroot.
binfmt=/proc/sys/fs/binfmt_misc
[ -e "$binfmt/register" ] || mount -t binfmt_misc binfmt_misc "$binfmt" || fail "cannot mount binfmt_misc"
if [ ! -e "$binfmt/qemu-aarch64" ]; then
  conf=/usr/lib/binfmt.d/qemu-aarch64.conf
  [ -f "$conf" ] || fail "$conf not found ($(bash tools/system-deps.sh --hint qemu-aarch64-static))"
  grep -v '^#' "$conf" > "$binfmt/register" || fail "cannot register qemu-aarch64 with binfmt_misc"
fi
grep -q '^enabled' "$binfmt/qemu-aarch64" || fail "the qemu-aarch64 binfmt entry is disabled"

mounted=()
work=
cleanup() {
  local status=$?
  root_umount || status=1
  [ -z "${work:-}" ] || rm -rf --one-file-system "$work" "$work.install.log"
  exit "$status"
}
trap cleanup EXIT

t0=$SECONDS
root_cached unstable arm64 arm64 r-base-dev r-cran-rcpp r-cran-rcpparmadillo r-cran-testthat r-cran-commonmark \
  r-cran-xml2
root_mount "$root"
[ "$(inside uname -m)" = aarch64 ] || fail "the root does not run as aarch64"
inside R --version | head -n 1
inside gcc --version | head -n 1

# A fresh clone of the committed HEAD, in a work directory of its own inside
# the root (two runs may share a kept root).
work=$(mktemp -d "$root/root/Veltrisan.XXXXXX")
git clone -q "$PWD" "$work"
inwork=/root/$(basename "$work")

t1=$SECONDS
echo "=== cross-compiling src/ with $("$cross" --version | head -n 1) ==="
config() { inside R CMD config "$1"; }
incl() { inside Rscript -e 'cat(system.file("include", package = commandArgs(TRUE)))' "$1"; }
cxx=$(config CXX) cxxflags=$(config CXXFLAGS) cflags=$(config CFLAGS) cppflags=$(config CPPFLAGS)
cxxpic=$(config CXXPICFLAGS) cpic=$(config CPICFLAGS)
std=${cxx#* }
[ "$std" != "$cxx" ] || std=
rinclude=$(inside Rscript -e 'cat(R.home("include"))')
# The compile lines of R CMD INSTALL, with the root's paths seen from the host.
includes=(-I"$root$rinclude" -DNDEBUG -I"$root$(incl Rcpp)" -I"$root$(incl RcppArmadillo)")
# And src/Makevars's own flags, as R CMD INSTALL adds them (OpenMP's among
# them: without it the objects would be built without their threads).
makeconf() {
  inside Rscript -e 'm <- readLines(file.path(R.home("etc"), "Makeconf"))
    cat(sub("^[A-Z_]+ *= *", "", grep(paste0("^", commandArgs(TRUE), " *="), m, value = TRUE)[1]))' "$1"
}
makevar() {
  local value
  value=$(sed -n "s/^$1 = //p" src/Makevars)
  for v in SHLIB_OPENMP_CXXFLAGS CXX_VISIBILITY C_VISIBILITY; do value=${value//\$($v)/$(makeconf $v)}; done
  echo "$value"
}
cppflags="$cppflags $(makevar PKG_CPPFLAGS)"
cxxflags="$cxxflags $(makevar PKG_CXXFLAGS)"
cflags="$cflags $(makevar PKG_CFLAGS)"
# shellcheck disable=SC2086
for src in "$work"/src/*.cpp; do
  "$cross" $std "${includes[@]}" $cppflags $cxxpic $cxxflags -c "$src" -o "${src%.cpp}.o" &
done
for src in "$work"/src/*.c; do
  # shellcheck disable=SC2086
  "${cross%g++}gcc" "${includes[@]}" $cppflags $cpic $cflags -c "$src" -o "${src%.c}.o" &
done
for job in $(jobs -p); do wait "$job" || fail "cross-compiling failed"; done
touch "$work"/src/*.o
echo "=== cross-compiled in $((SECONDS - t1)) s ==="

t1=$SECONDS
echo "=== R CMD INSTALL in the arm64 root (links the objects) ==="
# Into a library of the work directory: the kept root stays as it was built.
mkdir "$work/lib"
inside sh -c "cd $inwork && R CMD INSTALL -l lib ." >"$work.install.log" 2>&1 ||
  { tail -n 40 "$work.install.log" >&2; fail "R CMD INSTALL failed in the arm64 root"; }
if grep -E ' -c [^ ]+\.(cpp|c) ' "$work.install.log"; then
  fail "R CMD INSTALL compiled sources itself: the cross-compiled objects were not used"
fi
so=$work/lib/Veltrisan/libs/Veltrisan.so
readelf -h "$so" | grep -q 'Machine:.*AArch64' || fail "$so is not an arm64 object"
echo "=== installed in $((SECONDS - t1)) s ==="

# The suite's platform line says what emulates the processor. An emulated
# process runs on one core: the suite's files run in forked children, one
# per core (VELTRISAN_TEST_JOBS, tools/run-tests.R). Every test runs here as
# natively; none depends on the host's timing.
emulator=$(qemu-aarch64-static --version | head -n 1 | sed 's/ version / /; s/ (.*//')
jobs=$(nproc)
for step in "Rscript tools/run-examples.R" "Rscript platforms/closed-forms.R" "Rscript tools/run-tests.R"; do
  t1=$SECONDS
  echo "=== arm64: $step ==="
  inside sh -c "cd $inwork && R_LIBS=$inwork/lib VELTRISAN_EMULATOR='$emulator' VELTRISAN_TEST_JOBS=$jobs $step" ||
    fail "'$step' failed on arm64"
  echo "=== arm64: $step took $((SECONDS - t1)) s ==="
done
rm -rf "$work" "$work.install.log"
work=
echo "check-arm64: suite and examples passed on emulated arm64 in $((SECONDS - t0)) s"
