# Line coverage of the package's C++ sources (gcov) and R code by the test
# suite, with covr. The generated glue (src/RcppExports.cpp,
# R/RcppExports.R) is left out. Prints one figure for src/ and one for R/,
# and every line of src/ that no test reaches; writes the per-line report,
# every executable line with its count, to build/coverage/lines.txt.
# Coverage informs; it is no gate.
# Usage: Rscript tools/coverage.R
out <- file.path("build", "coverage")
dir.create(out, recursive = TRUE, showWarnings = FALSE)
generated <- c("src/RcppExports.cpp", "R/RcppExports.R")
cov <- covr::package_coverage(".", type = "tests", quiet = TRUE, line_exclusions = as.list(generated))
lines <- as.data.frame(cov)
lines <- lines[!lines$filename %in% generated, ]
lines$dir <- dirname(lines$filename)

figure <- function(dir) {
  in_dir <- lines[lines$dir == dir, ]
  # One row per line: a line with several expressions counts once.
  hit <- tapply(in_dir$value > 0, paste(in_dir$filename, in_dir$first_line), any)
  if (length(hit) == 0) {
    return(sprintf("%s/: no executable line outside the generated glue", dir))
  }
  sprintf("%s/: %.1f %% of %d lines", dir, 100 * mean(hit), length(hit))
}
cat("coverage:", figure("src"), "\n")
cat("coverage:", figure("R"), "\n")

per_line <- aggregate(value ~ filename + first_line, data = lines, FUN = max)
per_line <- per_line[order(per_line$filename, per_line$first_line), ]
source_line <- function(file, n) readLines(file, warn = FALSE)[n]
per_line$text <- mapply(source_line, per_line$filename, per_line$first_line)
report <- sprintf("%s:%d: %6d | %s", per_line$filename, per_line$first_line, per_line$value, per_line$text)
writeLines(report, file.path(out, "lines.txt"))
cat("coverage: lines no test reaches:\n")
unreached <- report[per_line$value == 0]
cat(if (length(unreached) > 0) paste0("  ", unreached) else "  none", sep = "\n")
cat("coverage: per-line report in", file.path(out, "lines.txt"), "\n")
