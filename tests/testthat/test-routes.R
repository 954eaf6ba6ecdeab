# The route catalogue (inst/routes.csv, rendered into the help pages and the
# Routes vignette): every route it lists has a case here, on which the
# promise it states holds.

route_examples <- list(
  `inverse/1x1` = function() identical(inverseMatrix(matrix(4)), matrix(0.25)),
  # Integer elements: every intermediate result of the closed forms is exact.
  `inverse/2x2` = function() identical(inverseMatrix(rbind(c(1, 2), c(3, 4))), rbind(c(-2, 1), c(1.5, -0.5))),
  `inverse/3x3` = function() {
    a <- rbind(c(1, 2, 3), c(0, 1, 4), c(5, 6, 0)) # determinant 1
    identical(inverseMatrix(a), rbind(c(-24, 18, 5), c(20, -15, -4), c(-5, 4, 1)))
  },
  `inverse/diagonal` = function() identical(inverseMatrix(diag(c(2, 4, 8, 16))), diag(1 / c(2, 4, 8, 16))),
  `inverse/triangular` = function() {
    x <- inverseMatrix(matrix(1, 4, 4) * upper.tri(diag(4), diag = TRUE) + diag(3, 4))
    all(x[lower.tri(x)] == 0) && any(x[upper.tri(x)] != 0)
  },
  `inverse/symmetric` = function() {
    x <- inverseMatrix(route_matrices(100, seed = 1)$positive_definite)
    identical(x, t(x))
  },
  `inverse/lu` = function() {
    a <- route_matrices(6, seed = 1)$general
    max(abs(a %*% inverseMatrix(a) - diag(6))) < 1e-14
  },
  `sqrt/1x1` = function() identical(sqrtMatrix(matrix(-4)), matrix(0 + 2i)),
  `sqrt/diagonal` = function() identical(sqrtMatrix(diag(c(4, -9, 0))), diag(c(2 + 0i, 0 + 3i, 0 + 0i))),
  `sqrt/zero-rows` = function() {
    s <- graded_covariance(6, decades = 8, seed = 1)
    a <- matrix(0, 8, 8)
    a[-c(2, 5), -c(2, 5)] <- s
    y <- sqrtMatrix(a)
    all(y[c(2, 5), ] == 0) && all(y[, c(2, 5)] == 0) && identical(y[-c(2, 5), -c(2, 5)], sqrtMatrix(s))
  },
  `sqrt/graded` = function() {
    s <- graded_covariance(10, decades = 8, seed = 1)
    y <- sqrtMatrix(s)
    residual_in_units(y, s) < 100 * .Machine$double.eps && all(Im(y) == 0) && identical(y, t(y))
  },
  `sqrt/symmetric` = function() all(Im(sqrtMatrix(route_matrices(6, seed = 1)$positive_definite)) == 0),
  `sqrt/schur` = function() {
    a <- route_matrices(6, seed = 1)$general
    y <- sqrtMatrix(a)
    max(Mod(y %*% y - a)) / max(abs(a)) < 1e-14 && any(Im(y) != 0)
  }
)

test_that("the help pages' route items are short sentences", {
  # What each route gives, as ?sqrtMatrix and ?inverseMatrix list it: no
  # sentence of more than 400 characters.
  catalogue <- utils::read.csv(system.file("routes.csv", package = "Veltrisan"), fileEncoding = "UTF-8")
  sentences <- unlist(strsplit(catalogue$gets, "(?<=\\.) (?=[A-Z])", perl = TRUE))
  expect_gt(length(sentences), nrow(catalogue))
  expect_lte(max(nchar(sentences)), 400)
})

test_that("every route of the catalogue has a case, and its promise holds there", {
  catalogue <- utils::read.csv(system.file("routes.csv", package = "Veltrisan"), fileEncoding = "UTF-8")
  routes <- paste(catalogue$routine, catalogue$route, sep = "/")
  expect_setequal(names(route_examples), routes)
  for (route in intersect(routes, names(route_examples))) {
    expect_true(route_examples[[route]](), label = route)
  }
})
