# Accuracy of the square root in each variable's own units: on seeded
# covariances (graded_covariance() of the suite's helper) whose standard
# deviations span D decades, max |(Y Y - S)[i, j]| / sqrt(S[i, i] S[j, j]),
# for Veltrisan as installed, expm::sqrtm() and the root from
# eigen(symmetric = TRUE); on the non-symmetric families D B D ("graded")
# and D B D^-1 ("similar") of graded_nonsymmetric(), D over D decades,
# max |(Y Y - A) / W| / max |B|, for Veltrisan and expm::sqrtm(). Optionally
# another build of Veltrisan beside them. Writes one row per family, order,
# D and method: median and worst over the seeds.
# Usage: Rscript bench/units.R OUTFILE [LABEL=LIBRARY]
#   UNITS_SEEDS (default 30), UNITS_ORDERS (default 3,4,10,25,26,40,50,60,100).
args <- commandArgs(trailingOnly = TRUE)
if (length(args) < 1) stop("usage: Rscript bench/units.R OUTFILE [LABEL=LIBRARY]")
out <- args[1]
source(file.path("tests", "testthat", "helper-route-matrices.R"))
env_list <- function(var, default) {
  v <- Sys.getenv(var)
  if (nzchar(v)) as.numeric(strsplit(v, ",")[[1]]) else default
}
seeds <- seq_len(env_list("UNITS_SEEDS", 30))
orders <- env_list("UNITS_ORDERS", c(3, 4, 10, 25, 26, 40, 50, 60, 100))
decades <- c(0, 4, 8, 12)

methods <- list(
  Veltrisan = Veltrisan::sqrtMatrix,
  `expm::sqrtm` = function(s) expm::sqrtm(s),
  `eigen()` = function(s) {
    e <- eigen(s, symmetric = TRUE)
    e$vectors %*% (sqrt(pmax(e$values, 0)) * t(e$vectors))
  }
)
# Another build, loaded from its own shared object.
if (length(args) >= 2) {
  other <- strsplit(args[2], "=", fixed = TRUE)[[1]]
  invisible(loadNamespace("Rcpp"))
  dll <- dyn.load(file.path(other[2], "Veltrisan", "libs", paste0("Veltrisan", .Platform$dynlib.ext)))
  symbol <- getNativeSymbolInfo("_Veltrisan_sqrtMatrix", dll)
  methods[[paste("Veltrisan", other[1])]] <- function(s) .Call(symbol, s)
}

in_scaling <- function(y, x) max(Mod((y %*% y - x$a) / x$w)) / max(abs(x$b))
rows <- list()
row <- function(family, n, d, m, r) {
  data.frame(family = family, n = n, decades = d, method = m, seeds = length(seeds),
             median = stats::median(r), worst = max(r))
}
for (n in orders) {
  for (d in decades) {
    covariances <- lapply(seeds, function(seed) graded_covariance(n, d, seed))
    for (m in names(methods)) {
      r <- vapply(covariances, function(s) residual_in_units(methods[[m]](s), s), 0)
      rows[[length(rows) + 1]] <- row("covariance", n, d, m, r)
    }
    if (n < 4 || d == 0) next
    for (family in c("graded", "similar")) {
      xs <- lapply(seeds, function(seed) graded_nonsymmetric(family, n, d, seed))
      for (m in setdiff(names(methods), "eigen()")) {
        r <- vapply(xs, function(x) in_scaling(methods[[m]](x$a), x), 0)
        rows[[length(rows) + 1]] <- row(family, n, d, m, r)
      }
    }
  }
  cat(sprintf("  units n = %d done\n", n))
}
results <- do.call(rbind, rows)
results$blas <- sessionInfo()$BLAS
write.csv(results, out, row.names = FALSE)
print(results[, c("family", "n", "decades", "method", "median", "worst")], digits = 2, row.names = FALSE)
