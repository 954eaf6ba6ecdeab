# Singular matrices that have a square root get it: where the Schur
# route's recurrence meets zero over zero the element is zero, and rows and
# columns that are both exactly zero are set aside, the rest rooted alone.

relative_residual <- function(y, a) max(Mod(y %*% y - a)) / max(abs(a))

test_that("singular matrices with a root get a finite one", {
  block <- function(sizes, values) {
    x <- matrix(0, sum(sizes), sum(sizes))
    ends <- cumsum(sizes)
    for (k in seq_along(sizes)) {
      rows <- (ends[k] - sizes[k] + 1):ends[k]
      x[rows, rows] <- values[k]
    }
    x
  }
  cases <- list(
    ones_4 = matrix(1, 4, 4), ones_16 = matrix(1, 16, 16), ones_64 = matrix(1, 64, 64),
    three_ones_10 = 3 * matrix(1, 10, 10),
    blocks_3_3 = block(c(3, 3), c(1, 2)), blocks_4_5_6 = block(c(4, 5, 6), c(1, 3, 0.5)),
    integer_outer = tcrossprod(c(2, -1, 3, 1, 1, 2)),
    zero_rows_inside = rbind(c(1, 0, 0, 1), c(0, 0, 0, 0), c(0, 0, 0, 0), c(1, 0, 0, 1)),
    powers_of_two = outer(2^(0:9), 2^(0:9)), outer_4 = outer(c(1, 2, 4, 8), c(1, 2, 4, 8)),
    outer_digits = outer(c(3, 1, 4, 1, 5, 9, 2, 6), c(3, 1, 4, 1, 5, 9, 2, 6)),
    # A zero row beside a zero column of another index: not set aside.
    row_beside_column = rbind(c(0, 0, 0), c(1, 4, 0), c(0.25, 1, 0))
  )
  for (rank in 1:3) {
    for (seed in 1:12) {
      set.seed(seed)
      x <- matrix(sample(-3:3, 25 * rank, replace = TRUE), 25)
      cases[[sprintf("integer_rank_%d_seed_%d", rank, seed)]] <- tcrossprod(x)
    }
  }
  for (name in names(cases)) {
    a <- cases[[name]]
    y <- sqrtMatrix(a)
    expect_true(all(is.finite(y)), label = name)
    expect_lte(relative_residual(y, a), 10 * nrow(a) * .Machine$double.eps, label = name)
  }
  expect_equal(sqrtMatrix(matrix(1, 4, 4)), matrix(0.5 + 0i, 4, 4), tolerance = 1e-15)
  expect_equal(sqrtMatrix(cases$zero_rows_inside), cases$zero_rows_inside * sqrt(0.5) + 0i, tolerance = 1e-15)
})

test_that("constant variables are set aside: zero rows and columns of the root, the rest in its units", {
  # cov() of data with constant columns, the others' standard deviations
  # over 0 to 12 decades, and an AR(1) covariance with zeroed variables,
  # built exactly symmetric and as diag(sd) %*% H %*% diag(sd).
  eps <- .Machine$double.eps
  cells <- expand.grid(constant = 1:3, decades = c(0, 4, 8, 12), n = c(5, 10, 40), seed = 1:2,
                       kind = c("cov", "outer", "diag"), stringsAsFactors = FALSE)
  cells$residual <- NA_real_
  cells$exact <- NA
  for (k in seq_len(nrow(cells))) {
    n <- cells$n[k]
    set.seed(cells$seed[k])
    zero <- sample(n, cells$constant[k])
    if (cells$kind[k] == "cov") {
      x <- matrix(rnorm(3 * n * n), 3 * n) %*% diag(10^runif(n, 0, cells$decades[k]))
      x[, zero] <- rep(runif(length(zero)), each = nrow(x))
      s <- stats::cov(x)
    } else {
      s <- structured_covariance("ar_0.9", n, cells$decades[k], seed = k, build = cells$kind[k])
      s[zero, ] <- 0
      s[, zero] <- 0
    }
    y <- sqrtMatrix(s)
    rest <- setdiff(seq_len(n), zero)
    cells$residual[k] <- residual_in_units(y[rest, rest], s[rest, rest])
    cells$exact[k] <- all(y[zero, ] == 0) && all(y[, zero] == 0) && all(Im(y) == 0)
  }
  worse <- cells[cells$residual > 10 * cells$n * eps | !cells$exact, ]
  expect_identical(nrow(worse), 0L, label = paste(capture.output(print(worse)), collapse = "\n"))
})

test_that("the rest of a matrix with zero rows and columns is rooted exactly as alone", {
  # Any matrix, symmetric or not: the root is the rest's, bit for bit,
  # with exact zeros around it.
  set.seed(3)
  rests <- list(general = random_general(6, shift = 6), positive_definite = random_positive_definite(6),
                covariance = graded_covariance(6, 8, seed = 3))
  for (name in names(rests)) {
    rest <- rests[[name]]
    a <- matrix(0, 8, 8)
    a[-c(2, 7), -c(2, 7)] <- rest
    expected <- matrix(0i, 8, 8)
    expected[-c(2, 7), -c(2, 7)] <- sqrtMatrix(rest)
    expect_identical(sqrtMatrix(a), expected, label = name)
  }
  # From order 3: one zero row and column beside a graded 2 x 2.
  rest <- graded_covariance(2, 12, seed = 3)
  a <- matrix(0, 3, 3)
  a[-2, -2] <- rest
  expected <- matrix(0i, 3, 3)
  expected[-2, -2] <- sqrtMatrix(rest)
  expect_identical(sqrtMatrix(a), expected)
})

test_that("a matrix without a root keeps its non-finite result", {
  # Nilpotent, and a nilpotent block beside the matrix of ones: a non-zero
  # remainder over a zero divisor.
  shift <- function(n) replace(matrix(0, n, n), cbind(seq_len(n - 1), seq_len(n)[-1]), 1)
  beside_ones <- matrix(0, 6, 6)
  beside_ones[1:3, 1:3] <- 1
  beside_ones[4:6, 4:6] <- shift(3)
  for (a in list(shift(2), shift(4), shift(10), beside_ones)) {
    expect_false(all(is.finite(sqrtMatrix(a))))
  }
})

test_that("a singular matrix with a semisimple zero eigenvalue gets its principal root", {
  # Known principal roots, each distance relative to the root's largest
  # magnitude. Exactly singular arguments (equal rows) are held to 10 n eps,
  # whether zgees finds their zeros exactly or a rounding away, as some BLAS
  # do; a stored form singular only to rounding has a principal
  # root up to about sqrt(eps) from the exact one, and is held to 1e-5, far
  # below the O(1) of another root. A graded similarity D A D^-1 (singular
  # to rounding once scaled) is measured in its pattern's units:
  # D^-1 sqrt(D A D^-1) D against sqrt(A). The commutator Y A - A Y of
  # three products of order n is held to 100 n eps of |Y| |A|.
  distance <- function(y, x) max(Mod(y - x)) / max(Mod(x))
  inverse_root_between <- function(b, c) {
    e <- eigen(c %*% b)
    b %*% Re(e$vectors %*% diag(e$values^(-1 / 2), length(e$values)) %*% solve(e$vectors)) %*% c
  }
  rank_one_stochastic <- function(n, seed) {
    set.seed(seed)
    p <- runif(n)
    matrix(p / sum(p), n, n, byrow = TRUE)
  }
  rounding <- 1e-5
  cases <- list(
    idempotent_3 = list(a = rbind(c(0, 1, 1), c(0, 1, 1), c(0, 0, 0)), exact = TRUE),
    transition_3 = list(a = matrix(c(0.2, 0.3, 0.5), 3, 3, byrow = TRUE), exact = TRUE)
  )
  for (n in c(3, 4, 10, 20, 50)) {
    cases[[sprintf("stochastic_%d", n)]] <- list(a = rank_one_stochastic(n, n), exact = TRUE)
  }
  set.seed(54)
  for (shape in list(c(4, 2), c(6, 3), c(12, 5))) {
    n <- shape[1]
    b <- matrix(rnorm(n * shape[2]), n)
    c <- matrix(rnorm(n * shape[2]), shape[2])
    projection <- b %*% solve(c %*% b) %*% c
    cases[[sprintf("projection_%d_%d", n, shape[2])]] <- list(a = projection, exact = FALSE)
    # C B near a positive diagonal: no eigenvalue on the negative axis.
    c <- t(b) %*% diag(runif(n, 0.5, 2), n) + matrix(rnorm(n * shape[2], sd = 0.1), shape[2])
    cases[[sprintf("product_%d_%d", n, shape[2])]] <- list(a = b %*% c, root = inverse_root_between(b, c), exact = FALSE)
  }
  for (name in names(cases)) {
    a <- cases[[name]]$a
    root <- if (is.null(cases[[name]]$root)) a else cases[[name]]$root
    bound <- if (cases[[name]]$exact) 10 * nrow(a) * .Machine$double.eps else rounding
    y <- sqrtMatrix(a)
    expect_lte(distance(y, root), bound, label = name)
    expect_lte(max(Mod(y %*% a - a %*% y)) / (max(Mod(y)) * max(abs(a))), 100 * nrow(a) * .Machine$double.eps,
               label = paste(name, "commutes with its argument"))
    d <- 10^seq(-6, 6, length.out = nrow(a))[sample(nrow(a))]
    graded <- sqrtMatrix(d * a %*% diag(1 / d))
    expect_lte(distance((graded / d) %*% diag(d), root), rounding, label = paste(name, "graded"))
  }
})

test_that("one eigenvalue zero to rounding is rooted as zero: known principal roots", {
  # Each root against its closed form, relative to the root's largest
  # magnitude, imaginary parts included: within 10 max(n, 4) eps. A rank-one
  # x x' has the root x x' / |x|; A = x y' with y'x > 0 has A / sqrt(y'x);
  # a path graph's Laplacian has the cosine basis and eigenvalues
  # 2 - 2 cos(pi k / n); a complete graph's, n I - J, has the root
  # (n I - J) / sqrt(n). Centred covariances P S P (P = I - J / n), whose
  # root annihilates the vector of ones, are held to 1e3 n eps, and so is
  # that product.
  distance <- function(y, x) max(Mod(y - x)) / max(Mod(x))
  path_laplacian <- function(n) {
    l <- diag(c(1, rep(2, n - 2), 1))
    l[cbind(1:(n - 1), 2:n)] <- l[cbind(2:n, 1:(n - 1))] <- -1
    l
  }
  path_root <- function(n) {
    k <- 0:(n - 1)
    v <- outer(seq_len(n) - 0.5, k, function(j, k) cos(pi * k * j / n))
    v <- sweep(v, 2, sqrt(colSums(v^2)), "/")
    v %*% (sqrt(pmax(2 - 2 * cos(pi * k / n), 0)) * t(v))
  }
  direct_sum <- function(a, b) {
    x <- matrix(0, nrow(a) + nrow(b), nrow(a) + nrow(b))
    x[seq_len(nrow(a)), seq_len(nrow(a))] <- a
    x[nrow(a) + seq_len(nrow(b)), nrow(a) + seq_len(nrow(b))] <- b
    x
  }
  cases <- list(
    two_by_two = list(a = rbind(c(9, -6), c(-6, 4)), root = rbind(c(9, -6), c(-6, 4)) / sqrt(13)),
    non_symmetric = list(a = rbind(c(2, 1), c(6, 3)), root = rbind(c(2, 1), c(6, 3)) / sqrt(5)),
    two_components = list(a = direct_sum(path_laplacian(4), path_laplacian(7)),
                          root = direct_sum(path_root(4), path_root(7)))
  )
  set.seed(64)
  for (n in c(2, 3, 4, 5, 10, 25, 50)) {
    x <- round(rnorm(n), 2)
    cases[[sprintf("rank_one_%d", n)]] <- list(a = tcrossprod(x), root = tcrossprod(x) / sqrt(sum(x^2)))
    if (n >= 3) {
      x[2] <- 0 # a zero row and column, set aside
      cases[[sprintf("rank_one_zero_entry_%d", n)]] <- list(a = tcrossprod(x), root = tcrossprod(x) / sqrt(sum(x^2)))
    }
  }
  cases$rank_one_3_2_3 <- list(a = tcrossprod(c(3, 2, -3)), root = tcrossprod(c(3, 2, -3)) / sqrt(22))
  for (n in c(3, 4, 5, 10, 25, 99, 100)) {
    cases[[sprintf("path_%d", n)]] <- list(a = path_laplacian(n), root = path_root(n))
    complete <- n * diag(n) - 1
    cases[[sprintf("complete_%d", n)]] <- list(a = complete, root = complete / sqrt(n))
  }
  for (name in names(cases)) {
    a <- cases[[name]]$a
    y <- sqrtMatrix(a)
    bound <- 10 * max(nrow(a), 4) * .Machine$double.eps
    expect_lte(distance(y, cases[[name]]$root), bound, label = name)
    expect_lte(max(abs(Im(y))) / max(Mod(y)), bound, label = paste(name, "imaginary part"))
  }
  for (n in c(3, 5, 10, 40)) {
    set.seed(n)
    s <- cov(matrix(rnorm(4 * n * n), 4 * n) %*% matrix(rnorm(n * n), n))
    p <- diag(n) - 1 / n
    centred <- p %*% s %*% p
    centred <- (centred + t(centred)) / 2
    e <- eigen(s, symmetric = TRUE)
    y <- sqrtMatrix(centred)
    bound <- 1e3 * n * .Machine$double.eps
    expect_lte(max(Mod(y %*% rep(1, n))) / max(Mod(y)), bound, label = sprintf("centred %d annihilates ones", n))
    expect_lte(max(abs(Im(y))) / max(Mod(y)), bound, label = sprintf("centred %d imaginary part", n))
    expect_lte(max(Mod(y %*% y - centred)) / max(abs(centred)), bound, label = sprintf("centred %d", n))
  }
})

test_that("a tiny but meaningful eigenvalue keeps its root; one below n eps is zero", {
  # A = H diag(l) H' / n with H a Sylvester Hadamard matrix is stored exactly,
  # and so is its root H diag(sqrt(l)) H' / n where the l are powers of 4.
  # The eigenvalue of the last column is 4^-k of the largest: from 2^-46
  # (1.4e-14) up, above n eps for every order here, it keeps its root, read
  # back as h' Y h / n, and the root is within the condition of the square
  # root there, n eps max(l) / sqrt(min(l)), of the exact one; at 2^-54
  # (5.6e-17), below n eps, it is rooted as zero.
  hadamard <- function(n) if (n == 1) matrix(1) else kronecker(matrix(c(1, 1, 1, -1), 2), hadamard(n / 2))
  for (n in c(2, 4, 8, 16)) {
    h <- hadamard(n)
    for (k in c(23, 20, 15, 27)) {
      l <- c(4^(seq_len(n - 1) %% 2), 4^-k)
      a <- h %*% (l * t(h)) / n
      y <- sqrtMatrix(a)
      kept <- sum(h[, n] * (y %*% h[, n])) / n
      label <- sprintf("order %d, eigenvalue 4^-%d", n, k)
      if (4^-k > n * .Machine$double.eps) {
        expect_equal(Re(kept), 2^-k, tolerance = 0.1, label = label)
        expect_lte(max(Mod(y - h %*% (sqrt(l) * t(h)) / n)), n * .Machine$double.eps * max(l) / 2^-k, label = label)
      } else {
        expect_lte(Mod(kept), 1e-14, label = label)
      }
    }
  }
})
