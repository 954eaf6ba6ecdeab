# The general inverse against its two floors in one process: each round
# times inverseMatrix(), the LAPACK floor (dgetrf + dgetri on R's copy) and
# the floor with the route's copies (bench/floors.c), one call each in a
# shuffled order; the ratios are taken within a round. With --steps, COUNT
# consecutive calls of the LU floor alone instead, each timed, written in
# order: the machine's own speed over time (a round that spans a change of
# speed moves the ratios it takes).
# Usage: Rscript bench/inverse-floors.R [--steps] OUTFILE [N [COUNT]]
#   (defaults: n = 2000; 9 rounds, or 40 calls with --steps)
suppressMessages({
  library(Veltrisan)
  library(bench)
})
args <- commandArgs(trailingOnly = TRUE)
steps <- identical(args[1], "--steps")
if (steps) args <- args[-1]
if (length(args) < 1) stop("usage: Rscript bench/inverse-floors.R [--steps] OUTFILE [N [COUNT]]")
n <- if (length(args) >= 2) as.integer(args[2]) else 2000L
count <- if (length(args) >= 3) as.integer(args[3]) else if (steps) 40L else 9L
source(file.path("bench", "build-floors.R"))
floors <- dyn.load(build_floors(file.path(tempdir(), "veltrisan-inverse-floors")))
floor_lu <- getNativeSymbolInfo("floor_lu_inverse", floors)
floor_lu_copies <- getNativeSymbolInfo("floor_lu_copies", floors)
set.seed(100000 + n)
a <- matrix(rnorm(n * n), n)
threads <- Sys.getenv("OPENBLAS_NUM_THREADS", "default")

if (steps) {
  seconds <- vapply(seq_len(count), function(i) system.time(.Call(floor_lu, a))[["elapsed"]], 0)
  write.csv(data.frame(call = seq_len(count), n = n, seconds = seconds, blas = sessionInfo()$BLAS, threads = threads),
            args[1], row.names = FALSE)
  cat(sprintf("steps: n = %d, %d calls, %.3f to %.3f s (median %.3f)\n", n, count, min(seconds), max(seconds),
              median(seconds)))
  quit(save = "no")
}

methods <- list(
  Veltrisan = inverseMatrix,
  `LAPACK floor` = function(a) .Call(floor_lu, a),
  `floor + copies` = function(a) .Call(floor_lu_copies, a)
)
times <- matrix(NA_real_, count, length(methods), dimnames = list(NULL, names(methods)))
for (r in seq_len(count)) {
  for (m in sample(names(methods))) {
    times[r, m] <- as.numeric(bench::mark(methods[[m]](a), iterations = 1, check = FALSE,
                                          memory = FALSE, filter_gc = FALSE)$median)
  }
}
ratios <- times[, "Veltrisan"] / times
thp <- "/sys/kernel/mm/transparent_hugepage/enabled"
result <- data.frame(
  n = n, method = names(methods), rounds = count, median_s = apply(times, 2, median),
  ratio = apply(ratios, 2, median), ratio_q1 = apply(ratios, 2, stats::quantile, 0.25),
  ratio_q3 = apply(ratios, 2, stats::quantile, 0.75), blas = sessionInfo()$BLAS, threads = threads,
  huge_pages = if (file.exists(thp)) sub("^.*\\[(.*)\\].*$", "\\1", readLines(thp)) else "none",
  row.names = NULL
)
write.csv(result, args[1], row.names = FALSE)
print(result[, c("method", "median_s", "ratio", "ratio_q1", "ratio_q3", "huge_pages")], digits = 3, row.names = FALSE)
