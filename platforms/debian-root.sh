# Shared by the scripts that build Debian roots (sourced, not run).
#
# debian_mirror: the host's Debian mirror, from its apt sources (deb822 or
# one-line form).
debian_mirror() {
  {
    cat /etc/apt/sources.list.d/*.sources 2>/dev/null || true
    cat /etc/apt/sources.list /etc/apt/sources.list.d/*.list 2>/dev/null || true
  } | awk '/^URIs:/ { for (i = 2; i <= NF; i++) print $i }
           $1 == "deb" { for (i = 2; i <= NF; i++) if ($i ~ /^[a-z]+:\/\//) { print $i; break } }' |
    grep -E '/debian/?$' | head -n 1 || true
}

# root_prepare ROOT: trust and name resolution as on the host (its locally
# added certificates and its resolver), and apt accepting a Release file past
# its validity date (unstable on an archive snapshot), for every apt-get in
# the root, a set-up's own calls included. Needs the root's /proc etc.
# mounted (root_mount) and `inside` defined.
root_prepare() {
  local root=$1
  cp /etc/resolv.conf "$root/etc/resolv.conf"
  if [ -d /usr/local/share/ca-certificates ]; then
    cp -R /usr/local/share/ca-certificates/. "$root/usr/local/share/ca-certificates/"
  fi
  inside update-ca-certificates >/dev/null
  echo 'Acquire::Check-Valid-Until "false";' > "$root/etc/apt/apt.conf.d/99valid-until"
}

# root_mount ROOT: binds /proc, /dev, /dev/pts and /sys into ROOT, recording
# each in the array `mounted` for root_umount.
root_mount() {
  local fs
  for fs in proc dev dev/pts sys; do
    mount --bind "/$fs" "$1/$fs"
    mounted+=("$1/$fs")
  done
}
root_umount() {
  local i status=0
  for ((i = ${#mounted[@]} - 1; i >= 0; i--)); do
    umount -l "${mounted[$i]}" || status=1
  done
  mounted=()
  return "$status"
}

# inside CMD...: runs CMD in $root with a clean environment.
inside() {
  chroot "$root" /usr/bin/env -i HOME=/root LANG=C.UTF-8 TERM=dumb \
    PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
    DEBIAN_FRONTEND=noninteractive "$@"
}

# root_cached SUITE ARCH LABEL PACKAGES...: sets `root` to a Debian root of
# SUITE for ARCH with PACKAGES installed, kept under $VELTRISAN_CACHE
# (default ~/.cache/veltrisan) and keyed by suite, architecture, mirror and
# package list; reused for up to a week, never when incomplete. It is left
# unmounted. Needs `mounted` declared and `fail` defined.
root_cached() {
  local suite=$1 arch=$2 label=$3 mirror key cache new t0=$SECONDS
  shift 3
  mirror=$(debian_mirror)
  [ -n "$mirror" ] || fail "no Debian mirror found in the host's apt sources"
  key=$(printf '%s\n' "$suite" "$arch" "$mirror" "$*" | sha256sum | cut -c1-12)
  cache=${VELTRISAN_CACHE:-$HOME/.cache/veltrisan}/roots
  root=$cache/$suite-$label-$key
  mkdir -p "$cache"
  if [ -f "$root/.complete" ] && [ -z "$(find "$root/.complete" -mtime +6)" ]; then
    echo "=== reusing the $label root $root (built $(cat "$root/.complete")) ==="
    return
  fi
  new=$root.new
  rm -rf --one-file-system "$root" "$new"
  echo "=== debootstrap --arch=$arch $suite from $mirror ==="
  debootstrap --arch="$arch" --variant=minbase --include=ca-certificates "$suite" "$new" "$mirror" \
    >"$cache/debootstrap-$label.log" 2>&1 ||
    { tail -n 30 "$cache/debootstrap-$label.log" >&2; rm -rf --one-file-system "$new"; fail "debootstrap failed"; }
  local final=$root
  root=$new
  root_mount "$root"
  root_prepare "$root"
  echo "=== apt-get install $* ($label) ==="
  inside apt-get -qq update
  inside apt-get -qq install -y --no-install-recommends "$@" >/dev/null || { root_umount; fail "apt-get install failed in the $label root"; }
  inside apt-get clean
  root_umount
  mv "$new" "$final"
  root=$final
  date -u '+%Y-%m-%d %H:%M UTC' > "$root/.complete"
  echo "=== $label root ready after $((SECONDS - t0)) s ==="
}
