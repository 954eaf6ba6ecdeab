# Line coverage of the package's C++ sources (gcov) and R code by the test
# suite, with covr, whose .covrignore leaves out the generated glue
# (src/RcppExports.cpp, R/RcppExports.R). Prints one figure for src/ and one
# for R/, and every line that no test reaches (covr::zero_coverage()); writes
# the per-line counts of covr::tally_coverage() to build/coverage/lines.txt.
# Coverage informs; it is no gate.
# Usage: Rscript tools/coverage.R
out <- file.path("build", "coverage")
dir.create(out, recursive = TRUE, showWarnings = FALSE)
cov <- covr::package_coverage(".", type = "tests", quiet = TRUE)
lines <- covr::tally_coverage(cov, by = "line")

figure <- function(dir) {
  in_dir <- lines[dirname(lines$filename) == dir, ]
  if (nrow(in_dir) == 0) {
    return(sprintf("%s/: no executable line outside the generated glue", dir))
  }
  sprintf("%s/: %.1f %% of %d lines", dir, 100 * mean(in_dir$value > 0), nrow(in_dir))
}
cat("coverage:", figure("src"), "\n")
cat("coverage:", figure("R"), "\n")

lines <- lines[order(lines$filename, lines$line), ]
writeLines(sprintf("%s:%d: %d", lines$filename, lines$line, lines$value), file.path(out, "lines.txt"))
# zero_coverage() would mark the lines in RStudio, were it running.
options(covr.rstudio_source_markers = FALSE)
unreached <- covr::zero_coverage(cov)
cat("coverage: lines no test reaches:\n")
cat(if (nrow(unreached) > 0) sprintf("  %s:%d", unreached$filename, unreached$line) else "  none", sep = "\n")
cat("coverage: per-line counts in", file.path(out, "lines.txt"), "\n")
