#!/usr/bin/env bash
# Installs what the named make targets need from tools/system-programs.csv
# and is missing: as root on Debian or Ubuntu with apt-get; anywhere else it
# names the Debian packages and fails.
# Usage: bash tools/system-deps.sh TARGET...
set -euo pipefail
cd "$(dirname "$0")/.."
[ $# -gt 0 ] || { echo "usage: tools/system-deps.sh TARGET..." >&2; exit 2; }

present() {
  case "$1" in
    /*) compgen -G "$1" >/dev/null ;;
    *) command -v "$1" >/dev/null ;;
  esac
}
missing=() debs=()
while IFS=, read -r program deb targets; do
  case "$program" in '#'* | program | '') continue ;; esac
  for target in "$@"; do
    if [[ " $targets " == *" $target "* ]]; then
      if ! present "$program"; then
        missing+=("$program")
        # shellcheck disable=SC2206
        debs+=($deb)
      fi
      break
    fi
  done
done < tools/system-programs.csv
[ ${#missing[@]} -gt 0 ] || exit 0

if [ "$(id -u)" = 0 ] && command -v apt-get >/dev/null; then
  echo "system-deps: $* need ${missing[*]}: apt-get install ${debs[*]}"
  # apt-get update fails when any one source does; the install below fails
  # loudly if a package is then still unknown.
  apt-get -qq update || echo "system-deps: apt-get update reported errors; using the lists apt has" >&2
  DEBIAN_FRONTEND=noninteractive apt-get -qq -o Dpkg::Use-Pty=0 install -y --no-install-recommends "${debs[@]}" >/dev/null
  for program in "${missing[@]}"; do
    present "$program" || { echo "system-deps: $program is still missing after apt-get install" >&2; exit 1; }
  done
else
  echo "system-deps: $* need ${missing[*]}, which are not installed. On Debian or Ubuntu:" >&2
  echo "  sudo apt-get install ${debs[*]}" >&2
  exit 1
fi
