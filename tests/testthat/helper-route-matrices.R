# Well-conditioned matrices for each route of both routines (the general
# LU and Schur routes, the symmetric ones, triangular and diagonal, and one
# symmetric only to a relative 1e-9), of order n and elements of order n.
# reliability/compare-results.R sources this file too.
route_matrices <- function(n, seed) {
  set.seed(seed)
  b <- matrix(rnorm(n * n), n)
  general <- b + n * diag(n)
  positive_definite <- crossprod(b) + n * diag(n)
  near_symmetric <- positive_definite
  low <- lower.tri(near_symmetric)
  near_symmetric[low] <- near_symmetric[low] * (1 + 1e-9)
  list(
    general = general,
    symmetric = b + t(b) + diag(rep_len(c(3, -3) * n, n), n),
    positive_definite = positive_definite,
    lower = replace(general, upper.tri(general), 0),
    upper = replace(general, lower.tri(general), 0),
    diagonal = diag(runif(n, 1, 2) * rep_len(c(1, -1), n), n),
    near_symmetric = near_symmetric
  )
}

