# Prints one digest per result of a fixed set of large and small arguments
# (every route of both routines, huge-page sizes among them), so that two
# builds can be compared bit for bit under the same BLAS.
# Usage: Rscript reliability/compare-results.R OUTFILE
suppressMessages(library(Veltrisan))
source(file.path("tests", "testthat", "helper-route-matrices.R"))
set.seed(42)
general <- function(n) random_general(n)
spd <- function(n) random_positive_definite(n, scale = n)
args <- list(
  inverse_2 = list(inverseMatrix, general(2)),
  inverse_3 = list(inverseMatrix, general(3)),
  inverse_lu_50 = list(inverseMatrix, general(50)),
  inverse_lu_1000 = list(inverseMatrix, general(1000)),
  inverse_sym_1000 = list(inverseMatrix, spd(1000)),
  inverse_diag_2000 = list(inverseMatrix, diag(runif(2000) + 1)),
  sqrt_diag_1000 = list(sqrtMatrix, diag(rnorm(1000))),
  sqrt_schur_10 = list(sqrtMatrix, general(10)),
  sqrt_schur_600 = list(sqrtMatrix, general(600)),
  sqrt_pd_600 = list(sqrtMatrix, spd(600))
)
# Every route at scales of 1 and more, and the orders below the symmetric
# routes' thresholds (100 rows for the inverse, order 4 for the root) at
# scales below 1: the results that choosing routes at the matrix's own scale
# leaves as they were.
for (n in c(6, 120)) {
  for (route in names(m <- route_matrices(n, seed = n))) {
    for (s in c(1, 2^10, 1e5)) {
      args[[sprintf("inverse_%s_%d_x%g", route, n, s)]] <- list(inverseMatrix, m[[route]] * s)
      args[[sprintf("sqrt_%s_%d_x%g", route, n, s)]] <- list(sqrtMatrix, m[[route]] * s)
    }
  }
}
for (n in 1:3) {
  for (route in names(m <- route_matrices(n, seed = n))) {
    for (s in c(0.5, 1e-8, 1e-14, 2^-60, 1e-300)) {
      args[[sprintf("inverse_%s_%d_x%g", route, n, s)]] <- list(inverseMatrix, m[[route]] * s)
      args[[sprintf("sqrt_%s_%d_x%g", route, n, s)]] <- list(sqrtMatrix, m[[route]] * s)
    }
  }
}
# Arguments in mixed units: graded covariances, whose roots the ordering
# step moves, and matrices of 100 and 120 rows under power-of-two
# congruences, whose inverses move only where the symmetry test in each
# row's own scale sends them to LU.
for (n in c(10, 30, 100)) {
  for (decades in c(0, 8)) {
    args[[sprintf("sqrt_covariance_%d_D%d", n, decades)]] <- list(sqrtMatrix, graded_covariance(n, decades, seed = n))
  }
}
for (n in c(100, 120)) {
  scalings <- unit_scalings(n, seed = n)
  families <- inverse_unit_families(n, seed = n)
  for (family in names(families)) {
    for (scaling in names(scalings)) {
      d <- scalings[[scaling]]
      args[[sprintf("inverse_%s_%d_%s", family, n, scaling)]] <- list(inverseMatrix, families[[family]] * outer(d, d))
    }
  }
}
# Ordinary non-symmetric matrices, which the balancing step leaves alone,
# and graded ones, which it balances or orders.
for (n in c(10, 100)) {
  set.seed(n)
  args[[sprintf("sqrt_runif_%d", n)]] <- list(sqrtMatrix, matrix(runif(n * n), n))
  p <- matrix(runif(n * n), n)
  args[[sprintf("sqrt_markov_%d", n)]] <- list(sqrtMatrix, p / rowSums(p))
  for (kind in c("graded", "similar")) {
    args[[sprintf("sqrt_%s_%d_D8", kind, n)]] <- list(sqrtMatrix, graded_nonsymmetric(kind, n, 8, seed = n)$a)
  }
}
# Structured covariances in random units, and singular matrices: the
# matrix of ones, a block-constant matrix and a covariance with constant
# variables (zero rows and columns).
for (n in c(10, 100)) {
  args[[sprintf("sqrt_ar_%d_D8", n)]] <- list(sqrtMatrix, structured_covariance("ar_0.9", n, 8, seed = n))
  args[[sprintf("sqrt_ones_%d", n)]] <- list(sqrtMatrix, matrix(1, n, n))
  s <- graded_covariance(n, 8, seed = n)
  s[c(2, n), ] <- 0
  s[, c(2, n)] <- 0
  args[[sprintf("sqrt_constant_variables_%d", n)]] <- list(sqrtMatrix, s)
}
args$sqrt_blocks_6 <- list(sqrtMatrix, kronecker(diag(c(1, 2)), matrix(1, 3, 3)))
# One eigenvalue zero to rounding (a rank-one 2 x 2, a path graph's
# Laplacian, a centred covariance), a positive definite matrix with a tiny
# but meaningful eigenvalue, diagonals over the whole exponent range, graded
# matrices that are not positive definite and non-symmetric ones with zeros
# on their diagonal.
args$sqrt_rank_one_2 <- list(sqrtMatrix, rbind(c(9, -6), c(-6, 4)))
for (n in c(10, 100)) {
  l <- diag(c(1, rep(2, n - 2), 1))
  l[cbind(1:(n - 1), 2:n)] <- l[cbind(2:n, 1:(n - 1))] <- -1
  args[[sprintf("sqrt_path_laplacian_%d", n)]] <- list(sqrtMatrix, l)
  p <- diag(n) - 1 / n
  centred <- p %*% graded_covariance(n, 0, seed = n) %*% p
  args[[sprintf("sqrt_centred_%d", n)]] <- list(sqrtMatrix, (centred + t(centred)) / 2)
}
h <- kronecker(matrix(c(1, 1, 1, -1), 2), matrix(c(1, 1, 1, -1), 2))
args$sqrt_tiny_eigenvalue_4 <- list(sqrtMatrix, h %*% (c(4, 1, 4, 2^-46) * t(h)) / 4)
args$sqrt_diag_wide <- list(sqrtMatrix, diag(c(1e300, 1e-300, 5e-324, -2^1000, 2^-600)))
for (kind in c("indefinite", "few", "pairwise")) {
  for (n in c(5, 30)) {
    args[[sprintf("sqrt_%s_%d_D12", kind, n)]] <- list(sqrtMatrix, not_positive_definite(kind, n, 12, seed = n))
  }
}
b <- rbind(c(4, 0, 2, 1), c(2, 0, -2, -2), c(2, 2, 6, 1), c(0, 3, 1, 4))
d <- 2^c(-40, -27, -13, 0)
args$sqrt_zero_diagonal_4 <- list(sqrtMatrix, d * b %*% diag(d))
digest <- function(x) {
  path <- tempfile()
  writeBin(as.vector(x), path)
  on.exit(unlink(path))
  unname(tools::md5sum(path))
}
out <- vapply(args, function(a) digest(a[[1]](a[[2]])), "")
writeLines(paste(names(out), out), commandArgs(TRUE)[1])
