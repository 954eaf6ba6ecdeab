# The root of a covariance in mixed units with options(Veltrisan.threads =
# k) beside the same call with the option unset (the one-thread route) and
# the eigen() root, timed interleaved in one process: each round times the
# three once each in a shuffled order, and the ratios are taken within the
# round. Reports per kind and size the median ratio over the rounds and its
# interquartile range.
#
# Usage: Rscript bench/threads.R LABEL OUTFILE
#   THREADS_N (comma list of sizes, default 1000,2000), THREADS_ROUNDS
#   (default 5; from n = 2000, THREADS_LARGE_ROUNDS, default 3) and
#   THREADS_K (default: the cores R sees). The BLAS is
#   whatever R loads (bench/threads.sh runs the benchmark's
#   configurations).
library(Veltrisan)
args <- commandArgs(trailingOnly = TRUE)
if (length(args) != 2) stop("usage: Rscript bench/threads.R LABEL OUTFILE")
sizes <- as.numeric(strsplit(Sys.getenv("THREADS_N", "1000,2000"), ",")[[1]])
rounds_below_2000 <- as.integer(Sys.getenv("THREADS_ROUNDS", "5"))
rounds_from_2000 <- as.integer(Sys.getenv("THREADS_LARGE_ROUNDS", "3"))
k <- as.integer(Sys.getenv("THREADS_K", parallel::detectCores()))
source(file.path("tests", "testthat", "helper-route-matrices.R"))
source(file.path("bench", "peers.R"))

seconds <- function(f) system.time(f())[["elapsed"]]
with_threads <- function(threads, expr) {
  old <- options(Veltrisan.threads = threads)
  on.exit(options(old))
  expr
}
rows <- list()
for (kind in c("graded", "ar1")) {
  for (n in sizes) {
    a <- switch(kind,
      graded = graded_covariance(n, decades = 8, seed = n),
      ar1 = structured_covariance("ar_0.9", n, decades = 8, seed = n)
    )
    calls <- list(
      threads = function() with_threads(k, sqrtMatrix(a)),
      unset = function() with_threads(NULL, sqrtMatrix(a)),
      eigen = function() eigen_root_clamped(a)
    )
    rounds <- if (n >= 2000) rounds_from_2000 else rounds_below_2000
    times <- matrix(NA_real_, rounds, 3, dimnames = list(NULL, names(calls)))
    for (r in seq_len(rounds)) {
      for (name in sample(names(calls))) times[r, name] <- seconds(calls[[name]])
    }
    for (versus in c("unset", "eigen")) {
      ratio <- times[, "threads"] / times[, versus]
      rows[[length(rows) + 1]] <- data.frame(
        config = args[1], kind = kind, n = n, threads = k, versus = versus, rounds = rounds,
        median = median(ratio), q1 = unname(quantile(ratio, 0.25)), q3 = unname(quantile(ratio, 0.75)),
        threads_s = median(times[, "threads"]), versus_s = median(times[, versus])
      )
    }
    cat(sprintf("threads: %s %s n = %d, k = %d: %.2f of the one-thread route, %.2f times the eigen() root\n",
                args[1], kind, n, k, median(times[, "threads"] / times[, "unset"]),
                median(times[, "threads"] / times[, "eigen"])))
  }
}
write.csv(do.call(rbind, rows), args[2], row.names = FALSE)
