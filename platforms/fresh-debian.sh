#!/usr/bin/env bash
# Runs the README's two set-up commands, unchanged, as a new user would on a
# fresh Debian system: builds a root of SUITE with debootstrap from the
# host's Debian mirror, installs only r-base-dev, make and git in it, clones
# this repository (its committed HEAD) into it and runs `make demo` and
# `make check` there, or the commands given, in order. The root is removed
# afterwards, also on failure.
#
# Like many real machines, the root then lists one apt source that fails
# (a suite the mirror does not have): the set-up must name it, in apt's own
# words, and go on with the lists of the others. The log of `make check`
# must show that line.
# Usage (as root): bash platforms/fresh-debian.sh SUITE [COMMAND...]
#   e.g. bash platforms/fresh-debian.sh bookworm "make demo" "make valgrind"
set -euo pipefail
cd "$(dirname "$0")/.."
. platforms/debian-root.sh

suite=${1:?usage: platforms/fresh-debian.sh SUITE [COMMAND...]}
shift
[ $# -gt 0 ] || set -- "make demo" "make check"
fail() { echo "fresh-debian: $*" >&2; exit 1; }
[ "$(id -u)" = 0 ] || fail "needs root (debootstrap, chroot and mounts)"
command -v debootstrap >/dev/null || fail "debootstrap is not installed ($(bash tools/system-deps.sh --hint debootstrap))"
mirror=$(debian_mirror)
[ -n "$mirror" ] || fail "no Debian mirror found in the host's apt sources"

mkdir -p build/roots
root=$(mktemp -d "$PWD/build/roots/$suite.XXXXXX")
mounted=()
cleanup() {
  local status=$?
  root_umount || status=1
  rm -rf --one-file-system "$root" "$root".log*
  exit "$status"
}
trap cleanup EXIT

t0=$SECONDS
echo "=== debootstrap $suite from $mirror ==="
debootstrap --variant=minbase --include=ca-certificates "$suite" "$root" "$mirror" \
  >"$root.log" 2>&1 || { tail -n 30 "$root.log" >&2; fail "debootstrap $suite failed"; }
root_mount "$root"
root_prepare "$root"
echo "=== apt-get install r-base-dev make git ==="
inside apt-get -qq update
inside apt-get -qq install -y --no-install-recommends r-base-dev make git >/dev/null
inside R --version | head -n 1
inside gcc --version | head -n 1
echo "deb ${mirror%/} no-such-suite main" > "$root/etc/apt/sources.list.d/dead-source.list"
echo "=== root ready after $((SECONDS - t0)) s; added a failing apt source ==="

git clone -q "$PWD" "$root/root/Veltrisan"
# As typed at a terminal, the commands run with SIGINT's default action, also
# when this script is a background job (which has SIGINT ignored, and a newer
# R keeps it so): the interrupt test then runs.
sigint_default='$SIG{INT} = "DEFAULT"; exec @ARGV or die "exec: $!"'

for cmd in "$@"; do
  t1=$SECONDS
  echo "=== $suite: $cmd ==="
  inside perl -e "$sigint_default" sh -c "cd /root/Veltrisan && $cmd" 2>&1 | tee "$root.log.$cmd" || fail "'$cmd' failed on $suite"
  echo "=== $suite: $cmd took $((SECONDS - t1)) s ==="
  if [ "$cmd" = "make check" ]; then
    grep -q "^apt-get update: E: .*no-such-suite" "$root.log.$cmd" ||
      fail "make check did not name the failing apt source"
  fi
done
echo "fresh-debian: $# commands passed on $suite in $((SECONDS - t0)) s, with a failing apt source"
