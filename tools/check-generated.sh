#!/usr/bin/env bash
# Fails when regenerating the Rcpp glue, the roxygen2 output, README.md
# (knitted from README.Rmd) or cran-comments.md's environments (written from
# platforms/ci-record.csv) would change anything that is committed, and
# when README.md's tables disagree on who is faster where
# (tools/check-readme-claims.R).
set -euo pipefail
cd "$(dirname "$0")/.."
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
mkdir "$tmp/Veltrisan"
cp -R DESCRIPTION NAMESPACE R src man inst "$tmp/Veltrisan/"
rm -f "$tmp"/Veltrisan/src/*.o "$tmp"/Veltrisan/src/*.so
Rscript -e 'Rcpp::compileAttributes(commandArgs(TRUE)[1])' \
        -e 'roxygen2::roxygenise(commandArgs(TRUE)[1], load_code = roxygen2::load_source)' \
        "$tmp/Veltrisan" >/dev/null
changed=0
for f in src/RcppExports.cpp R/RcppExports.R NAMESPACE man; do
  diff -r "$f" "$tmp/Veltrisan/$f" || changed=1
done
# README.md runs the package: knitted against a build of the regenerated
# sources, whatever is installed.
bash tools/with-build.sh --from "$tmp/Veltrisan" Rscript tools/readme.R "$tmp/README.md" >/dev/null
diff README.md "$tmp/README.md" || changed=1
Rscript tools/check-readme-claims.R README.md || changed=1
Rscript tools/platforms-record.R check || changed=1
if [ "$changed" -ne 0 ]; then
  echo "generated files are out of date: run 'make document', 'make readme' or 'make platforms-record', and commit" >&2
  exit 1
fi
echo "generated files are up to date"
