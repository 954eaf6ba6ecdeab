# Knits README.Rmd into README.md, or into the file given (knitr, no pandoc;
# every figure it shows is read from bench/results/).
# Usage: Rscript tools/readme.R [OUTPUT]
args <- commandArgs(trailingOnly = TRUE)
output <- if (length(args) >= 1) args[1] else "README.md"
invisible(knitr::knit("README.Rmd", output, quiet = TRUE))
