# Argument conversion is observed through the inverse of diagonal matrices,
# whose reciprocals are exact.

test_that("double, integer, logical, raw and complex matrices are accepted", {
  cases <- list(
    double  = list(x = diag(c(2, 4)),            inv = diag(c(0.5, 0.25))),
    integer = list(x = diag(c(2L, 4L)),          inv = diag(c(0.5, 0.25))),
    logical = list(x = diag(c(TRUE, TRUE)),      inv = diag(2)),
    raw     = list(x = matrix(as.raw(c(2, 0, 0, 4)), 2), inv = diag(c(0.5, 0.25))),
    complex = list(x = diag(c(2 + 0i, 4 + 0i)),  inv = diag(c(0.5, 0.25)))
  )
  stopifnot(identical(unname(vapply(cases, function(case) typeof(case$x), "")), names(cases)))
  for (type in names(cases)) {
    case <- cases[[type]]
    expect_identical(inverseMatrix(case$x), case$inv, label = type)
  }
})

test_that("NA survives coercion and R's coercion warnings reach the caller", {
  expect_true(is.na(inverseMatrix(matrix(NA_integer_, 1, 1))))
  expect_true(is.na(inverseMatrix(matrix(NA, 1, 1))))
  expect_warning(
    r <- inverseMatrix(diag(c(2 + 1i, 4 + 0i))),
    "imaginary parts discarded in coercion",
    class = "simpleWarning"
  )
  expect_identical(r, diag(c(0.5, 0.25)))
})

test_that("anything without a two-element dim is not a matrix", {
  not_matrices <- list(
    vector = c(1, 2, 3, 4),
    null = NULL,
    data_frame = data.frame(a = 1:2, b = 3:4),
    array_3d = array(1, c(2, 2, 2)),
    character_vector = c("a", "b"),
    list = list(1, 2)
  )
  for (name in names(not_matrices)) {
    e <- expect_error(inverseMatrix(not_matrices[[name]]))
    expect_identical(class(e), cpp_classes("Rcpp::not_a_matrix"), label = name)
    expect_identical(conditionMessage(e), "Not a matrix.", label = name)
  }
})

test_that("matrices of other types are refused with R's type names", {
  typed <- list(
    character = matrix(letters[1:4], 2),
    list = matrix(list(1, 2, 3, 4), 2),
    expression = structure(expression(1, 2, 3, 4), dim = c(2L, 2L))
  )
  for (type in names(typed)) {
    expect_error(
      inverseMatrix(typed[[type]]),
      sprintf("Not compatible with requested type: [type=%s; target=double].", type),
      fixed = TRUE,
      class = "Rcpp::not_compatible"
    )
  }
})

test_that("the size limit is tested before the type", {
  # A compact sequence with a dim claims 2^32 elements without holding them.
  huge <- 1:(65536^2)
  dim(huge) <- c(65536L, 65536L)
  expect_error(
    inverseMatrix(huge),
    "Mat::init(): requested size is too large; suggest to enable ARMA_64BIT_WORD",
    fixed = TRUE,
    class = "std::logic_error"
  )
})

test_that("the result is a new matrix whose only attribute is an integer dim", {
  x <- structure(
    diag(c(2, 4)),
    dimnames = list(c("a", "b"), c("c", "d")),
    class = c("special", "matrix"),
    note = "kept"
  )
  before <- x
  r <- inverseMatrix(x)
  expect_identical(attributes(r), list(dim = c(2L, 2L)))
  expect_identical(x, before)
  one <- inverseMatrix(matrix(4L, 1, 1))
  expect_identical(one, matrix(0.25, 1, 1))
  expect_identical(storage.mode(dim(one)), "integer")
})

test_that("the argument is never modified nor returned, even for doubles", {
  x <- diag(2)
  copy <- x + 0
  r <- inverseMatrix(x)
  expect_identical(x, copy)
  expect_identical(r, diag(2))
  expect_false(identical(tracemem(x), tracemem(r)))
  untracemem(x)
  untracemem(r)
})

test_that("every call runs inside R's random-number scope", {
  # Entering the scope reads (or creates) .Random.seed, leaving it stores it.
  if (exists(".Random.seed", globalenv())) {
    saved <- get(".Random.seed", globalenv())
    on.exit(assign(".Random.seed", saved, globalenv()))
  }
  for (arg in list(diag(2), matrix(0, 1, 1), "not a matrix")) {
    suppressWarnings(rm(".Random.seed", envir = globalenv()))
    try(inverseMatrix(arg), silent = TRUE)
    expect_true(exists(".Random.seed", globalenv(), inherits = FALSE))
  }
  set.seed(42)
  seed <- .Random.seed
  inverseMatrix(diag(3))
  try(inverseMatrix(matrix(0, 2, 2)), silent = TRUE)
  expect_identical(.Random.seed, seed)
})
