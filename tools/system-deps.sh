#!/usr/bin/env bash
# Installs what the named make targets need from tools/system-programs.csv
# and is missing: as root on Debian or Ubuntu with apt-get; anywhere else it
# names the Debian packages and fails. With --hint, prints the apt-get
# command that installs the named programs, for the messages of scripts
# that find one missing: the table is the one place that names packages.
# Usage: bash tools/system-deps.sh TARGET...
#        bash tools/system-deps.sh --hint PROGRAM...
set -euo pipefail
cd "$(dirname "$0")/.."
[ $# -gt 0 ] || { echo "usage: tools/system-deps.sh TARGET... | --hint PROGRAM..." >&2; exit 2; }
table=tools/system-programs.csv

if [ "$1" = --hint ]; then
  shift
  debs=()
  for program in "$@"; do
    deb=$(awk -F, -v p="$program" '$1 == p { print $2 }' "$table")
    [ -n "$deb" ] || { echo "system-deps: $program is not in $table" >&2; exit 2; }
    # shellcheck disable=SC2206
    debs+=($deb)
  done
  echo "apt-get install ${debs[*]}"
  exit 0
fi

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
done < "$table"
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
