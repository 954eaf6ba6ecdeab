# A matrix's units must not change its answer. The symmetric routes are
# chosen at the matrix's own scale, so inverseMatrix(2^k * a) is
# inverseMatrix(a) / 2^k bit for bit, and the root of 2^k * a is as accurate
# as that of a, at every k that keeps the elements and the inverse's in
# [2^-1000, 2^1000]. Each power of two k is swept at a step of 40, and one by
# one where the largest element lies in [2^-60, 2^-40]: there the symmetry
# tests' absolute tolerance (100 eps, about 2^-45.4), applied to the matrix
# as given, would pass every pair of elements.

route_cases <- local({
  # Each side of every order at which a route of these matrices starts: 2
  # (the root's own scale and balancing), 4 (the root's symmetric route and
  # the inverse's scale), 100 (the inverse's symmetric route). 25 and the
  # graded routes are swept with graded matrices in test-own-scale.R.
  orders <- c(2, 3, 4, 5, 99, 100)
  cases <- lapply(orders, function(n) {
    matrices <- route_matrices(n, seed = n)
    lapply(names(matrices), function(name) {
      list(label = sprintf("%s, n = %d", name, n), a = matrices[[name]])
    })
  })
  unlist(cases, recursive = FALSE)
})

# log2 of the smallest and largest non-zero magnitude of x.
binades <- function(x) log2(range(abs(x[x != 0])))

# The powers of two k at which both 2^k * a and inverse / 2^k stay within
# [2^-1000, 2^1000].
scales <- function(a, inverse) {
  ra <- binades(a)
  rx <- binades(inverse)
  lowest <- ceiling(max(-1000 - ra[1], rx[2] - 1000))
  highest <- floor(min(1000 - ra[2], 1000 + rx[1]))
  window <- ceiling(-60 - ra[2]):floor(-40 - ra[2])
  k <- c(seq(lowest, highest, by = 40), window)
  sort(unique(k[k >= lowest & k <= highest]))
}

test_that("from 4 rows the inverse at 2^k is the inverse divided by 2^k, bit for bit", {
  # Below 4 rows the closed forms keep their absolute determinant bounds,
  # which a scale moves a matrix across.
  for (case in Filter(function(case) nrow(case$a) >= 4, route_cases)) {
    a <- case$a
    x <- inverseMatrix(a)
    k <- scales(a, x)
    exact <- vapply(k, function(k) identical(inverseMatrix(a * 2^k), x / 2^k), NA)
    expect_identical(k[!exact], numeric(0), label = paste("k giving other bits,", case$label))
  }
})

test_that("from 100 rows a symmetric matrix's inverse is exactly symmetric at every scale", {
  symmetric <- Filter(function(case) nrow(case$a) >= 100 && isSymmetric(case$a), route_cases)
  expect_length(symmetric, 3) # symmetric, positive definite, diagonal
  for (case in symmetric) {
    k <- scales(case$a, inverseMatrix(case$a))
    exact <- vapply(k, function(k) {
      x <- inverseMatrix(case$a * 2^k)
      identical(x, t(x))
    }, NA)
    expect_identical(k[!exact], numeric(0), label = paste("k giving an asymmetric inverse,", case$label))
  }
})

# ||Y Y - A||_F / ||Y||_F^2, with Y and A scaled back by powers of two
# (exactly) so that neither the product nor the norms overflow or underflow.
root_residual <- function(y, a, k) {
  h <- round(k / 2)
  z <- y / 2^h
  sqrt(sum(Mod(z %*% z - a * 2^(k - 2 * h))^2)) / sum(Mod(z)^2)
}

test_that("the root of 2^k * a is accurate to rounding at every k", {
  # About 8 eps at worst at scale 1, on every route and order here. Order 99
  # is a threshold of the inverse only.
  bound <- 32 * .Machine$double.eps
  for (case in Filter(function(case) nrow(case$a) != 99, route_cases)) {
    a <- case$a
    k <- scales(a, inverseMatrix(a))
    residual <- vapply(k, function(k) root_residual(sqrtMatrix(a * 2^k), a, k), 0)
    expect_identical(k[residual > bound], numeric(0), label = paste("k with a residual above 32 eps,", case$label))
  }
})

test_that("one matrix given in micrometres and in metres has one inverse", {
  # Symmetric to a relative 1e-9, as a matrix of finite differences is.
  set.seed(4)
  b <- matrix(runif(100^2), 100)
  micrometres <- b + t(b) + 10 * diag(100)
  low <- lower.tri(micrometres)
  micrometres[low] <- micrometres[low] * (1 + 1e-9)
  metres <- micrometres * 1e-6
  expect_equal(inverseMatrix(metres) * 1e-6, inverseMatrix(micrometres), tolerance = 1e-13)
  expect_lt(max(abs(inverseMatrix(metres) %*% metres - diag(100))), 1e-14)
})

test_that("subnormal elements are scaled exactly", {
  # Every element subnormal: scaled by 2^1068, beyond the largest power of
  # two that is a double.
  a <- matrix(1, 4, 4) + diag(3, 4)
  expect_identical(sqrtMatrix(a * 2^-1070), sqrtMatrix(a) * 2^-535)
  # Subnormal elements off the diagonal, whose inverse is still finite.
  expect_identical(inverseMatrix(diag(2^-1000, 100) + 2^-1074), inverseMatrix(diag(100) + 2^-74) * 2^1000)
})
