# Shared by reliability/warnings.sh and platforms/windows-build.sh (sourced,
# not run).
#
# source_flags SRC: sets `extra` to the flags that SRC is compiled with
# beyond every source's: -Wno-cast-function-type for the generated
# RcppExports.cpp alone, whose routine table casts each wrapper to DL_FUNC
# as R's registration API requires.
source_flags() {
  extra=()
  if [ "$(basename "$1")" = RcppExports.cpp ]; then extra=(-Wno-cast-function-type); fi
}
#
# count_warnings LOG: sets `ours` to the warnings and errors of a compiler
# log located in src/ (the package's own sources, which must have none) and
# `theirs` to the warnings located anywhere else (R's, Rcpp's and
# Armadillo's headers, the C++ library), which are shown but not counted.
count_warnings() {
  ours=$(grep -cE '^src/[^:]+:[0-9]+:([0-9]+:)? (warning|error):' "$1" || true)
  theirs=$(grep -E ': warning:' "$1" | grep -cvE '^src/' || true)
}
