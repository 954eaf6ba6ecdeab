#!/usr/bin/env bash
# Runs a command against a build of this checkout: the package's sources
# (DESCRIPTION, NAMESPACE, R/, src/, man/, inst/, or those of the source
# directory given with --from) are installed into a temporary library, which
# stands first in R_LIBS while the command runs and is removed after it.
# Whatever is installed elsewhere, or nothing at all, the command sees this
# build; it needs only the dependencies that `make deps` installs. The
# checkout itself is left as it was (no objects in src/).
# Usage: bash tools/with-build.sh [--from DIR] COMMAND [ARG...]
set -euo pipefail
cd "$(dirname "$0")/.."

from=.
if [ "${1:-}" = --from ]; then
  from=${2:?usage: with-build.sh [--from DIR] COMMAND [ARG...]}
  shift 2
fi
[ $# -gt 0 ] || { echo "usage: with-build.sh [--from DIR] COMMAND [ARG...]" >&2; exit 2; }

R=${R:-R}
build=$(mktemp -d)
trap 'rm -rf "$build"' EXIT
mkdir "$build/Veltrisan" "$build/lib"
for part in DESCRIPTION NAMESPACE R src man inst; do
  [ -e "$from/$part" ] && cp -R "$from/$part" "$build/Veltrisan/"
done
rm -f "$build"/Veltrisan/src/*.o "$build"/Veltrisan/src/*.so "$build"/Veltrisan/src/*.dll
"$R" CMD INSTALL --no-multiarch -l "$build/lib" "$build/Veltrisan" >"$build/install.log" 2>&1 || {
  tail -n 40 "$build/install.log" >&2
  echo "with-build: R CMD INSTALL of the checkout failed" >&2
  exit 1
}
R_LIBS="$build/lib${R_LIBS:+:$R_LIBS}" "$@"
