# Shared by platforms/warnings.sh and platforms/windows-build.sh (sourced,
# not run).
#
# count_warnings LOG: sets `ours` to the warnings and errors of a compiler
# log located in src/ (the package's own sources, which must have none) and
# `theirs` to the warnings located anywhere else (R's, Rcpp's and
# Armadillo's headers, the C++ library), which are shown but not counted.
count_warnings() {
  ours=$(grep -cE '^src/[^:]+:[0-9]+:([0-9]+:)? (warning|error):' "$1" || true)
  theirs=$(grep -E ': warning:' "$1" | grep -cvE '^src/' || true)
}
