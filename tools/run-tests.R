# Runs the test suite against the installed package, prints each test
# file's time, the platform line of the process that ran it
# (tools/platform-line.R) and ends with the line "N passed, N failed". A
# developer's or CI's run, never CRAN's: NOT_CRAN is set, as devtools sets
# it, so that skip_on_cran() runs what it guards.
#
# VELTRISAN_TEST_JOBS=k (default 1) runs the files in k forked children of
# this process, k at a time, the longest first (tools/test-order.txt: the
# order of their times on the emulated arm64 run), each
# file's report printed whole when it ends. The slow runs use it: the
# emulated arm64 root and valgrind, where one process is one core.
if (!nzchar(Sys.getenv("NOT_CRAN"))) Sys.setenv(NOT_CRAN = "true")
library(testthat)
dir <- "tests/testthat"
jobs <- as.integer(Sys.getenv("VELTRISAN_TEST_JOBS", "1"))
if (is.na(jobs) || jobs < 1) stop("VELTRISAN_TEST_JOBS must be a positive whole number", call. = FALSE)

run_file <- function(file) {
  report <- tempfile()
  on.exit(unlink(report))
  started <- proc.time()[["elapsed"]]
  results <- as.data.frame(test_file(
    file.path(dir, file),
    package = "Veltrisan", load_package = "installed",
    reporter = SummaryReporter$new(show_praise = FALSE, file = report), stop_on_failure = FALSE
  ))
  list(
    results = results, report = readLines(report, warn = FALSE),
    seconds = proc.time()[["elapsed"]] - started
  )
}

files <- basename(Sys.glob(file.path(dir, "test-*.R")))
if (jobs == 1) {
  runs <- lapply(files, run_file)
} else {
  # Longest first, so that k children finish close together; a file the
  # order does not name goes first.
  known <- readLines("tools/test-order.txt")
  files <- c(setdiff(files, known), intersect(known, files))
  runs <- parallel::mclapply(files, run_file, mc.cores = jobs, mc.preschedule = FALSE)
  lost <- !vapply(runs, is.list, TRUE)
  if (any(lost)) stop("test files ended without a result: ", paste(files[lost], collapse = ", "), call. = FALSE)
}
for (run in runs) writeLines(run$report)
times <- vapply(runs, `[[`, 0, "seconds")
cat(sprintf("%7.1f s  %s\n", times[order(-times)], files[order(-times)]), sep = "")
results <- do.call(rbind, lapply(runs, `[[`, "results"))
failed <- sum(results$failed) + sum(results$error)
source("tools/platform-line.R")
platform_line("test suite")
cat(sprintf("%d passed, %d failed\n", sum(results$passed), failed))
quit(status = if (failed > 0) 1 else 0)
