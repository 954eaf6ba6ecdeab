# The machine's own speed over time: K consecutive calls of the LU floor
# (dgetrf + dgetri on a copy, bench/floors.c) on one general matrix of
# order n, each timed alone, written in order. A benchmark round that
# spans a change of speed moves the ratios it takes.
# Usage: Rscript bench/steps.R OUTFILE [N [K]]   (defaults: 2000, 40)
args <- commandArgs(trailingOnly = TRUE)
if (length(args) < 1) stop("usage: Rscript bench/steps.R OUTFILE [N [K]]")
n <- if (length(args) >= 2) as.integer(args[2]) else 2000L
k <- if (length(args) >= 3) as.integer(args[3]) else 40L
source(file.path("bench", "build-floors.R"))
floors <- dyn.load(build_floors(file.path(tempdir(), "veltrisan-steps")))
floor_lu <- getNativeSymbolInfo("floor_lu_inverse", floors)
set.seed(100000 + n)
a <- matrix(rnorm(n * n), n)
seconds <- vapply(seq_len(k), function(i) system.time(.Call(floor_lu, a))[["elapsed"]], 0)
write.csv(data.frame(call = seq_len(k), n = n, seconds = seconds, blas = sessionInfo()$BLAS,
                     threads = Sys.getenv("OPENBLAS_NUM_THREADS", "default")),
          args[1], row.names = FALSE)
cat(sprintf("steps: n = %d, %d calls, %.3f to %.3f s (median %.3f)\n", n, k, min(seconds), max(seconds), median(seconds)))
