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
