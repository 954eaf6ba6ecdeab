# Runs the test suite against the installed package, prints the platform
# line of the process that ran it (tools/platform-line.R) and ends with the
# line "N passed, N failed". A developer's or CI's run, never CRAN's:
# NOT_CRAN is set, as devtools sets it, so that skip_on_cran() runs what it
# guards.
if (!nzchar(Sys.getenv("NOT_CRAN"))) Sys.setenv(NOT_CRAN = "true")
library(testthat)
results <- as.data.frame(test_dir(
  "tests/testthat",
  package = "Veltrisan", load_package = "installed",
  reporter = SummaryReporter$new(show_praise = FALSE), stop_on_failure = FALSE
))
failed <- sum(results$failed) + sum(results$error)
source("tools/platform-line.R")
platform_line("test suite")
cat(sprintf("%d passed, %d failed\n", sum(results$passed), failed))
quit(status = if (failed > 0) 1 else 0)
