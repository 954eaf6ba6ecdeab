# The arguments that exercise the routes, for the suite and for every
# script that calls the routines: reliability/compare-results.R,
# reliability/paths.R (gctorture and soak), reliability/route-edges.R,
# bench/bench.R and bench/perf-guard.R source this file. Each script keeps
# its own seeds; the random generators below draw from R's stream as each
# script always has.

# n x n standard normal elements, plus `shift` on the diagonal.
random_general <- function(n, shift = 0) {
  x <- matrix(rnorm(n * n), n)
  if (shift != 0) x <- x + shift * diag(n)
  x
}

# The symmetric sum of a standard normal matrix and its transpose.
random_symmetric <- function(n) {
  x <- matrix(rnorm(n * n), n)
  x + t(x)
}

# Positive definite: the cross product of a standard normal matrix, over
# `scale`, plus the identity.
random_positive_definite <- function(n, scale = 1) {
  x <- crossprod(matrix(rnorm(n * n), n))
  if (scale != 1) x <- x / scale
  x + diag(n)
}

# random_positive_definite(n) from the seed given.
seeded_positive_definite <- function(n, seed) {
  set.seed(seed)
  random_positive_definite(n)
}

# A well-conditioned 2 x 2 (determinant 5) or 3 x 3 (determinant 18)
# matrix scaled so that its determinant lies a relative 1e-6 below and
# above `bound`: the closed forms refuse a determinant below 2^-52 or above
# 2^52. A list of the two.
determinant_edge <- function(order, bound) {
  if (order == 2) {
    a <- rbind(c(2, 1), c(1, 3))
    to_bound <- sqrt(bound / 5)
  } else {
    a <- rbind(c(4, 1, 0), c(1, 3, 1), c(0, 1, 2))
    to_bound <- (bound / 18)^(1 / 3)
  }
  lapply(c(1 - 1e-6, 1 + 1e-6), function(f) a * to_bound * f)
}

# 4 on the diagonal and 1 elsewhere: symmetric positive definite, order 4,
# eigenvalues 7, 3, 3 and 3.
four_ones <- function() matrix(1, 4, 4) + diag(3, 4)

# Well-conditioned matrices for each route of both routines (the general
# LU and Schur routes, the symmetric ones, triangular and diagonal, and one
# symmetric only to a relative 1e-9), of order n and elements of order n.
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

