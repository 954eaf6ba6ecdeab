# Square root: the route cases, the one console warning, and the failure of
# the Schur decomposition, which is raised instead of returning 0 x 0.

symmetry_warning <- "\nwarning: sqrtmat(): given matrix is not symmetric"

# Everything sqrtMatrix(x) writes to R's output and error consoles.
console_of <- function(x) {
  out <- NULL
  err <- capture_stderr(
    out <- utils::capture.output(r <- try(sqrtMatrix(x), silent = TRUE))
  )
  paste0(paste(out, collapse = "\n"), err)
}

rel_residual <- function(x, a) max(Mod(x %*% x - a)) / max(abs(a))

expect_schur_failure <- function(x, label = NULL) {
  expect_error(
    sqrtMatrix(x), "sqrtmat(): schur decomposition failed",
    fixed = TRUE, class = "std::runtime_error", label = label
  )
}

test_that("a non-square argument is refused before anything is computed", {
  # Tall ones too, whose rows alone would pass for an order the steps before
  # sqrtmat() act on.
  for (dims in list(c(2, 3), c(5, 3), c(3, 5), c(101, 100))) {
    x <- matrix(seq_len(prod(dims)), dims[1])
    expect_error(
      sqrtMatrix(x), "sqrtmat(): given matrix must be square sized",
      fixed = TRUE, class = "std::logic_error", label = paste(dims, collapse = " x ")
    )
    expect_identical(console_of(x), "")
  }
})

# The C library's csqrt() of a real d + 0i, bit for bit on every C++ library
# (libc++'s std::sqrt leaves about 6e-17 times the root in the real part of a
# negative d).
test_that("0 x 0 gives 0 x 0; order 1 follows the C library's csqrt", {
  expect_identical(sqrtMatrix(matrix(0, 0, 0)), matrix(complex(), 0, 0))
  cases <- list(
    list(a = 4, root = complex(real = 2, imaginary = 0)),
    list(a = -4, root = complex(real = 0, imaginary = 2)),
    list(a = 0, root = complex(real = 0, imaginary = 0)),
    list(a = NaN, root = complex(real = NaN, imaginary = NaN)),
    list(a = Inf, root = complex(real = Inf, imaginary = 0)),
    list(a = -Inf, root = complex(real = 0, imaginary = Inf))
  )
  for (case in cases) {
    expect_identical(sqrtMatrix(matrix(case$a)), matrix(case$root), label = case$a)
  }
})

test_that("diagonal matrices are rooted element by element, exactly", {
  expect_identical(
    sqrtMatrix(diag(c(4, -9, 0))),
    diag(c(2 + 0i, 0 + 3i, 0 + 0i))
  )
  d <- diag(c(16, NaN, 0.25, -1, Inf, -Inf, -2))
  d[1, 2] <- -0 # -0 is zero: still diagonal
  r <- sqrtMatrix(d)
  expect_identical(diag(r), c(
    4 + 0i, complex(real = NaN, imaginary = NaN), 0.5 + 0i, 1i,
    complex(real = Inf, imaginary = 0), complex(real = 0, imaginary = Inf),
    complex(real = 0, imaginary = sqrt(2))
  ))
  expect_true(all(r[row(r) != col(r)] == 0))
  expect_identical(console_of(d), "")
})

test_that("a diagonal over the whole exponent range is rooted as given, bit for bit", {
  # No scaling step runs first: none can flush its small elements to zero.
  diagonals <- list(
    c(1e300, 1e-300), c(1e300, 1e-300, 5e-324), c(2^1000, 2^-600), c(1e308, 1e-160),
    c(-1e300, 1e-300, -5e-324, 2^-1074, .Machine$double.xmax), c(4^-537, 3, -2^1023)
  )
  for (d in diagonals) {
    expect_identical(sqrtMatrix(diag(d)), diag(sqrt(as.complex(d))), label = paste(format(d), collapse = " "))
  }
})

test_that("a covariance whose variances span more than the range keeps its small ones", {
  # D C D with correlation 0.5 and variances 2^hi and 2^lo: its root is
  # (A + s I) / t, s = sqrt(det A), t = sqrt(tr A + 2 s), each element to
  # rounding. Brought to its own scale, the variance 2^lo would be flushed
  # below the subnormal range; the step goes only as far as keeps it
  # normal. A span that fits is scaled to its own scale as ever (4^k A, k
  # for k).
  covariance <- function(hi, lo) {
    d <- 2^(c(hi, lo) / 2)
    d * matrix(c(1, 0.5, 0.5, 1), 2) %*% diag(d)
  }
  for (exponents in list(c(1000, -600), c(1020, -1000), c(800, -800), c(600, -400))) {
    a <- covariance(exponents[1], exponents[2])
    s <- sqrt(a[1, 1]) * sqrt(a[2, 2]) * sqrt(0.75)
    root <- (a + s * diag(2)) / sqrt(a[1, 1] + a[2, 2] + 2 * s)
    y <- sqrtMatrix(a)
    label <- paste(exponents, collapse = " ")
    expect_lte(max(abs(Re(y) - root) / root), 4 * .Machine$double.eps, label = label)
    expect_identical(Im(y), matrix(0, 2, 2), label = label)
  }
  fits <- covariance(600, -400)
  expect_identical(sqrtMatrix(fits * 4^-100), sqrtMatrix(fits) * 2^-100)
})

test_that("from order 4 a symmetric positive definite matrix has a real root", {
  a <- four_ones()
  r <- sqrtMatrix(a)
  expect_true(all(Im(r) == 0))
  expect_lt(rel_residual(Re(r), a), 1e-14)
  expect_identical(console_of(a), "")
  # The lower triangle is not read.
  b <- a
  b[lower.tri(b)] <- b[lower.tri(b)] * (1 + 1e-15)
  expect_identical(sqrtMatrix(b), r)
})

test_that("a NaN below the diagonal keeps the symmetric result", {
  a <- four_ones()
  r <- sqrtMatrix(a)
  cases <- list(
    # (4, 1) is compared by the corner symmetry check: one warning.
    corner = list(pos = c(4, 1), console = symmetry_warning),
    # (2, 1) is not compared: silent.
    inner = list(pos = c(2, 1), console = "")
  )
  for (name in names(cases)) {
    x <- a
    x[cases[[name]]$pos[1], cases[[name]]$pos[2]] <- NaN
    expect_identical(console_of(x), cases[[name]]$console, label = name)
    expect_silent(capture_stderr(rx <- sqrtMatrix(x)))
    expect_identical(rx, r, label = name)
  }
})

test_that("the warning goes to the error console once and is no R warning", {
  x <- four_ones()
  x[3, 1] <- NaN # (n - 1, 1)
  x[4, 1] <- NaN # (n, 1): a second failing pair, still one warning
  expect_identical(console_of(x), symmetry_warning)
  expect_no_warning(capture_stderr(sqrtMatrix(x)))
})

test_that("every other matrix takes the Schur route", {
  # Symmetric positive definite, but below order 4.
  a <- rbind(c(2, 1), c(1, 2))
  r <- sqrtMatrix(a)
  expect_lt(rel_residual(r, a), 1e-14)
  expect_lt(max(abs(Im(r))), 1e-15)
  # Passes the guess, but has the eigenvalue -1.7: silent fall-back.
  b <- matrix(-0.9, 4, 4)
  diag(b) <- 1
  expect_identical(console_of(b), "")
  rb <- sqrtMatrix(b)
  expect_gt(max(abs(Im(rb))), 0.1)
  expect_lt(rel_residual(rb, b), 1e-14)
  # Nilpotent: no root, no message, non-finite elements; at order 4 too,
  # where the Schur route is taken without sqrtmat()'s positive definite
  # guess.
  for (order in c(2, 4)) {
    n <- matrix(0, order, order)
    n[cbind(seq_len(order - 1), seq_len(order)[-1])] <- 1
    expect_identical(console_of(n), "", label = paste("order", order))
    expect_false(all(is.finite(sqrtMatrix(n))), label = paste("order", order))
  }
})

test_that("the root is principal: eigenvalues in the right half-plane", {
  set.seed(20)
  for (n in c(3, 8, 30, 80)) {
    # Complex eigenvalues, none on the closed negative real axis.
    a <- matrix(rnorm(n * n), n) + diag(1.5 * sqrt(n), n)
    stopifnot(!any(abs(Im(eigen(a)$values)) < 1e-12 & Re(eigen(a)$values) <= 0))
    r <- sqrtMatrix(a)
    # The Schur method's backward error, c n eps |Y|^2 (Higham 2008, 6.2),
    # c = 10, relative to |A|.
    expect_lt(rel_residual(r, a), 10 * n * .Machine$double.eps * max(Mod(r))^2 / max(abs(a)))
    expect_true(all(Re(eigen(r, only.values = TRUE)$values) > 0), label = n)
  }
})

test_that("published matrices have their known principal roots", {
  s <- rbind(c(2, 1, 0, 0), c(1, 3, 1, 0), c(0, 1, 4, 1), c(0, 0, 1, 5))
  c45 <- sqrt(0.5)
  cases <- list(
    # The principal one of the four roots of this classic example.
    classic = list(a = rbind(c(33, 24), c(48, 57)), root = rbind(c(5, 2), c(4, 7))),
    # A Jordan block: sqrt(lambda) on the diagonal, 1 / (2 sqrt(lambda)) above.
    jordan = list(a = rbind(c(4, 1), c(0, 4)), root = rbind(c(2, 0.25), c(0, 2))),
    # The rotation by 90 degrees has the rotation by 45 degrees as its root.
    rotation = list(a = rbind(c(0, -1), c(1, 0)), root = rbind(c(c45, -c45), c(c45, c45))),
    # A square of a known symmetric positive definite matrix (symmetric route).
    spd_square = list(a = s %*% s, root = s)
  )
  for (name in names(cases)) {
    r <- sqrtMatrix(cases[[name]]$a)
    expect_equal(Re(r), cases[[name]]$root, tolerance = 1e-13, label = name)
    expect_lt(max(abs(Im(r))), 1e-13)
  }
  expect_true(all(Im(sqrtMatrix(s %*% s)) == 0))
})

test_that("a failed Schur decomposition is an error, never an empty result", {
  set.seed(5)
  general <- matrix(rnorm(36), 6)
  cases <- list(
    small = matrix(c(1, NaN, 2, 3), 2),
    na = matrix(c(1, NA, 2, 3), 2),
    upper = replace(general, cbind(2, 5), NaN),
    diagonal = replace(general, cbind(3, 3), NaN),
    lower = replace(general, cbind(6, 1), NaN),
    # Passes the symmetric guess with a NaN that only the solver would see.
    symmetric_upper = replace(four_ones(), cbind(1, 3), NaN),
    # Symmetric route dropped (eigenvalue -1.7), then Schur meets the NaN.
    indefinite_lower = local({
      b <- matrix(-0.9, 4, 4)
      diag(b) <- 1
      b[3, 2] <- NaN
      b
    }),
    large = replace(matrix(rnorm(150^2), 150), cbind(70, 20), NaN),
    # Two infinities coupling rows 1 and 2: zgees's scaling makes them NaNs.
    infinities = replace(general, cbind(c(1, 2), c(2, 1)), c(Inf, -Inf))
  )
  for (name in names(cases)) {
    expect_schur_failure(cases[[name]], label = name)
  }
  expect_identical(console_of(cases$small), "")
})

test_that("NaNs that the Schur decomposition survives still give a result", {
  set.seed(8)
  upper <- matrix(rnorm(25), 5)
  upper[lower.tri(upper)] <- 0
  upper[1, 4] <- NaN
  block <- matrix(rnorm(64), 8)
  block[5:8, 1:4] <- 0
  block[2, 7] <- NaN # in the coupling block only
  for (x in list(upper = upper, block = block)) {
    r <- sqrtMatrix(x)
    expect_identical(dim(r), dim(x))
    expect_true(anyNA(r))
  }
  # A single infinity: LAPACK answers at once, with non-finite elements.
  inf <- replace(matrix(rnorm(16), 4), cbind(2, 3), Inf)
  r <- sqrtMatrix(inf)
  expect_identical(dim(r), c(4L, 4L))
  expect_false(all(is.finite(r)))
})

test_that("coerced arguments and results keep the frame's guarantees", {
  x <- structure(diag(c(4L, 9L)), dimnames = list(c("a", "b"), NULL))
  r <- sqrtMatrix(x)
  expect_identical(r, diag(c(2 + 0i, 3 + 0i)))
  expect_identical(attributes(r), list(dim = c(2L, 2L)))
  expect_error(sqrtMatrix(1:4), "Not a matrix.", fixed = TRUE, class = "Rcpp::not_a_matrix")
})

test_that("either side of each test of the symmetric guess the root is accurate", {
  eps <- .Machine$double.eps
  spd <- seeded_positive_definite
  # Pairs near the largest magnitude, which the absolute half of the test
  # (100 eps at the matrix's own scale) does not pass at 110 eps.
  asymmetric <- function(by) {
    a <- matrix(1.9, 6, 6) + diag(1.1, 6)
    a[upper.tri(a)] <- a[upper.tri(a)] * (1 + by * eps)
    a
  }
  coupled <- function(x) replace(diag(c(1, 3, 3, 3)), cbind(c(1, 2), c(2, 1)), x)
  cases <- list(
    order_3_4 = list(spd(3, 2), spd(4, 2)),
    # The whole diagonal below 100 eps, and just above it.
    tiny_diagonal = list(four_ones() * 1e-15, four_ones() * 1e-14),
    a_zero_diagonal_element = list(four_ones() * 0.1 + diag(c(1, 1, 1, 0)), four_ones() * 0.1 + diag(c(1, 1, 1, 1e-300))),
    # 2 |a_12| just below and above a_11 + a_22: indefinite either way.
    two_diagonal = list(coupled(2 - 1e-9), coupled(2 + 1e-9)),
    # Symmetric to 90 eps (the guess accepts) and to 110 eps (it does not).
    asymmetry = list(asymmetric(90), asymmetric(110)),
    # Accepted by the guess: indefinite (falls back) and positive definite.
    accepted = list(matrix(-0.9, 4, 4) + diag(1.9, 4), matrix(-0.3, 4, 4) + diag(1.3, 4))
  )
  # The symmetric route roots the matrix that the upper triangle defines.
  upper <- function(a) {
    a[lower.tri(a)] <- t(a)[lower.tri(a)]
    a
  }
  read <- list(asymmetry = list(upper, identity))
  for (name in names(cases)) {
    for (k in seq_along(cases[[name]])) {
      a <- cases[[name]][[k]]
      if (!is.null(read[[name]])) a <- read[[name]][[k]](a)
      y <- sqrtMatrix(cases[[name]][[k]])
      residual <- sqrt(sum(Mod(y %*% y - a)^2)) / sqrt(sum(a^2))
      expect_lte(residual, 32 * eps, label = sprintf("%s, n = %d", name, nrow(a)))
    }
  }
})
