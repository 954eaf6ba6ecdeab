#!/usr/bin/env bash
# Times two commits' builds of the package against each other in one R
# process per BLAS configuration (bench/before-after.R), the benchmark's
# configurations of tools/blas-configs.csv, one at a time. Each build is installed from a worktree of its commit into
# build/before-after/; the results go to OUTDIR/before-after-CONFIG.csv.
# Usage: bash bench/before-after.sh [BEFORE [AFTER [OUTDIR]]]
#   (defaults: HEAD's parent, HEAD, build/before-after); the variables of
#   bench/before-after.R, and BEFORE_AFTER_CASES_REF, _1T and _MT for the
#   cases of one configuration alone.
set -euo pipefail
cd "$(dirname "$0")/.."
before=${1:-HEAD~}
after=${2:-HEAD}
out=${3:-build/before-after}
work=$PWD/build/before-after/builds
rm -rf "$work"
mkdir -p "$work" "$out"
trees=()
cleanup() { for t in "${trees[@]}"; do git worktree remove --force "$t"; done; }
trap cleanup EXIT
for side in before after; do
  commit=${!side}
  git worktree add -q --detach "$work/$side-src" "$commit"
  trees+=("$work/$side-src")
  mkdir -p "$work/$side"
  R CMD INSTALL --no-test-load -l "$work/$side" "$work/$side-src" >"$work/$side-install.log" 2>&1 ||
    { tail -20 "$work/$side-install.log" >&2; exit 1; }
  echo "before-after: $side = $commit ($(git rev-parse --short "$commit"))"
done

# The benchmark's configurations of tools/blas-configs.csv, one at a time.
# Reference BLAS is slow at the largest sizes: fewer of them there.
while read -r config label; do
  vars=$(bash tools/blas-lib.sh --env "$config" </dev/null | paste -sd ' ' -)
  sizes=()
  [ "$config" = reference ] &&
    sizes=("BEFORE_AFTER_INVERSE=${BEFORE_AFTER_INVERSE-500,1000}" "BEFORE_AFTER_SQRT=${BEFORE_AFTER_SQRT-500}")
  # BEFORE_AFTER_CASES_REF, _1T, _MT: the cases of one configuration.
  cases_var=BEFORE_AFTER_CASES_$label
  [ -n "${!cases_var:-}" ] && sizes+=("BEFORE_AFTER_CASES=${!cases_var}")
  # shellcheck disable=SC2086
  env $vars "${sizes[@]}" Rscript bench/before-after.R "$work/before" "$work/after" "$label" "$out/before-after-$label.csv" </dev/null
done < <(bash tools/blas-lib.sh --configs --bench)
