# One answer at every scale and from order 2: the root of 4^k X is 2^k times
# the root of X, bit for bit, because both are taken at one own scale; the
# graded route and balancing start at order 2; intermediates stay in range
# where the argument allows it.

eps <- .Machine$double.eps

# A covariance over 16 decades, symmetric to rounding in its rows' scale but
# with one pair `apart` eps apart: the relative half of the symmetry test
# (100 eps) fails it, the absolute half in each row's scale passes it.
pair_apart <- function(n, apart, seed) {
  set.seed(seed)
  sd <- sample(10^seq(2, -14, length.out = n))
  s <- outer(sd, sd) * 0.5^abs(outer(seq_len(n), seq_len(n), "-"))
  s[n %/% 2 + 1, n %/% 2] <- s[n %/% 2 + 1, n %/% 2] * (1 + apart * eps)
  s
}

# The powers 4^k that keep every non-zero element of x and of its root
# normal: both ends of that range, seven powers between, and those either
# side of the scale where x's largest magnitude is 1.
root_scales <- function(x) {
  r <- log2(range(abs(x[x != 0])))
  lowest <- ceiling((-1021 - r[1]) / 2)
  highest <- floor((1022 - r[2]) / 2)
  k <- c(round(seq(lowest, highest, length.out = 9)), -2:2 - round(r[2] / 2))
  sort(unique(k[k >= lowest & k <= highest]))
}

test_that("the root of 4^k X is 2^k times the root of X, bit for bit", {
  cases <- list()
  for (n in c(2, 3, 4, 25, 30, 100)) {
    for (name in c("general", "symmetric", "positive_definite", "upper", "near_symmetric")) {
      cases[[sprintf("%s, n = %d", name, n)]] <- route_matrices(n, seed = n)[[name]]
    }
    if (n >= 4) {
      for (apart in c(100, 150, 300)) cases[[sprintf("pair %d eps apart, n = %d", apart, n)]] <- pair_apart(n, apart, n)
    }
    cases[[sprintf("graded covariance, n = %d", n)]] <- graded_covariance(n, 8, seed = n)
    cases[[sprintf("sd-cor-sd over 8 decades, n = %d", n)]] <- users_covariance("correlations", n, 8, seed = n)
    cases[[sprintf("AR(1) over 12 decades, n = %d", n)]] <- structured_covariance("ar_0.9", n, 12, seed = n)
    cases[[sprintf("similarity over 16 decades, n = %d", n)]] <- graded_nonsymmetric("similar", n, 16, seed = n)$a
  }
  # Singular: the matrix of ones and a transition matrix with equal rows.
  cases$ones_6 <- matrix(1, 6, 6)
  cases$transition_3 <- matrix(c(0.2, 0.3, 0.5), 3, 3, byrow = TRUE)
  cases$issue_example <- local({
    s <- pair_apart(30, 0, 4)
    s[13, 12] <- s[13, 12] * (1 + 256 * eps)
    s
  })
  for (name in names(cases)) {
    x <- cases[[name]]
    y <- sqrtMatrix(x)
    k <- root_scales(x)
    exact <- vapply(k, function(k) identical(sqrtMatrix(x * 4^k), y * 2^k), NA)
    expect_identical(k[!exact], numeric(0), label = paste("k giving other bits,", name))
  }
  # A covariance symmetric in its rows' scale gets its root in its units at
  # every scale, as the same matrix at 2^-16 does.
  s <- cases$issue_example
  expect_lte(residual_in_units(sqrtMatrix(s), s), 10 * 30 * eps)
})

test_that("covariances of orders 2 and 3 in mixed units keep their correlations", {
  cells <- expand.grid(n = 2:3, decades = c(8, 12, 16, 20), rho = c(1e-4, 0.5, 0.9, -0.5, -0.99),
                       large_first = c(TRUE, FALSE))
  cells$residual <- NA_real_
  cells$real <- NA
  for (k in seq_len(nrow(cells))) {
    n <- cells$n[k]
    sd <- 10^seq(0, -cells$decades[k], length.out = n)
    if (!cells$large_first[k]) sd <- rev(sd)
    s <- outer(sd, sd) * cells$rho[k]^abs(outer(seq_len(n), seq_len(n), "-"))
    y <- sqrtMatrix(s)
    cells$residual[k] <- residual_in_units(y, s)
    cells$real[k] <- all(Im(y) == 0)
  }
  worse <- cells[cells$residual > 10 * 4 * eps | !cells$real, ]
  expect_identical(nrow(worse), 0L, label = paste(capture.output(print(worse)), collapse = "\n"))
})

test_that("similarities of orders 2 and 3 across 200 decades are balanced back", {
  # sqrt(D B D^-1) = D sqrt(B) D^-1: the forward error in B's units.
  patterns <- list(rotation_2 = rbind(c(1, -1), c(1, 1)), upper_2 = rbind(c(4, 1), c(0.5, 9)),
                   general_3 = rbind(c(5, 1, -2), c(0.5, 4, 1), c(1, -1, 6)))
  for (name in names(patterns)) {
    b <- patterns[[name]]
    n <- nrow(b)
    e <- eigen(b)
    root <- e$vectors %*% diag(sqrt(as.complex(e$values)), n) %*% solve(e$vectors)
    for (decades in c(8, 16, 100, 200)) {
      for (d in list(10^seq(0, decades, length.out = n), 10^seq(0, -decades, length.out = n))) {
        y <- sqrtMatrix(d * b %*% diag(1 / d, n))
        error <- max(Mod((y / d) %*% diag(d, n) - root)) / max(abs(root))
        expect_lte(error, 1e-13, label = sprintf("%s over %d decades", name, decades))
      }
    }
  }
})

test_that("extreme exponents: variances near the subnormal range, eigenvalues near overflow", {
  # In units, with the root divided by the standard deviations before the
  # product, so that the check itself stays in the normal range; variances
  # down to 1e-322, within a factor of 100 of the least subnormal.
  in_units <- function(y, s) {
    d <- sqrt(diag(s))
    max(Mod((y / d) %*% (t(t(y) / d)) - s / outer(d, d)))
  }
  cases <- list()
  for (small in c(1e-150, 1e-158, 1e-160, 1e-161)) {
    sd <- c(1, small, 1, 1)
    cases[[sprintf("sd %g", small)]] <- outer(sd, sd) * 0.5^abs(outer(1:4, 1:4, "-"))
  }
  cases$order_2 <- outer(c(1, 1e-160), c(1, 1e-160)) * rbind(c(1, 0.5), c(0.5, 1))
  for (name in names(cases)) {
    s <- cases[[name]]
    expect_lte(in_units(sqrtMatrix(s), s), 10 * nrow(s) * eps, label = name)
  }
  big <- 1e307 * (0.9 + 0.1 * diag(30))
  y <- sqrtMatrix(big)
  expect_true(all(is.finite(y)))
  expect_equal(Re(y) / 1e153, Re(sqrtMatrix(big / 1e306)), tolerance = 10 * 30 * eps)
})

test_that("a closed-form inverse that overflows is inverted by the routes after it", {
  a <- rbind(c(1e155, 0, 0), c(0, 0, 1e-70), c(0, -1e-70, 1e155))
  x <- inverseMatrix(a)
  expect_true(all(is.finite(x)))
  exact <- rbind(c(1e-155, 0, 0), c(0, 1e295, -1e70), c(0, 1e70, 0))
  expect_equal(x, exact, tolerance = 4 * eps)
  # Its closed form's results stand where they are finite.
  expect_identical(inverseMatrix(rbind(c(1, 2), c(3, 4))), rbind(c(-2, 1), c(1.5, -0.5)))
})
