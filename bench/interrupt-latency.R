# How soon a user interrupt ends the graded root: a forked child sends
# SIGINT to this process a given time into a call of sqrtMatrix() on a
# graded AR(1) of 0.9 over 8 decades, and the interrupt handler notes when
# it runs. Delays spread over the call, from the Cholesky factorisation to
# the final product; `latency` is the handler's time minus the signal's
# (wall clock of both processes), `finished` says the call ended first.
# The BLAS is whatever R loads. Writes OUTFILE (CSV).
# Usage: Rscript bench/interrupt-latency.R OUTFILE
#   INTERRUPT_SIZES (comma list; default 1500,2500).
suppressMessages(library(Veltrisan))
args <- commandArgs(trailingOnly = TRUE)
if (length(args) != 1) stop("usage: Rscript bench/interrupt-latency.R OUTFILE")
source(file.path("tests", "testthat", "helper-route-matrices.R"))
source(file.path("tests", "testthat", "helper-interrupt.R"))
sizes <- as.numeric(strsplit(Sys.getenv("INTERRUPT_SIZES", "1500,2500"), ",")[[1]])

rows <- list()
for (n in sizes) {
  s <- structured_covariance("ar_0.9", n, 8, seed = n)
  seconds <- system.time(sqrtMatrix(s))[["elapsed"]]
  delays <- signif(seconds * c(0.002, 0.01, 0.03, 0.05, 0.1, 0.2, 0.35, 0.5, 0.65, 0.8, 0.9, 0.95, 0.98), 3)
  for (d in delays) {
    call <- interrupted_call(function() sqrtMatrix(s), d)
    rows[[length(rows) + 1]] <- data.frame(n = n, call_seconds = seconds, delay = d, finished = !call$interrupted,
                                           latency = call$latency)
    message(sprintf("n = %d, %.2f s into a call of %.1f s", n, d, seconds))
  }
}
out <- do.call(rbind, rows)
con <- file(args[1], "w")
writeLines(sprintf("# Rscript bench/interrupt-latency.R, %s, %s, %s", format(Sys.Date()), La_library(), R.version.string), con)
utils::write.csv(out, con, row.names = FALSE)
close(con)
print(out)
