# Runs the examples of every help page of the installed package, as R CMD
# check does, and fails on the first error.
# Usage: Rscript tools/run-examples.R
library(Veltrisan)
pages <- sub("\\.Rd$", "", names(tools::Rd_db("Veltrisan")))
for (page in pages) {
  cat("--- examples of", page, "---\n")
  example(page, package = "Veltrisan", character.only = TRUE, ask = FALSE, echo = TRUE)
}
cat("examples of", length(pages), "help pages ran without error\n")
