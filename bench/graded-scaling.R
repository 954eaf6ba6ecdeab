# The graded root's price up to n = 4000: Veltrisan (its route: dpotrf,
# dgejsv, dsyrk), the eigen() root and one-sided Jacobi in blocks over
# BLAS-3 (bench/block-jacobi.cpp, not part of the package), on the
# benchmark's two graded kinds (an AR(1) of 0.9 and cov() of graded data,
# 8 decades). Each round times every method once, in a shuffled order, and
# ratios are taken within a round: the file keeps the medians and
# quartiles of method / eigen() root and method / Veltrisan. For the block
# method, each call's sweeps, pairs rotated per sweep, where its time went,
# and its root's largest distance from Veltrisan's in each variable's units,
# max |(Y - Y0)[i, j]| / sqrt(Y0[i, i] Y0[j, j]). The BLAS is whatever R loads;
# bench/graded-scaling.sh runs REF, 1T and MT.
# Usage: Rscript bench/graded-scaling.R LABEL OUTDIR
#   GRADED_SIZES (comma list; default 200,500,1000,2000,4000),
#   GRADED_BLOCK_UP_TO (the largest n the block method runs at; default all),
#   GRADED_ROUNDS_4000 (rounds at n = 4000; default 2).
suppressMessages(library(Veltrisan))
args <- commandArgs(trailingOnly = TRUE)
if (length(args) != 2) stop("usage: Rscript bench/graded-scaling.R LABEL OUTDIR")
label <- args[1]
outdir <- args[2]
dir.create(outdir, recursive = TRUE, showWarnings = FALSE)
sizes <- as.numeric(strsplit(Sys.getenv("GRADED_SIZES", "200,500,1000,2000,4000"), ",")[[1]])
block_up_to <- as.numeric(Sys.getenv("GRADED_BLOCK_UP_TO", "Inf"))
source(file.path("tests", "testthat", "helper-route-matrices.R"))
source(file.path("bench", "peers.R"))
Rcpp::sourceCpp(file.path("bench", "block-jacobi.cpp"), cacheDir = file.path(tempdir(), "block-jacobi"))

# Blocks of 64 columns below n = 1000, of 128 from there (the fastest of
# 32, 64, 128 and 256 at n = 2000 and 4000 on 1T and MT, by hand).
block_width <- function(n) if (n < 1000) 64 else 128
rounds_for <- function(n) if (n <= 500) 5 else if (n <= 2000) 3 else as.integer(Sys.getenv("GRADED_ROUNDS_4000", "2"))
elapsed <- function(f) {
  t0 <- proc.time()[["elapsed"]]
  value <- f()
  list(seconds = proc.time()[["elapsed"]] - t0, value = value)
}
in_units <- function(y, y0) max(abs(y - y0) / sqrt(outer(diag(y0), diag(y0))))

timings <- list()
blocks <- list()
for (n in sizes) {
  graded <- list(`graded AR(1)` = structured_covariance("ar_0.9", n, 8, seed = n),
                 `graded covariance` = graded_covariance(n, 8, seed = n))
  methods <- list(Veltrisan = function(s) Re(sqrtMatrix(s)), `eigen()` = eigen_root_clamped)
  if (n <= block_up_to) methods$`block Jacobi` <- function(s) block_jacobi_root(s, block_width(n))
  for (kind in names(graded)) {
    s <- graded[[kind]]
    rounds <- rounds_for(n)
    times <- matrix(NA_real_, rounds, length(methods), dimnames = list(NULL, names(methods)))
    for (r in seq_len(rounds)) {
      roots <- list()
      for (m in sample(names(methods))) {
        run <- elapsed(function() methods[[m]](s))
        times[r, m] <- run$seconds
        roots[[m]] <- run$value
      }
      if (!is.null(roots$`block Jacobi`)) {
        b <- roots$`block Jacobi`
        blocks[[length(blocks) + 1]] <- data.frame(
          config = label, kind = kind, n = n, round = r, block = block_width(n), sweeps = b$sweeps,
          rotated = paste(b$rotated, collapse = " "), gram_s = b$seconds[["gram"]], svd_s = b$seconds[["svd"]],
          apply_s = b$seconds[["apply"]], total_s = b$seconds[["total"]],
          per_sweep_s = b$seconds[["total"]] / length(b$rotated),
          from_veltrisan_in_units = in_units(b$root, roots$Veltrisan)
        )
      }
    }
    over <- function(x, f, ...) apply(x, 2, function(col) f(col, ...))
    timings[[length(timings) + 1]] <- data.frame(
      config = label, kind = kind, n = n, method = names(methods), rounds = rounds,
      median_s = over(times, median),
      over_eigen = over(times / times[, "eigen()"], median),
      over_eigen_q1 = over(times / times[, "eigen()"], stats::quantile, 0.25, names = FALSE),
      over_eigen_q3 = over(times / times[, "eigen()"], stats::quantile, 0.75, names = FALSE),
      over_veltrisan = over(times / times[, "Veltrisan"], median), row.names = NULL
    )
    cat(sprintf("graded-scaling (%s): %s, n = %d done\n", label, kind, n))
  }
}
write.csv(do.call(rbind, timings), file.path(outdir, sprintf("timings-%s.csv", label)), row.names = FALSE)
if (length(blocks) > 0) {
  write.csv(do.call(rbind, blocks), file.path(outdir, sprintf("block-jacobi-%s.csv", label)), row.names = FALSE)
}
