# Runs the test suite against the installed package and ends with the line
# "N passed, N failed".
library(testthat)
results <- as.data.frame(test_dir(
  "tests/testthat",
  package = "Veltrisan", load_package = "installed",
  reporter = SummaryReporter$new(show_praise = FALSE), stop_on_failure = FALSE
))
failed <- sum(results$failed) + sum(results$error)
cat(sprintf("%d passed, %d failed\n", sum(results$passed), failed))
quit(status = if (failed > 0) 1 else 0)
