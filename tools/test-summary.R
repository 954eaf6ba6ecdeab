# Written here, not taken from rcmdcheck: rcmdcheck prints no "N passed,
# N failed" line, which CI's closing summary must be.
# Reads testthat's closing line from the test output of R CMD check (or of
# any testthat run saved to a file) and prints "N passed, N failed".
# Usage: Rscript tools/test-summary.R DIR_OR_FILE
args <- commandArgs(trailingOnly = TRUE)
path <- args[1]
files <- if (dir.exists(path)) {
  list.files(path, pattern = "\\.Rout(\\.fail)?$", full.names = TRUE)
} else {
  path
}
lines <- unlist(lapply(files, readLines, warn = FALSE))
tally <- grep("\\[ FAIL [0-9]+ \\| WARN [0-9]+ \\| SKIP [0-9]+ \\| PASS [0-9]+ \\]", lines, value = TRUE)
if (length(tally) == 0) {
  cat("no test summary found in", path, "\n", file = stderr())
  quit(status = 1)
}
count <- function(what) {
  as.integer(sub(paste0(".*", what, " ([0-9]+).*"), "\\1", tail(tally, 1)))
}
failed <- count("FAIL")
cat(sprintf("%d passed, %d failed\n", count("PASS"), failed))
quit(status = if (failed > 0) 1 else 0)
