# Each tolerance, order threshold and step of the routes, with a case on
# each side of it and what each side gets, against a known answer (an
# exact root, a bit pattern, the triangle a route reads) rather than a
# residual alone, which many a moved threshold leaves as it was.
# tools/fault-injection.R moves them one at a time and runs this suite.

eps <- .Machine$double.eps
in_units <- function(y, s) {
  d <- sqrt(diag(s))
  max(Mod((y / d) %*% (t(t(y) / d)) - s / outer(d, d)))
}

test_that("zero rows are set aside from order 3: the rest rooted as alone", {
  # A covariance with a constant variable beside standard deviations 1 and
  # 1e-16, correlated 0.9: at order 3 the rest is a graded 2 x 2, whose
  # root keeps the correlation; left in, the zero diagonal would keep it off
  # the graded route. At order 2 a zero row and column make the matrix
  # diagonal.
  set.seed(3)
  z <- rnorm(50)
  x <- cbind(z, 1e-16 * (0.9 * z + sqrt(0.19) * rnorm(50)), 7)
  for (order in c(3, 4)) {
    s <- stats::cov(if (order == 3) x else cbind(x, rnorm(50)))
    zero <- 3
    y <- sqrtMatrix(s)
    expect_identical(y[-zero, -zero], sqrtMatrix(s[-zero, -zero]), label = paste("order", order))
    expect_true(all(y[zero, ] == 0) && all(y[, zero] == 0), label = paste("order", order))
    expect_lte(in_units(y[-zero, -zero], s[-zero, -zero]), 10 * order * eps, label = paste("order", order))
  }
  expect_identical(sqrtMatrix(rbind(c(4, 0), c(0, 0))), diag(c(2 + 0i, 0 + 0i)))
})

test_that("the graded span of 16: exactly real and symmetric from it, the Schur route below it", {
  # outer(sd, sd) * R, R an AR(1) correlation of 0.5, its variances over a
  # factor just below and above 16 and up to 144: from 16 on the graded
  # route's root, exactly symmetric and real, within 10 n eps in units, at
  # orders 2, 3 and 10; below it orders 2 and 3 take the Schur route,
  # whose root is symmetric only to rounding (for one seed or more).
  covariance <- function(n, span, seed) {
    set.seed(seed)
    sd <- sqrt(span^seq(0, 1, length.out = n))[sample(n)]
    outer(sd, sd) * 0.5^abs(outer(seq_len(n), seq_len(n), "-"))
  }
  for (n in c(2, 3, 10)) {
    for (span in c(16.5, 25, 50, 144)) {
      for (seed in 1:3) {
        s <- covariance(n, span, seed)
        y <- sqrtMatrix(s)
        label <- sprintf("order %d, span %g, seed %d", n, span, seed)
        expect_true(identical(y, t(y)) && all(Im(y) == 0), label = label)
        expect_lte(in_units(y, s), 10 * n * eps, label = label)
      }
    }
  }
  for (n in c(2, 3)) {
    for (span in c(9, 15.5)) {
      symmetric <- vapply(1:6, function(seed) {
        y <- sqrtMatrix(covariance(n, span, seed))
        identical(y, t(y))
      }, TRUE)
      expect_false(all(symmetric), label = sprintf("order %d, span %g", n, span))
    }
  }
})

test_that("graded routes read the upper triangle from order 4, both below", {
  # A lower triangle off by a rounding in each element leaves the root of a
  # graded matrix, positive definite or not, as it was from order 4; at
  # orders 2 and 3 the Schur route reads both.
  nudge <- function(s) {
    s[lower.tri(s)] <- s[lower.tri(s)] * (1 + 4 * eps)
    s
  }
  # The indefinite matrices: d H d with H = 1 on the diagonal and -0.6
  # elsewhere (an eigenvalue 1.6 - 0.6 n below zero), d over 8 decades.
  for (kind in c("positive definite", "indefinite")) {
    for (n in c(3, 4, 6)) {
      d <- 10^-seq(0, 4, length.out = n)
      s <- if (kind == "indefinite") outer(d, d) * (1.6 * diag(n) - 0.6) else graded_covariance(n, 8, seed = n)
      same <- identical(sqrtMatrix(nudge(s)), sqrtMatrix(s))
      label <- sprintf("%s, order %d", kind, n)
      if (n >= 4 || kind == "positive definite") expect_true(same, label = label) else expect_false(same, label = label)
    }
  }
})

test_that("the symmetry tolerance of 100 eps: one triangle within it, both beyond it", {
  # A positive definite matrix of order 6 with one pair 50 eps apart is
  # rooted from its upper triangle (the root of the matrix that triangle
  # defines, bit for bit); 300 eps apart it takes the Schur route, which
  # reads both, and squares back to that pair within 100 eps of it (the
  # upper triangle's root leaves the 300 eps; the Schur route left 21 eps
  # on LAPACK 3.11 and 36 on 3.12).
  # The same for a covariance over 8 decades, on the graded route within
  # the tolerance.
  set.seed(4)
  matrices <- list(one_scale = crossprod(matrix(rnorm(36), 6)) + diag(6), graded = graded_covariance(6, 8, seed = 4))
  for (name in names(matrices)) {
    a <- matrices[[name]]
    upper <- sqrtMatrix(a)
    for (apart in c(50, 300)) {
      x <- a
      x[5, 2] <- a[2, 5] * (1 + apart * eps)
      y <- sqrtMatrix(x)
      label <- sprintf("%s, %d eps apart", name, apart)
      if (apart < 100) {
        expect_identical(y, upper, label = label)
      } else {
        expect_false(identical(y, upper), label = label)
        expect_lte(Mod((y %*% y - x)[5, 2]) / abs(x[5, 2]), 100 * eps, label = label)
      }
    }
  }
  # In the rows' own scale: diag(sd) %*% R %*% diag(sd), symmetric to
  # rounding in each variable's units, takes the graded route (exactly
  # symmetric); a pair 1e-9 apart in those units does not.
  s <- users_covariance("correlations", 8, 12, seed = 8)
  expect_identical(sqrtMatrix(s), t(sqrtMatrix(s)))
  off <- s
  off[7, 2] <- s[7, 2] + 1e-9 * sqrt(s[7, 7] * s[2, 2])
  expect_false(identical(sqrtMatrix(off), t(sqrtMatrix(off))))
  # Both sides of the tolerance in those units: an AR(1) covariance of
  # order 16 over 8 decades with one pair, correlated 2^-5, 50 and 300 eps
  # apart in its variables' units (thousands of eps apart relative to the
  # pair itself). At 50 the graded route reads the upper triangle, at 300
  # the Schur route reads both.
  sd <- 10^-seq(0, 8, length.out = 16)
  s <- outer(sd, sd) * 0.5^abs(outer(1:16, 1:16, "-"))
  for (apart in c(50, 300)) {
    x <- s
    x[12, 7] <- s[7, 12] + apart * eps * sd[7] * sd[12]
    y <- sqrtMatrix(x)
    label <- sprintf("%d eps apart in units", apart)
    expect_identical(identical(y, sqrtMatrix(s)), apart < 100, label = label)
    expect_identical(identical(y, t(y)), apart < 100, label = label)
  }
})

test_that("exponent limits: clamped equilibration, the raised exponent, the closed forms", {
  # A 100 x 100 matrix symmetric at its own scale only, with a block
  # [[2^-1000, 2^30], [2^30, 2^-1000]]: equilibrated unclamped, 2^30 would
  # become 2^1030; its inverse there is 2^-30 off the diagonal, exactly to
  # rounding.
  x <- diag(100)
  x[1:2, 1:2] <- rbind(c(2^-1000, 2^30), c(2^30, 2^-1000))
  x[1, 3] <- 2^-520 # passes the symmetry test at the matrix's scale, fails it in row 1's
  inverse <- inverseMatrix(x)
  expect_equal(inverse[1, 2], 2^-30, tolerance = 1e-14)
  expect_equal(inverse[2, 1], 2^-30, tolerance = 1e-14)
  expect_identical(inverse[4:100, 4:100], diag(97))
  # A similarity over 400 decades: brought to its own scale, its smallest
  # element would fall below the subnormal range; raised, it keeps its
  # digits, and the root is D sqrt(B) D^-1.
  b <- rbind(c(4, 1), c(0.5, 9))
  e <- eigen(b)
  root <- Re(e$vectors %*% diag(sqrt(e$values)) %*% solve(e$vectors))
  d <- c(1, 1e-200)
  y <- sqrtMatrix(d * b %*% diag(1 / d))
  expect_lte(max(abs(Re((y / d) %*% diag(d)) - root)) / max(root), 1e-13)
  # Variances down to 1e-320 beside 1, correlated 0.999: raised with the
  # smallest element, so that the Cholesky factor stays normal.
  for (small in c(1e-300, 1e-310, 1e-320)) {
    s <- outer(sqrt(c(1, small)), sqrt(c(1, small))) * rbind(c(1, 0.999), c(0.999, 1))
    expect_lte(in_units(sqrtMatrix(s), s), 10 * 2 * eps, label = paste("variance", small))
  }
  # A 3 x 3 closed form that overflows for a finite argument: the routes
  # after it invert it.
  expect_equal(inverseMatrix(rbind(c(1e155, 0, 0), c(0, 0, 1e-70), c(0, -1e-70, 1e155)))[2, 2], 1e295)
})

test_that("the zero-eigenvalue rule on each side of n eps, and zeros moved together", {
  # Rank one, exactly: its computed zero eigenvalues lie within rounding of
  # zero, and the root is x x' / |x|; an exactly stored eigenvalue 2^-46 of
  # the largest stays (its root 2^-23 of the largest root's); the matrix of
  # ones beside an identity block, whose Schur form has its zeros apart,
  # gets the principal root, the blocks' roots.
  distance <- function(y, x) max(Mod(y - x)) / max(Mod(x))
  for (x in list(c(3, 2, -3), c(1, 2, 3, 4), c(5, -1, 2, 2, 1))) {
    a <- tcrossprod(x)
    expect_lte(distance(sqrtMatrix(a), a / sqrt(sum(x^2))), 10 * max(length(x), 4) * eps, label = paste(x, collapse = " "))
  }
  # Not symmetric, u v' with v'u > 0: the root is u v' / sqrt(v'u), and
  # zgees puts the one non-zero eigenvalue among the zeros, which the
  # rule needs moved together first.
  rank_one <- list(list(c(2, -1, 3), c(1, -2, 0)), list(c(1, 3, -2, 2), c(-1, -1, -1, 3)),
                   list(c(1, -2, 2, 3, 0, -3, 1), c(-2, -1, 3, 0, 3, -2, 3)))
  for (uv in rank_one) {
    a <- tcrossprod(uv[[1]], uv[[2]])
    root <- a / sqrt(sum(uv[[1]] * uv[[2]]))
    expect_lte(distance(sqrtMatrix(a), root), 10 * max(nrow(a), 4) * eps, label = paste(uv[[1]], collapse = " "))
  }
  h <- kronecker(matrix(c(1, 1, 1, -1), 2), matrix(c(1, 1, 1, -1), 2))
  a <- h %*% (c(4, 1, 4, 2^-46) * t(h)) / 4
  kept <- sum(h[, 4] * (sqrtMatrix(a) %*% h[, 4])) / 4
  expect_equal(Re(kept), 2^-23, tolerance = 0.1)
  mixed <- matrix(0, 5, 5)
  mixed[c(1, 3, 5), c(1, 3, 5)] <- 1
  mixed[c(2, 4), c(2, 4)] <- diag(2)
  root <- mixed
  root[c(1, 3, 5), c(1, 3, 5)] <- 1 / sqrt(3)
  expect_lte(distance(sqrtMatrix(mixed), root), 10 * 5 * eps)
})

test_that("the graded route's block steps at their edges: exact roots on each side", {
  # The sweeps' first pass over the triangle's quarters from order 65; the
  # factorisations' panels of 32 before their last 128 columns from order
  # 129; tiles of 8 columns. Y = D M D, D powers of two over 4 binades and
  # M = 2 n I plus a symmetric matrix of -2 to 2 (diagonally dominant, so Y
  # is positive definite), has S = Y Y exact in binary, its variances over
  # 5 decades: Y is S's root, to within 20 eps in units here, where the
  # eigen() root is 1e4 eps or more away.
  for (n in c(64, 65, 128, 129, 160, 161)) {
    y0 <- exact_graded_root(n)
    y <- sqrtMatrix(y0 %*% y0)
    label <- paste("order", n)
    expect_true(identical(y, t(y)) && all(Im(y) == 0), label = label)
    expect_lte(max(abs(Re(y) - y0) / sqrt(outer(diag(y0), diag(y0)))), 10 * n * eps, label = label)
  }
})
