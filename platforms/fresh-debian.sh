#!/usr/bin/env bash
# Runs the README's two set-up commands, unchanged, as a new user would on a
# fresh Debian system: builds a root of SUITE with debootstrap from the
# host's Debian mirror, installs only r-base-dev, make and git in it, clones
# this repository (its committed HEAD) into it and runs `make demo` and
# `make check` there. The root is removed afterwards, also on failure.
# Usage (as root): bash tools/fresh-debian.sh unstable|trixie
set -euo pipefail
cd "$(dirname "$0")/.."

suite=${1:?usage: tools/fresh-debian.sh SUITE}
fail() { echo "fresh-debian: $*" >&2; exit 1; }
[ "$(id -u)" = 0 ] || fail "needs root (debootstrap, chroot and mounts)"
command -v debootstrap >/dev/null || fail "debootstrap is not installed (apt-get install debootstrap)"

# The host's Debian mirror, from its apt sources (deb822 or one-line form).
mirror=$(
  {
    cat /etc/apt/sources.list.d/*.sources 2>/dev/null || true
    cat /etc/apt/sources.list /etc/apt/sources.list.d/*.list 2>/dev/null || true
  } | awk '/^URIs:/ { for (i = 2; i <= NF; i++) print $i }
           $1 == "deb" { for (i = 2; i <= NF; i++) if ($i ~ /^[a-z]+:\/\//) { print $i; break } }' |
    grep -E '/debian/?$' | head -n 1 || true
)
[ -n "$mirror" ] || fail "no Debian mirror found in the host's apt sources"

mkdir -p build/roots
root=$(mktemp -d "$PWD/build/roots/$suite.XXXXXX")
mounted=()
cleanup() {
  local status=$?
  for ((i = ${#mounted[@]} - 1; i >= 0; i--)); do
    umount -l "${mounted[$i]}" || status=1
  done
  rm -rf --one-file-system "$root"
  exit "$status"
}
trap cleanup EXIT

t0=$SECONDS
echo "=== debootstrap $suite from $mirror ==="
debootstrap --variant=minbase --include=ca-certificates "$suite" "$root" "$mirror" \
  >"$root.debootstrap.log" 2>&1 || { tail -n 30 "$root.debootstrap.log" >&2; rm -f "$root.debootstrap.log"; fail "debootstrap $suite failed"; }
rm -f "$root.debootstrap.log"

# Trust and name resolution as on the host: its locally added certificates
# and its resolver.
cp /etc/resolv.conf "$root/etc/resolv.conf"
if [ -d /usr/local/share/ca-certificates ]; then
  cp -R /usr/local/share/ca-certificates/. "$root/usr/local/share/ca-certificates/"
fi
for fs in proc dev dev/pts sys; do
  mount --bind "/$fs" "$root/$fs"
  mounted+=("$root/$fs")
done

inside() {
  chroot "$root" /usr/bin/env -i HOME=/root LANG=C.UTF-8 TERM=dumb \
    PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
    DEBIAN_FRONTEND=noninteractive "$@"
}
inside update-ca-certificates >/dev/null
# The mirror may serve a suite whose Release file is past its validity date
# (unstable on an archive snapshot): every apt-get in the root accepts it,
# the set-up's own calls included.
echo 'Acquire::Check-Valid-Until "false";' > "$root/etc/apt/apt.conf.d/99valid-until"
echo "=== apt-get install r-base-dev make git ==="
inside apt-get -qq update
inside apt-get -qq install -y --no-install-recommends r-base-dev make git >/dev/null
inside R --version | head -n 1
inside gcc --version | head -n 1
echo "=== root ready after $((SECONDS - t0)) s ==="

git clone -q "$PWD" "$root/root/Veltrisan"
for cmd in "make demo" "make check"; do
  t1=$SECONDS
  echo "=== $suite: $cmd ==="
  inside sh -c "cd /root/Veltrisan && $cmd" || fail "'$cmd' failed on $suite"
  echo "=== $suite: $cmd took $((SECONDS - t1)) s ==="
done
echo "fresh-debian: both set-up commands passed on $suite in $((SECONDS - t0)) s"
