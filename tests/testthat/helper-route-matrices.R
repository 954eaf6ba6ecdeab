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


# The covariance of max(3 n, 50) observations of n variables, correlated
# 0.5 through a common factor, whose standard deviations are log-uniform
# over `decades` decades, in random order: variables in different units.
graded_covariance <- function(n, decades, seed) {
  set.seed(seed)
  m <- max(3 * n, 50)
  common <- rnorm(m)
  x <- sqrt(0.5) * matrix(rnorm(m * n), m) + sqrt(0.5) * common
  stats::cov(sweep(x, 2, 10^runif(n, 0, decades), "*"))
}

# The residual of a root y of s in each variable's own units:
# max |(y y - s)[i, j]| / sqrt(s[i, i] s[j, j]).
residual_in_units <- function(y, s) {
  d <- sqrt(diag(s))
  max(Mod(y %*% y - s) / outer(d, d))
}

# Matrices of 100 rows or more for each route of the inverse that the
# symmetry test decides between, well-conditioned at unit scale.
inverse_unit_families <- function(n, seed) {
  set.seed(seed)
  b <- matrix(rnorm(n * n), n)
  general <- b + 10 * diag(n)
  positive_definite <- crossprod(b) / n + diag(n)
  list(
    general = general,
    upper_heavy = replace(general, lower.tri(general), general[lower.tri(general)] * 1e-3),
    near_symmetric = positive_definite + 1e-9 * matrix(rnorm(n * n), n),
    positive_definite = positive_definite,
    indefinite = b + t(b) + diag(rep_len(c(10, -10), n), n)
  )
}

# Power-of-two diagonals d for congruences d X d: the first variable in
# metres and the rest in micrometres (block), two halves, a spread, random
# scales, and one common scale.
unit_scalings <- function(n, seed) {
  set.seed(seed)
  list(
    block = c(1, rep(2^-50, n - 1)),
    halves = rep(c(1, 2^-60), each = ceiling(n / 2))[seq_len(n)],
    spread = 2^-round(seq(0, 40, length.out = n)),
    random = 2^-sample(0:30, n, replace = TRUE),
    common = rep(2^-50, n)
  )
}

# A well-conditioned n x n matrix B (standard normal, plus 2 sqrt(n) on the
# diagonal) in mixed units: D B D ("graded", the diagonal of powers of two
# over decades / 2 decades, so that the elements span `decades`) or
# D B D^-1 ("similar", D over `decades`). A list of the argument a, the
# scaling pattern w (a / w is B) and B.
graded_nonsymmetric <- function(kind, n, decades, seed) {
  set.seed(seed)
  b <- matrix(rnorm(n * n), n) + diag(2 * sqrt(n), n)
  span <- if (kind == "graded") decades / 2 else decades
  d <- 2^round(log2(10^runif(n, 0, span)))
  w <- if (kind == "graded") outer(d, d) else outer(d, 1 / d)
  list(a = b * w, w = w, b = b)
}

# Covariances as R code builds them, symmetric only to rounding, in units
# log-uniform over `decades` decades about 1: from standard deviations and
# the correlations of max(3 n, 50) standard normal observations,
# diag(sd) %*% R %*% diag(sd) ("correlations"), or the precision matrix
# solve() of graded_covariance() ("precision"; tol = 0, since solve()
# refuses a graded matrix by its reciprocal condition number).
users_covariance <- function(kind, n, decades, seed) {
  if (kind == "precision") {
    return(solve(graded_covariance(n, decades, seed), tol = 0))
  }
  set.seed(seed)
  m <- max(3 * n, 50)
  r <- stats::cor(matrix(rnorm(m * n), m))
  sd <- 10^runif(n, -decades / 2, decades / 2)
  diag(sd, n) %*% r %*% diag(sd, n)
}

# Each pair x[i, j], x[j, i] within 100 eps of the larger magnitude.
symmetric_to_rounding <- function(x) {
  all(abs(x - t(x)) <= 100 * .Machine$double.eps * pmax(abs(x), abs(t(x))))
}

# A 1 beside a block 2^-k b of order m, b positive definite with a relative
# asymmetry of up to 1e-3 ("asymmetric") or standard normal plus
# 2 sqrt(m) on the diagonal ("general"): at the matrix's own scale the
# block's pairs pass the symmetric routes' absolute tolerance. A list of
# the argument x and b.
small_block <- function(kind, m, k, seed) {
  set.seed(seed)
  b <- if (kind == "asymmetric") {
    (crossprod(matrix(rnorm(m * m), m)) / m + diag(m)) * (1 + 1e-3 * matrix(runif(m * m, -1, 1), m))
  } else {
    matrix(rnorm(m * m), m) + diag(2 * sqrt(m), m)
  }
  x <- diag(m + 1)
  x[-1, -1] <- 2^-k * b
  list(x = x, b = b)
}

# Correlation matrices of order n with the structures users' covariances
# have: AR(1) at 0.5, 0.9 and 0.99 (a time series), MA(1) at 0.45,
# compound symmetry at 0.9, exponential decay over random points in the
# unit square (a spatial field), two factors with strong loadings, an
# ill-conditioned correlation (eigenvalues over 8 decades before scaling
# to a unit diagonal), and the Kronecker product of an AR(1) in time and
# a spatial field.
correlation_family <- function(kind, n, seed) {
  set.seed(seed)
  lag <- abs(outer(seq_len(n), seq_len(n), "-"))
  spatial <- function(m) exp(-as.matrix(stats::dist(matrix(runif(2 * m), m))) / 0.3)
  switch(kind,
    ar_0.5 = 0.5^lag,
    ar_0.9 = 0.9^lag,
    ar_0.99 = 0.99^lag,
    ma_1 = (lag == 0) + 0.45 * (lag == 1),
    compound = 0.9 + 0.1 * diag(n),
    spatial = spatial(n),
    factor = {
      loadings <- cbind(runif(n, 0.9, 0.99), runif(n, -0.3, 0.3)) / sqrt(1.1)
      h <- tcrossprod(loadings)
      h + diag(1 - diag(h))
    },
    ill = {
      q <- qr.Q(qr(matrix(rnorm(n * n), n)))
      stats::cov2cor(q %*% (10^seq(0, -8, length.out = n) * t(q)))
    },
    kronecker = {
      times <- max(which(n %% seq_len(floor(sqrt(n))) == 0))
      kronecker(0.9^abs(outer(seq_len(times), seq_len(times), "-")), spatial(n / times))
    },
    stop("unknown correlation family ", kind)
  )
}

correlation_families <- c("ar_0.5", "ar_0.9", "ar_0.99", "ma_1", "compound", "spatial", "factor", "ill", "kronecker")

# The covariance of variables with correlations correlation_family(kind)
# and standard deviations 10^seq(0, -decades) in random order, built as
# outer(sd, sd) * H ("outer") or diag(sd) %*% H %*% diag(sd) ("diag"; R's
# products leave it symmetric to rounding only).
structured_covariance <- function(kind, n, decades, seed, build = "outer") {
  h <- correlation_family(kind, n, seed)
  set.seed(seed + 1000)
  sd <- sample(10^seq(0, -decades, length.out = n))
  if (build == "outer") outer(sd, sd) * h else diag(sd, n) %*% h %*% diag(sd, n)
}

# Whether R loads ATLAS's LAPACK, from the library's path: its dgetri is
# less accurate than LAPACK's under extreme scalings.
atlas_lapack <- function() grepl("atlas", La_library(), ignore.case = TRUE)

# |L| |U| of the LU factorisation of a with partial pivoting, its rows in
# a's order (P' |L| |U|): the factor of the componentwise error bounds of LU
# (Higham 2002, chapters 9 and 14). Written out in R, apart from LAPACK.
lu_magnitudes <- function(a) {
  n <- nrow(a)
  rows <- seq_len(n)
  for (k in seq_len(n - 1)) {
    pivot <- k - 1 + which.max(abs(a[k:n, k]))
    a[c(k, pivot), ] <- a[c(pivot, k), ]
    rows[c(k, pivot)] <- rows[c(pivot, k)]
    rest <- (k + 1):n
    a[rest, k] <- a[rest, k] / a[k, k]
    a[rest, rest] <- a[rest, rest] - outer(a[rest, k], a[k, rest])
  }
  l <- a * lower.tri(a)
  diag(l) <- 1
  u <- a * upper.tri(a, diag = TRUE)
  lu <- abs(l) %*% abs(u)
  lu[order(rows), ]
}

# Graded symmetric matrices that are not positive definite, each with
# standard deviations 10^seq(0, -decades) in random order:
# - "indefinite": outer(sd, sd) * H for H with a unit diagonal and
#   off-diagonal elements uniform on (-0.9, 0.9), most of them indefinite
#   (the inertia of H is that of the matrix);
# - "few": cov() of `n %/% 2` observations of n variables, semidefinite
#   with eigenvalues at or just below zero as stored;
# - "pairwise": cov(use = "pairwise.complete.obs") of 20 observations, a
#   third of the values missing, often indefinite.
not_positive_definite <- function(kind, n, decades, seed) {
  set.seed(seed)
  sd <- sample(10^seq(0, -decades, length.out = n))
  switch(kind,
    indefinite = {
      h <- matrix(runif(n * n, -0.9, 0.9), n)
      h <- (h + t(h)) / 2
      diag(h) <- 1
      outer(sd, sd) * h
    },
    few = stats::cov(matrix(rnorm(n * max(n %/% 2, 2)), max(n %/% 2, 2)) %*% diag(sd, n)),
    pairwise = {
      x <- matrix(rnorm(20 * n), 20) %*% diag(sd, n)
      x[sample(length(x), length(x) %/% 3)] <- NA
      stats::cov(x, use = "pairwise.complete.obs")
    },
    stop("unknown kind ", kind)
  )
}

# Y = D M D, D powers of two over 4 binades and M = 2 n I plus a symmetric
# matrix of -2 to 2 (diagonally dominant, so Y is positive definite): S = Y Y
# is exact in binary, its variances over 5 decades, and Y is its root.
exact_graded_root <- function(n) {
  set.seed(n)
  m <- matrix(sample(-1:1, n^2, replace = TRUE), n)
  m <- m + t(m) + 2 * n * diag(n)
  d <- 2^-sample(0:4, n, replace = TRUE)
  d * t(d * m)
}
