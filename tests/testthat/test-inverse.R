# Which route a matrix takes decides the last bits of its inverse; the routes
# with closed forms are checked bit for bit.

expect_singular <- function(x, label = NULL) {
  expect_error(
    inverseMatrix(x), "inv(): matrix is singular",
    fixed = TRUE, class = "std::runtime_error", label = label
  )
}

rel_residual <- function(a, x) {
  max(abs(a %*% x - diag(nrow(a)))) / max(1, max(abs(x)))
}

sym_matrix <- function(n, seed) {
  set.seed(seed)
  a <- matrix(rnorm(n * n), n)
  a <- a + t(a)
  diag(a) <- diag(a) + n
  a
}

# An AR(1) covariance of order 100 over 8 decades whose pair (95, 90),
# correlated 2^-5, is `apart` eps apart in its variables' units: symmetric
# at the matrix's own scale, and in its rows' scale below 100 eps.
graded_pair <- function(apart) {
  sd <- 10^-seq(0, 8, length.out = 100)
  a <- outer(sd, sd) * 0.5^abs(outer(1:100, 1:100, "-"))
  a[95, 90] <- a[90, 95] + apart * .Machine$double.eps * sd[90] * sd[95]
  a
}

test_that("1 x 1 is the reciprocal", {
  cases <- list(
    list(a = 4, x = 0.25),
    list(a = -8, x = -0.125),
    list(a = NaN, x = NaN),
    list(a = Inf, x = 0),
    list(a = -Inf, x = -0)
  )
  for (case in cases) {
    expect_identical(inverseMatrix(matrix(case$a)), matrix(case$x), label = case$a)
  }
  expect_singular(matrix(0))
  expect_singular(matrix(-0))
})

test_that("empty and non-square arguments", {
  # Empty shapes convert, integer ones included; the computing function
  # decides.
  expect_identical(inverseMatrix(matrix(0, 0, 0)), matrix(0, 0, 0))
  expect_identical(inverseMatrix(matrix(integer(), 0, 0)), matrix(0, 0, 0))
  for (dims in list(c(2, 3), c(0, 3), c(3, 0), c(101, 100), c(100, 101))) {
    expect_error(
      inverseMatrix(matrix(1, dims[1], dims[2])), "inv(): given matrix must be square sized",
      fixed = TRUE, class = "std::logic_error", label = paste(dims, collapse = " x ")
    )
  }
})

test_that("2 x 2 uses the closed form while its determinant is in bounds", {
  a <- rbind(c(1, 2), c(3, 4))
  expect_identical(inverseMatrix(a), rbind(c(-2, 1), c(1.5, -0.5)))
  # det = 5 * 2^-52, just above the lower bound: huge elements, no warning.
  near <- rbind(c(1, 1), c(1, 1 + 1e-15))
  expect_silent(x <- inverseMatrix(near))
  expect_identical(x, formula_2x2(near))
  expect_equal(x[1, 1], 9.007e14, tolerance = 1e-3)
})

test_that("2 x 2 closed form is R's own formula, within its rounding", {
  set.seed(3)
  # Integer elements: every intermediate result is exact, on every platform.
  integer <- replicate(200, matrix(sample(-50:50, 4, replace = TRUE), 2), simplify = FALSE)
  integer <- Filter(function(a) a[1, 1] * a[2, 2] != a[1, 2] * a[2, 1], integer)
  expect_identical(lapply(integer, inverseMatrix), lapply(integer, formula_2x2))
  # Otherwise R rounds a * d and b * c before subtracting. A build that does
  # the same gives R's bits; one that fuses them into a multiply-add (arm64,
  # x86-64 under -mfma) rounds once, and stays within the formula's own
  # rounding error.
  random <- replicate(200, matrix(rnorm(4), 2), simplify = FALSE)
  ours <- lapply(random, inverseMatrix)
  formula <- lapply(random, formula_2x2)
  if (fuses_multiply_add()) {
    worst <- max(mapply(relative_to_bound, ours, formula, random))
    expect_lte(worst, 1)
  } else {
    expect_identical(ours, formula)
  }
})

test_that("2 x 2 outside the determinant bounds goes to the other routes", {
  # abs(det) = 1e-18: the diagonal route returns exact reciprocals.
  expect_identical(inverseMatrix(diag(c(1e-9, 1e-9))), diag(1 / c(1e-9, 1e-9)))
  # abs(det) = 1e18 > 2^52, and abs(det) = 1e-18: LU, no error.
  for (a in list(rbind(c(1e9, 1), c(1, 1e9)), rbind(c(1e-9, 2e-9), c(3e-9, 5e-9)))) {
    x <- inverseMatrix(a)
    expect_equal(x, solve(a), tolerance = 1e-12)
  }
  # det == 0: neither diagonal nor triangular, and LU meets a zero pivot.
  expect_singular(rbind(c(1, 2), c(2, 4)))
})

test_that("3 x 3 uses the adjugate unless its check fails", {
  # Integer entries: the adjugate (worked by hand) and the determinant 6 are
  # exact, and each element is rounded once.
  a <- rbind(c(2, 0, 1), c(1, 3, 2), c(1, 1, 2))
  adj <- rbind(c(4, 1, -3), c(0, 3, -3), c(-2, -2, 6))
  expect_identical(inverseMatrix(a), adj / 6)
  # det ~ -3e-10 is in bounds, but the adjugate's check misses 1 by ~4e-6:
  # LU instead. It shares solve()'s dgetrf factors and agrees with it to
  # 1e-16 on every BLAS measured, where the adjugate differs from both by
  # 1.5e-6 (kappa(b) eps = 2e-4 would tell neither apart): held to 1e-10.
  b <- rbind(c(1, 2, 3), c(4, 5, 6), c(7, 8, 9 + 1e-10))
  expect_silent(x <- inverseMatrix(b))
  expect_equal(x, solve(b), tolerance = 1e-10)
  # det == 0 with a zero on the diagonal: the diagonal route reports it.
  expect_singular(diag(c(1, 0, 2)))
})

test_that("diagonal matrices get exact reciprocals without LAPACK", {
  d <- c(3, -0.5, 1e-300, 7, Inf)
  expect_identical(inverseMatrix(diag(d)), diag(1 / d))
  with_neg_zero <- diag(c(2, 4, 8, 16))
  with_neg_zero[2, 1] <- -0
  expect_identical(inverseMatrix(with_neg_zero), diag(c(0.5, 0.25, 0.125, 0.0625)))
  expect_singular(diag(c(1, 2, 0, 4)))
})

test_that("triangular matrices keep the other triangle exactly zero", {
  set.seed(3)
  u <- matrix(rnorm(16), 4)
  u[lower.tri(u)] <- 0
  diag(u) <- c(2, -3, 4, 5)
  for (a in list(upper = u, lower = t(u))) {
    x <- inverseMatrix(a)
    zero <- if (identical(a, u)) lower.tri(x) else upper.tri(x)
    expect_true(all(x[zero] == 0))
    expect_lt(rel_residual(a, x), 1e-14)
    a[3, 3] <- 0
    expect_singular(a)
  }
})

test_that("from 100 rows a symmetric matrix gets an exactly symmetric inverse", {
  a <- sym_matrix(100, 1)
  x <- inverseMatrix(a)
  expect_identical(x, t(x))
  expect_lt(rel_residual(a, x), 1e-12)
  # The upper triangle is not read: tiny relative changes change nothing.
  b <- a
  up <- upper.tri(b)
  b[up] <- b[up] * (1 + 1e-14)
  expect_identical(inverseMatrix(b), x)
  # A change of 1e-12 in one element breaks the symmetry test: LU route.
  c <- a
  c[1, 2] <- c[1, 2] * (1 + 1e-12)
  expect_false(identical(inverseMatrix(c), t(inverseMatrix(c))))
  # In mixed units the test is in each variable's units: one pair of
  # graded_pair() 50 eps apart there keeps the symmetric route.
  x <- inverseMatrix(graded_pair(50))
  expect_identical(x, t(x))
})

test_that("symmetric matrices that fail the symmetry test go through LU", {
  cases <- list(
    rows_99 = sym_matrix(99, 2),
    zero_diagonal = local({
      a <- sym_matrix(100, 3)
      diag(a) <- 0
      a
    }),
    apart_in_units = graded_pair(300)
  )
  for (name in names(cases)) {
    a <- cases[[name]]
    x <- inverseMatrix(a)
    expect_false(identical(x, t(x)), label = name)
    expect_lt(rel_residual(a, x), 1e-10)
  }
})

test_that("general matrices are inverted by LU, singular ones refused", {
  set.seed(11)
  for (n in c(4, 10, 60)) {
    a <- matrix(rnorm(n * n), n)
    expect_lt(rel_residual(a, inverseMatrix(a)), 1e-11)
  }
  expect_singular(rbind(c(1, 2, 3, 4), c(2, 3, 4, 5), c(1, 2, 3, 4), c(4, 1, 2, 2)))
})

test_that("either side of each determinant bound: the closed form's bits, then LU's", {
  # Integer matrices with a power-of-two determinant, whose inverse is
  # exact, scaled by powers of two s: the closed form returns the exact
  # inverse (every intermediate exact), LU does not (its multiplier 1/3 is
  # rounded). 2 x 2: det = 2 s^2; 3 x 3: det = 4 s^3, at s = 2^-18 exactly
  # the lower bound 2^-52, which the closed form still takes.
  m2 <- rbind(c(3, 1), c(1, 1))
  m3 <- rbind(c(2, 1, 0), c(1, 2, 1), c(0, 1, 2))
  exact <- list(rbind(c(0.5, -0.5), c(-0.5, 1.5)), rbind(c(3, -2, 1), c(-2, 4, -2), c(1, -2, 3)) / 4)
  stopifnot(all(m2 %*% exact[[1]] == diag(2)), all(m3 %*% exact[[2]] == diag(3)))
  edges <- list(
    list(m = m2, x = exact[[1]], closed = c(-26, 25), lu = c(-27, 26)),
    list(m = m3, x = exact[[2]], closed = c(-18, 16), lu = c(-19, 17))
  )
  for (edge in edges) {
    for (k in c(edge$closed, edge$lu)) {
      a <- edge$m * 2^k
      x <- inverseMatrix(a)
      label <- sprintf("%d x %d at s = 2^%d", nrow(a), nrow(a), k)
      expect_identical(identical(x, edge$x / 2^k), k %in% edge$closed, label = label)
      expect_lte(max(abs(a %*% x - diag(nrow(a)))), 10 * nrow(a) * .Machine$double.eps, label = label)
    }
  }
})

test_that("either side of each route threshold the inverse is accurate", {
  # Well-conditioned matrices scaled to put the determinant of the closed
  # forms just inside and just outside their bounds, a symmetric matrix at
  # rows 99, 100 and 101, and elements of 1e-300 and -0 where the diagonal
  # and triangular tests look.
  eps <- .Machine$double.eps
  upper <- matrix(1, 4, 4) * upper.tri(diag(4), diag = TRUE) + diag(3, 4)
  cases <- list(
    det_2_low = determinant_edge(2, eps),
    det_2_high = determinant_edge(2, 2^52),
    det_3_low = determinant_edge(3, eps),
    det_3_high = determinant_edge(3, 2^52),
    off_diagonal = lapply(c(-0, 1e-300), function(v) replace(diag(c(2, 4, 8, 16)), cbind(2, 1), v)),
    below_triangle = lapply(c(-0, 1e-300), function(v) replace(upper, cbind(4, 1), v)),
    rows_99_to_101 = lapply(c(99, 100, 101), function(n) sym_matrix(n, 4) * 1e-14),
    # Equilibrated, 2^30 beside 2^-1000 on the diagonal would overflow
    # unless the exponents are lowered first; the inverse is 2^-30 there.
    clamped_exponents = list(local({
      x <- diag(100)
      x[1:2, 1:2] <- rbind(c(2^-1000, 2^30), c(2^30, 2^-1000))
      x[1, 3] <- 2^-520
      x
    }))
  )
  for (name in names(cases)) {
    for (a in cases[[name]]) {
      residual <- max(abs(a %*% inverseMatrix(a) - diag(nrow(a))))
      expect_lte(residual, 10 * nrow(a) * eps, label = sprintf("%s, n = %d", name, nrow(a)))
    }
  }
})
