# Where the graded root's time goes: its floor's steps (bench/floors.c)
# timed one at a time on an AR(1) of 0.9 over 8 decades, each the median
# of ROUNDS calls in one process, interleaved: the Cholesky factor
# (dpotrf), dgejsv on it with the route's options (JOBA = "C", JOBT = "N")
# and with others that keep its accuracy in units (JOBA = "F", full
# pivoting; JOBT = "T", the transposed factor where Jacobi may converge
# faster), LAPACK's tiled one-sided Jacobi without the QR preconditioner
# (dgesvj, JOBA = "U", on the same factor), the product (dsyrk), and
# dsyevd alone beside them. For each of the Jacobi steps, the worst
# residual in units of the root it gives. The BLAS is
# whatever R loads.
# Usage: Rscript bench/graded-steps.R LABEL OUTFILE [N ...]
#   GRADED_STEPS_ROUNDS (default 7).
args <- commandArgs(trailingOnly = TRUE)
if (length(args) < 2) stop("usage: Rscript bench/graded-steps.R LABEL OUTFILE [N ...]")
label <- args[1]
out <- args[2]
sizes <- if (length(args) > 2) as.numeric(args[-(1:2)]) else c(200, 500, 1000)
rounds <- as.integer(Sys.getenv("GRADED_STEPS_ROUNDS", "7"))
source(file.path("bench", "build-floors.R"))
source(file.path("tests", "testthat", "helper-route-matrices.R"))
floors <- dyn.load(build_floors(file.path(tempdir(), "veltrisan-graded-steps")))
native <- function(name) getNativeSymbolInfo(name, floors)
cholesky <- native("graded_step_cholesky")
jacobi <- native("graded_step_jacobi")
tiled <- native("graded_step_tiled")
product <- native("graded_step_product")
eigen_floor <- native("floor_eigen")

elapsed <- function(f) {
  t0 <- proc.time()[["elapsed"]]
  f()
  proc.time()[["elapsed"]] - t0
}
options <- list(`dgejsv C N` = c("C", "N"), `dgejsv F N` = c("F", "N"), `dgejsv C T` = c("C", "T"))
rows <- list()
for (n in sizes) {
  s <- structured_covariance("ar_0.9", n, 8, seed = n)
  r <- .Call(cholesky, s)
  w <- .Call(jacobi, r, "C", "N")
  steps <- c(list(dpotrf = function() .Call(cholesky, s)),
             lapply(options, function(o) function() .Call(jacobi, r, o[1], o[2])),
             list(`dgesvj U` = function() .Call(tiled, r)),
             list(dsyrk = function() .Call(product, w),
                  dsyevd = function() .Call(eigen_floor, s)))
  times <- matrix(NA_real_, rounds, length(steps), dimnames = list(NULL, names(steps)))
  for (k in seq_len(rounds)) {
    for (step in sample(names(steps))) times[k, step] <- elapsed(steps[[step]])
  }
  residual <- vapply(names(steps), function(step) {
    if (!startsWith(step, "dge")) return(NA_real_)
    w <- if (step == "dgesvj U") .Call(tiled, r) else .Call(jacobi, r, options[[step]][1], options[[step]][2])
    y <- tcrossprod(w)
    d <- sqrt(diag(s))
    max(abs(y %*% y - s) / outer(d, d))
  }, 0)
  rows[[length(rows) + 1]] <- data.frame(config = label, n = n, step = names(steps),
                                         median_s = apply(times, 2, stats::median), rounds = rounds,
                                         residual_in_units = residual, row.names = NULL)
  cat(sprintf("  graded steps n = %d done\n", n))
}
results <- do.call(rbind, rows)
results$blas <- sessionInfo()$BLAS
results$threads <- Sys.getenv("OPENBLAS_NUM_THREADS", "default")
write.csv(results, out, row.names = FALSE)
print(results[, c("n", "step", "median_s", "residual_in_units")], digits = 3, row.names = FALSE)
