#!/usr/bin/env bash
# Builds the package at another commit (default: the parent of HEAD) into
# build/compare/, then runs reliability/compare-results.R with that build and
# with the installed one under each BLAS configuration (tools/blas-configs.csv),
# and fails unless every result is identical, bit for bit.
# Usage: bash reliability/compare-builds.sh [COMMIT]
set -euo pipefail
cd "$(dirname "$0")/.."
ref=${1:-HEAD~}
work=$PWD/build/compare
rm -rf "$work"
mkdir -p "$work/lib"
git worktree add -q --detach "$work/src" "$ref"
trap 'git worktree remove --force "$work/src"' EXIT
R CMD INSTALL --no-test-load -l "$work/lib" "$work/src" >"$work/install.log" 2>&1 ||
  { tail -20 "$work/install.log" >&2; exit 1; }
status=0
mapfile -t configs < <(bash tools/blas-lib.sh --configs)
for config in "${configs[@]}"; do
  vars=$(bash tools/blas-lib.sh --env "$config")
  for build in "$ref" installed; do
    libs=; [ "$build" = installed ] || libs=$work/lib
    # shellcheck disable=SC2086
    env R_LIBS="$libs" $vars Rscript reliability/compare-results.R "$work/$config-${build//[^A-Za-z0-9]/_}.txt"
  done
  if diff "$work/$config-${ref//[^A-Za-z0-9]/_}.txt" "$work/$config-installed.txt" >/dev/null; then
    echo "compare-builds: $config: $(wc -l <"$work/$config-installed.txt") results identical to $ref's"
  else
    echo "compare-builds: $config: results differ from $ref's:"
    diff "$work/$config-${ref//[^A-Za-z0-9]/_}.txt" "$work/$config-installed.txt" || true
    status=1
  fi
done
exit "$status"
