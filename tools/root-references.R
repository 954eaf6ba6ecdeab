# The graded symmetric matrices whose roots
# tests/testthat/fixtures/root-references.csv holds, one element a line: case,n,i,j,a (a to 17 significant digits,
# which reads back to the same double). tools/root-references.py runs it
# and adds each root to high precision.
# Usage: Rscript tools/root-references.R > matrices.csv
source(file.path("tests", "testthat", "helper-route-matrices.R"))

cases <- list()
for (n in c(4, 6, 10)) {
  for (decades in c(8, 12)) {
    cases[[sprintf("cov_%d_D%d", n, decades)]] <- graded_covariance(n, decades, seed = n)
    cases[[sprintf("sd_cor_sd_%d_D%d", n, decades)]] <- users_covariance("correlations", n, decades, seed = n)
    cases[[sprintf("chol2inv_%d_D%d", n, decades)]] <- chol2inv(chol(graded_covariance(n, decades, seed = n)))
  }
  for (kind in c("ar_0.9", "ma_1", "spatial", "factor", "kronecker")) {
    cases[[sprintf("%s_%d_D12", kind, n)]] <- structured_covariance(kind, n, 12, seed = n)
  }
  cases[[sprintf("ar_0.9_%d_D12_diag", n)]] <- structured_covariance("ar_0.9", n, 12, seed = n, build = "diag")
}
# Graded matrices that are not positive definite: the principal root of
# the matrix as stored, complex where an eigenvalue is negative.
for (kind in c("indefinite", "few", "pairwise")) {
  for (n in c(4, 6)) cases[[sprintf("%s_%d_D12", kind, n)]] <- not_positive_definite(kind, n, 12, seed = n)
}
h <- matrix(c(1, .5, -.9, -.5, .5, 1, .5, -.9, -.9, .5, 1, -.9, -.5, -.9, -.9, 1), 4)
cases$indefinite_report_4_D12 <- 10^-(0:3 * 4) * h %*% diag(10^-(0:3 * 4))
sets <- list(state.x77 = state.x77, LifeCycleSavings = LifeCycleSavings, mtcars = mtcars, quakes = quakes)
for (name in names(sets)) {
  s <- stats::cov(sets[[name]])
  cases[[paste0(name, "_cov")]] <- s
  sd <- sqrt(diag(s))
  cases[[paste0(name, "_sd_cor_sd")]] <- diag(sd) %*% stats::cor(sets[[name]]) %*% diag(sd)
  cases[[paste0(name, "_chol2inv")]] <- chol2inv(chol(s))
}

rows <- do.call(rbind, lapply(names(cases), function(case) {
  a <- unname(cases[[case]])
  n <- nrow(a)
  data.frame(case = case, n = n, i = rep(seq_len(n), n), j = rep(seq_len(n), each = n), a = sprintf("%.17g", c(a)))
}))
utils::write.csv(rows, stdout(), row.names = FALSE, quote = FALSE)
