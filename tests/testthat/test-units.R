# Every variable in its own units. A covariance of variables in different
# units is graded: its diagonal spans many orders of magnitude, and its root
# is judged in each variable's units, residual_in_units(). A matrix whose
# rows and columns are in different units, d X d for a power-of-two
# diagonal d, has the inverse d^-1 X^-1 d^-1, judged as X is.

test_that("the root of a covariance is accurate in each variable's own units", {
  # From order 2 a graded covariance is rooted by Cholesky and one-sided
  # Jacobi: backward stable in each variable's units, within 10 n eps
  # there, and exactly real.
  eps <- .Machine$double.eps
  cells <- expand.grid(seed = 1:4, decades = c(0, 4, 8, 12), n = c(2:6, 10, 25, 26, 40, 60))
  cells$residual <- NA_real_
  cells$real <- NA
  for (k in seq_len(nrow(cells))) {
    s <- graded_covariance(cells$n[k], cells$decades[k], cells$seed[k])
    y <- sqrtMatrix(s)
    cells$residual[k] <- residual_in_units(y, s)
    cells$real[k] <- all(Im(y) == 0)
  }
  worse <- cells[cells$residual > 10 * cells$n * eps, ]
  expect_identical(nrow(worse), 0L, label = paste(capture.output(print(worse)), collapse = "\n"))
  expect_true(all(cells$real))
})

test_that("the root of a covariance as R code builds it is accurate in each variable's units", {
  # diag(sd) %*% R %*% diag(sd) and solve() of a covariance are symmetric
  # only to rounding; from order 4 the root of one symmetric to rounding is
  # exactly real. The inverse of the same matrices is as accurate in units
  # as solve()'s: |D Y S D^-1 - I|, D the standard deviations.
  cells <- expand.grid(seed = 1:2, decades = c(4, 8, 12), n = c(2:5, 10, 25, 26, 60, 100),
                       kind = c("correlations", "precision"), stringsAsFactors = FALSE)
  cells$residual <- NA_real_
  cells$real <- NA
  cells$symmetric <- NA
  cells$inverse <- NA_real_
  cells$solve <- NA_real_
  for (k in seq_len(nrow(cells))) {
    s <- users_covariance(cells$kind[k], cells$n[k], cells$decades[k], cells$seed[k])
    y <- sqrtMatrix(s)
    cells$residual[k] <- residual_in_units(y, s)
    cells$real[k] <- all(Im(y) == 0)
    cells$symmetric[k] <- symmetric_to_rounding(s)
    d <- sqrt(diag(s))
    in_units <- function(y) max(abs((y %*% s) * outer(d, 1 / d) - diag(nrow(s))))
    cells$inverse[k] <- in_units(inverseMatrix(s))
    cells$solve[k] <- in_units(solve(s, tol = 0))
  }
  # The graded route's 10 n eps; a precision matrix from solve() can be
  # further from symmetric than the symmetric routes allow, and then takes
  # the Schur route, within the route table's 1e-10 for it.
  stopifnot(all(cells$symmetric[cells$kind == "correlations"]))
  bound <- with(cells, ifelse(kind == "precision", 1e-10, 10 * n * .Machine$double.eps))
  worse <- cells[cells$residual > bound, ]
  expect_identical(nrow(worse), 0L, label = paste(capture.output(print(worse)), collapse = "\n"))
  unreal <- cells[cells$symmetric & !cells$real, ]
  expect_identical(nrow(unreal), 0L, label = paste(capture.output(print(unreal)), collapse = "\n"))
  worse <- cells[cells$inverse > pmax(100 * cells$solve, 1e-12), ]
  expect_identical(nrow(worse), 0L, label = paste(capture.output(print(worse)), collapse = "\n"))
})

test_that("the root of R's data sets' covariances is accurate in their units", {
  # The covariance, the same from standard deviations and correlations,
  # and the precision matrix (the whitening transform is its root). iris's
  # variances span a factor of 16.4 and trees' 27.4, just past the graded
  # route's least span of 16: there, as for the wider ones, the
  # covariance's root is exactly symmetric.
  sets <- list(state.x77 = state.x77, LifeCycleSavings = LifeCycleSavings, quakes = quakes, mtcars = mtcars,
               iris = iris[1:4], trees = trees)
  for (name in names(sets)) {
    s <- cov(sets[[name]])
    sd <- sqrt(diag(s))
    matrices <- list(cov = s, from_correlations = diag(sd) %*% cor(sets[[name]]) %*% diag(sd), precision = solve(s))
    for (kind in names(matrices)) {
      x <- matrices[[kind]]
      y <- sqrtMatrix(x)
      label <- paste(name, kind)
      expect_lt(residual_in_units(y, x), 10 * nrow(x) * .Machine$double.eps, label = label)
      expect_true(all(Im(y) == 0), label = label)
      if (kind == "cov") expect_identical(y, t(y), label = label)
    }
  }
})

test_that("the root of a structured covariance is backward stable in each variable's units", {
  # Strong, structured correlations with standard deviations in random
  # order: the residual in units is within 10 n eps whatever the spread of
  # the units, and the root is exactly real and exactly symmetric.
  eps <- .Machine$double.eps
  cells <- expand.grid(kind = correlation_families, decades = c(4, 8, 12), n = c(4, 6, 12, 30, 100),
                       build = c("outer", "diag"), stringsAsFactors = FALSE)
  cells <- rbind(cells, expand.grid(kind = "ar_0.9", decades = c(16, 30, 60, 100), n = c(4, 10, 30, 60),
                                    build = "outer", stringsAsFactors = FALSE))
  cells$residual <- NA_real_
  cells$exact <- NA
  for (k in seq_len(nrow(cells))) {
    s <- with(cells[k, ], structured_covariance(kind, n, decades, seed = k, build = build))
    y <- sqrtMatrix(s)
    cells$residual[k] <- residual_in_units(y, s)
    cells$exact[k] <- all(Im(y) == 0) && identical(y, t(y))
  }
  worse <- cells[cells$residual > 10 * cells$n * eps | !cells$exact, ]
  expect_identical(nrow(worse), 0L, label = paste(capture.output(print(worse)), collapse = "\n"))
})

test_that("the root of a graded symmetric matrix is as accurate as its data allows", {
  # Against roots computed to 100 digits (tools/root-references.py): the
  # forward error in each variable's units is within 10 max(n, kappa) eps,
  # kappa the root's condition in those units (how far it moves, in eps,
  # when each element moves by one rounding in its own units).
  # A matrix that is not positive definite has a complex principal root;
  # where an eigenvalue is negative, its root is +i or -i times sqrt(|mu|)
  # as the sign of a zero that LAPACK computes falls ("What the routes do
  # not promise"), so the nearer of the reference and its conjugate counts.
  references <- utils::read.csv(test_path("fixtures", "root-references.csv"), stringsAsFactors = FALSE)
  for (case in unique(references$case)) {
    ref <- references[references$case == case, ]
    n <- ref$n[1]
    x <- matrix(complex(real = ref$root, imaginary = ref$root_im), n)
    y <- sqrtMatrix(matrix(ref$a, n))
    units <- sqrt(Mod(outer(diag(x), diag(x))))
    error <- min(max(Mod(y - x) / units), max(Mod(y - Conj(x)) / units))
    expect_lte(error, 10 * max(n, ref$kappa[1]) * .Machine$double.eps, label = case)
  }
})

test_that("a graded covariance that is not positive definite gets the root of the matrix as stored", {
  # Fewer observations than variables: the stored covariance has
  # eigenvalues at or just below zero, and its principal root is complex
  # where they are negative; normwise it squares back to the covariance.
  # The matrix as stored is its upper triangle: a rounding more in each
  # element below the diagonal changes no bit of the root.
  for (n in c(4, 10, 30)) {
    set.seed(n)
    x <- matrix(rnorm(n * (n %/% 2)), n %/% 2) %*% diag(10^runif(n, 0, 8))
    s <- stats::cov(x)
    y <- sqrtMatrix(s)
    expect_true(all(is.finite(y)), label = paste("finite, n =", n))
    expect_lt(max(Mod(y %*% y - s)) / max(abs(s)), 1e-12, label = paste("residual, n =", n))
    lower <- s
    lower[lower.tri(s)] <- s[lower.tri(s)] * (1 + 2 * .Machine$double.eps)
    expect_identical(sqrtMatrix(lower), y, label = paste("upper triangle, n =", n))
  }
})

test_that("a graded matrix that is not positive definite gets its root in its units, complex where it must be", {
  # Indefinite D H D, covariances of fewer observations than variables and
  # pairwise-complete covariances (not_positive_definite()), orders 2 to 30
  # over 4 to 16 decades of standard deviations in random order: the
  # residual in units within 1e-10, and the root complex exactly where H
  # has a negative eigenvalue (D H D has H's inertia), real where H is
  # positive definite.
  cells <- expand.grid(seed = 1:4, decades = c(4, 8, 12, 16), n = c(2, 3, 4, 5, 8, 12, 20, 30),
                       kind = c("indefinite", "few", "pairwise"), stringsAsFactors = FALSE)
  cells <- cells[cells$kind == "indefinite" | cells$n >= 4, ]
  cells$residual <- NA_real_
  cells$negative <- NA
  cells$complex <- NA
  for (k in seq_len(nrow(cells))) {
    x <- with(cells[k, ], not_positive_definite(kind, n, decades, seed))
    y <- sqrtMatrix(x)
    cells$residual[k] <- residual_in_units(y, x)
    cells$complex[k] <- any(Im(y) != 0)
    if (cells$kind[k] == "indefinite") {
      cells$negative[k] <- any(eigen(stats::cov2cor(x), symmetric = TRUE, only.values = TRUE)$values < 0)
    }
  }
  # Both sides of the inertia are in the table.
  expect_setequal(cells$negative[!is.na(cells$negative)], c(TRUE, FALSE))
  worse <- cells[!(cells$residual <= 1e-10) | (!is.na(cells$negative) & cells$negative != cells$complex), ]
  expect_identical(nrow(worse), 0L, label = paste(capture.output(print(worse)), collapse = "\n"))
  # The graded symmetric matrices of the report: an indefinite D H D over
  # 12 decades and 3 observations of 5 variables over 12 decades.
  h <- matrix(c(1, .5, -.9, -.5, .5, 1, .5, -.9, -.9, .5, 1, -.9, -.5, -.9, -.9, 1), 4)
  d <- 10^-(0:3 * 4)
  x <- d * h %*% diag(d)
  expect_lte(residual_in_units(sqrtMatrix(x), x), 10 * 4 * .Machine$double.eps)
  expect_true(any(Im(sqrtMatrix(x)) != 0))
  set.seed(11)
  x <- stats::cov(matrix(rnorm(15), 3) %*% diag(10^-(0:4 * 3)))
  expect_lte(residual_in_units(sqrtMatrix(x), x), 10 * 5 * .Machine$double.eps)
})

test_that("a graded non-symmetric matrix with zeros on its diagonal is ordered by its scales", {
  # D B D and D B D^-1, B with zeros on its diagonal, in both orders of the
  # variables: max |(Y Y - A) / w| / max |B| within the 1e-10 of the graded
  # promise, w the scaling pattern.
  b <- rbind(c(4, 0, 2, 1), c(2, 0, -2, -2), c(2, 2, 6, 1), c(0, 3, 1, 4))
  set.seed(63)
  bs <- list(report = b)
  for (n in c(5, 10, 20)) {
    r <- matrix(rnorm(n * n), n) + n * diag(n)
    diag(r)[sample(n, n %/% 3)] <- 0
    bs[[sprintf("random_%d", n)]] <- r
  }
  for (name in names(bs)) {
    b <- bs[[name]]
    n <- nrow(b)
    for (decades in c(4, 8, 12)) {
      d <- 2^round(-seq(0, decades * log2(10), length.out = n))
      for (reversed in c(FALSE, TRUE)) {
        p <- if (reversed) rev(seq_len(n)) else seq_len(n)
        for (kind in c("D B D", "D B D^-1")) {
          w <- if (kind == "D B D") outer(d, d) else outer(d, 1 / d)
          a <- (b * w)[p, p]
          y <- sqrtMatrix(a)
          label <- sprintf("%s, %s over %d decades%s", name, kind, decades, if (reversed) ", reversed" else "")
          expect_lte(max(Mod((y %*% y - a) / w[p, p])) / max(abs(b)), 1e-10, label = label)
        }
      }
    }
  }
})

test_that("a small block symmetric only at the matrix's own scale takes the Schur route", {
  # The block's root is as accurate in its own scale as the Schur route
  # makes it, and agrees with the root of the block alone, which no test
  # takes for symmetric.
  cells <- expand.grid(k = c(40, 50, 60), m = c(10, 60), kind = c("asymmetric", "general"),
                       stringsAsFactors = FALSE)
  for (i in seq_len(nrow(cells))) {
    block <- with(cells[i, ], small_block(kind, m, k, seed = m))
    y <- sqrtMatrix(block$x)
    yb <- y[-1, -1] * 2^(cells$k[i] / 2)
    label <- with(cells[i, ], sprintf("%s block of order %d at 2^-%d", kind, m, k))
    expect_lt(max(Mod(yb %*% yb - block$b)) / max(abs(block$b)), 1e-13, label = label)
    expect_lt(max(Mod(yb - sqrtMatrix(block$b))) / max(Mod(yb)), 1e-12, label = label)
  }
})

test_that("a graded symmetric matrix without a positive root takes the Schur route", {
  # d C d with C = 1 on the diagonal and -0.6 elsewhere (an eigenvalue below
  # zero), d over 6 decades in random order: it passes the positive
  # definite guess, so the ordered matrix goes to the symmetric route,
  # which drops it, and the Schur route roots it.
  for (n in c(3, 10, 30)) {
    set.seed(n)
    d <- sample(10^seq(0, 6, length.out = n))
    s <- outer(d, d) * (1.6 * diag(n) - 0.6)
    y <- sqrtMatrix(s)
    # The Schur route on the ordered matrix: backward stable in units up to
    # the condition of the correlations H, 10 n eps kappa(H).
    h <- 1.6 * diag(n) - 0.6
    expect_lt(residual_in_units(y, s), 10 * n * .Machine$double.eps * kappa(h, exact = TRUE),
              label = paste("residual in units, n =", n))
    expect_true(any(Im(y) != 0), label = paste("a complex root, n =", n))
  }
})

test_that("the root of a non-symmetric matrix in mixed units is accurate in its units", {
  # max |(Y Y - A) / w| / max |B|, with A = B * w: D B D, whose diagonal is
  # graded, and the similarity D B D^-1, whose diagonal is not.
  cells <- expand.grid(seed = 1:3, decades = c(4, 8, 12), n = c(4, 10, 30, 60),
                       kind = c("graded", "similar"), stringsAsFactors = FALSE)
  cells$residual <- NA_real_
  for (k in seq_len(nrow(cells))) {
    x <- graded_nonsymmetric(cells$kind[k], cells$n[k], cells$decades[k], cells$seed[k])
    y <- sqrtMatrix(x$a)
    cells$residual[k] <- max(Mod((y %*% y - x$a) / x$w)) / max(abs(x$b))
  }
  # The bound that ?Veltrisan's limits promise for these matrices, 1e-10:
  # balancing and ordering bring them to B's scale, but the Schur route's
  # error in B's units is bounded by no simple multiple of n eps (141 n eps
  # at n = 4 over 12 decades with BLIS).
  worse <- cells[cells$residual > 1e-10, ]
  expect_identical(nrow(worse), 0L, label = paste(capture.output(print(worse)), collapse = "\n"))
})

test_that("a similarity of a positive definite matrix is balanced back to it: an exactly real root", {
  # D S D^-1 over 8 decades: balancing by powers of two undoes D, and the
  # symmetric route answers.
  s <- seeded_positive_definite(30, seed = 3)
  set.seed(3)
  d <- 2^round(log2(10^runif(30, 0, 8)))
  a <- s * outer(d, 1 / d)
  y <- sqrtMatrix(a)
  expect_true(all(Im(y) == 0))
  expect_lt(max(Mod((y %*% y - a) / outer(d, 1 / d))) / max(abs(s)), 1e-13)
})

test_that("under power-of-two congruences the inverse is as accurate as solve()", {
  # |d Y d X - I| for Y the inverse of d X d, within a factor of 100 of
  # solve()'s or 1e-10 (Bunch-Kaufman on a graded indefinite matrix loses
  # about a digit against LU, more with some BLAS). Symmetric matrices keep
  # the symmetric route, whose results are exactly symmetric; the rest take
  # LU. Under random scales up to 2^30, which no step changes the route of,
  # an explicit LU inverse is held instead to its own componentwise bound,
  # |Y A - I| <= n eps |Y| |L| |U| (dgetri, Higham 2002, section 14.3),
  # taken into X's units: d (Y A - I) d^-1. ATLAS's own dgetri misses that
  # bound on the upper-heavy matrix by a factor of 7e3 (its residual is
  # 1e-5, solve()'s 1e-11): there alone the factor is 1e4.
  for (n in c(100, 120)) {
    families <- inverse_unit_families(n, seed = n)
    scalings <- unit_scalings(n, seed = n)
    for (family in names(families)) {
      x <- families[[family]]
      for (scaling in names(scalings)) {
        d <- scalings[[scaling]]
        a <- x * outer(d, d)
        error <- function(y) max(abs((y * outer(d, d)) %*% x - diag(n)))
        y <- inverseMatrix(a)
        label <- sprintf("%s, %s, n = %d", family, scaling, n)
        if (scaling == "random") {
          bound <- n * .Machine$double.eps * (abs(y) %*% lu_magnitudes(a)) * outer(d, 1 / d)
          factor <- if (family == "upper_heavy" && atlas_lapack()) 1e4 else 1
          residual <- abs((y * outer(d, d)) %*% x - diag(n))
          expect_lte(max(residual / bound), factor, label = label)
        } else {
          expect_lte(error(y), max(100 * error(solve(a, tol = 0)), 1e-10), label = label)
        }
        if (family %in% c("positive_definite", "indefinite")) {
          expect_identical(y, t(y), label = paste("exactly symmetric,", label))
        }
      }
    }
  }
})

test_that("precision matrices: chol2inv() within 10 n eps in units, solve() within 1e-10", {
  # chol2inv(chol(S)) is exactly symmetric and takes the graded route;
  # solve(S) is symmetric only to LU's rounding, often beyond the symmetry
  # test in its units, and takes the Schur route, balanced and ordered: the
  # bound stated for it in the route table.
  eps <- .Machine$double.eps
  cells <- expand.grid(n = c(2, 3, 4, 10, 25, 50, 100), decades = c(0, 4, 8, 12), seed = 1:3,
                       how = c("chol2inv", "solve"), stringsAsFactors = FALSE)
  cells$residual <- NA_real_
  cells$bound <- ifelse(cells$how == "chol2inv", 10 * cells$n * eps, 1e-10)
  for (k in seq_len(nrow(cells))) {
    s <- graded_covariance(cells$n[k], cells$decades[k], seed = cells$seed[k])
    p <- if (cells$how[k] == "chol2inv") chol2inv(chol(s)) else solve(s, tol = 0)
    cells$residual[k] <- residual_in_units(sqrtMatrix(p), p)
  }
  worse <- cells[cells$residual > cells$bound, ]
  expect_identical(nrow(worse), 0L, label = paste(capture.output(print(worse)), collapse = "\n"))
})
