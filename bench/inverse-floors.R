# The general inverse against its two floors in one process: each round
# times inverseMatrix(), the LAPACK floor (dgetrf + dgetri on R's copy) and
# the floor with the route's copies (bench/floors.c), one call each in a
# shuffled order; the ratios are taken within a round.
# Usage: Rscript bench/inverse-floors.R OUTFILE [N [ROUNDS]]   (defaults: 2000, 9)
suppressMessages({
  library(Veltrisan)
  library(bench)
})
args <- commandArgs(trailingOnly = TRUE)
if (length(args) < 1) stop("usage: Rscript bench/inverse-floors.R OUTFILE [N [ROUNDS]]")
n <- if (length(args) >= 2) as.integer(args[2]) else 2000L
rounds <- if (length(args) >= 3) as.integer(args[3]) else 9L
source(file.path("bench", "build-floors.R"))
floors <- dyn.load(build_floors(file.path(tempdir(), "veltrisan-inverse-floors")))
floor_lu <- getNativeSymbolInfo("floor_lu_inverse", floors)
floor_lu_copies <- getNativeSymbolInfo("floor_lu_copies", floors)
set.seed(100000 + n)
a <- matrix(rnorm(n * n), n)
methods <- list(
  Veltrisan = inverseMatrix,
  `LAPACK floor` = function(a) .Call(floor_lu, a),
  `floor + copies` = function(a) .Call(floor_lu_copies, a)
)
times <- matrix(NA_real_, rounds, length(methods), dimnames = list(NULL, names(methods)))
for (r in seq_len(rounds)) {
  for (m in sample(names(methods))) {
    times[r, m] <- as.numeric(bench::mark(methods[[m]](a), iterations = 1, check = FALSE,
                                          memory = FALSE, filter_gc = FALSE)$median)
  }
}
ratios <- times[, "Veltrisan"] / times
thp <- "/sys/kernel/mm/transparent_hugepage/enabled"
result <- data.frame(
  n = n, method = names(methods), rounds = rounds, median_s = apply(times, 2, median),
  ratio = apply(ratios, 2, median), ratio_q1 = apply(ratios, 2, stats::quantile, 0.25),
  ratio_q3 = apply(ratios, 2, stats::quantile, 0.75), blas = sessionInfo()$BLAS,
  threads = Sys.getenv("OPENBLAS_NUM_THREADS", "default"),
  huge_pages = if (file.exists(thp)) sub("^.*\\[(.*)\\].*$", "\\1", readLines(thp)) else "none",
  row.names = NULL
)
write.csv(result, args[1], row.names = FALSE)
print(result[, c("method", "median_s", "ratio", "ratio_q1", "ratio_q3", "huge_pages")], digits = 3, row.names = FALSE)
