# One argument for every path through the two routines: each argument type,
# each route, each failure kind. Used by the gctorture run and the soak.

source(file.path("tests", "testthat", "helper-route-matrices.R"))
sym4 <- four_ones()
nan_corner <- replace(sym4, cbind(4, 1), NaN)
indefinite <- matrix(-0.9, 4, 4) + diag(1.9, 4)
lossy <- matrix(c(1 + 1i, 2, 3, 4 + 0i), 2)

paths <- list(
  # argument types
  list("inverse", "double", matrix(c(4, 2, 7, 6), 2)),
  list("inverse", "integer", matrix(c(2L, 1L, 1L, 3L, 2L, 1L, 2L, 1L, 3L), 3)),
  list("inverse", "logical", diag(TRUE, 3)),
  list("inverse", "raw", matrix(as.raw(c(2, 0, 0, 4)), 2)),
  list("inverse", "complex", matrix(c(1 + 0i, 2, 3, 4), 2)),
  list("inverse", "complex with warning", lossy),
  list("sqrt", "integer", diag(c(4L, 9L))),
  list("sqrt", "raw", matrix(as.raw(c(4, 1, 1, 4)), 2)),
  list("sqrt", "dimnames", structure(sym4, dimnames = list(letters[1:4], LETTERS[1:4]))),
  # inverse routes
  list("inverse", "0 x 0", matrix(0, 0, 0)),
  list("inverse", "1 x 1", matrix(4)),
  list("inverse", "2 x 2 closed form", matrix(c(1, 3, 2, 4), 2)),
  list("inverse", "3 x 3 closed form", rbind(c(2, 0, 1), c(1, 3, 2), c(1, 1, 2))),
  list("inverse", "diagonal", diag(c(2, 4, 8, 16))),
  list("inverse", "triangular", upper.tri(diag(5), diag = TRUE) + diag(5)),
  list("inverse", "symmetric 100", crossprod(matrix(sin(1:10000), 100)) + diag(100)),
  list("inverse", "LU", matrix(cos(1:36), 6) + diag(6)),
  # square-root routes
  list("sqrt", "0 x 0", matrix(0, 0, 0)),
  list("sqrt", "1 x 1", matrix(-4)),
  list("sqrt", "diagonal", diag(c(4, -9, 0))),
  list("sqrt", "symmetric", sym4),
  list("sqrt", "symmetry warning", nan_corner),
  list("sqrt", "symmetric fallback", indefinite),
  list("sqrt", "Schur", matrix(c(1, 3, 2, 4), 2)),
  list("sqrt", "NaN survived", replace(upper.tri(diag(3), diag = TRUE) + 0, cbind(1, 3), NaN)),
  # failures
  list("inverse", "not a matrix", 1:4),
  list("sqrt", "not a matrix", NULL),
  list("inverse", "not compatible", matrix(letters[1:4], 2)),
  list("sqrt", "not compatible", matrix(list(1, 2, 3, 4), 2)),
  list("inverse", "non-square", matrix(1, 2, 3)),
  list("sqrt", "non-square", matrix(1, 3, 2)),
  list("inverse", "singular", matrix(c(1, 2, 2, 4), 2)),
  list("sqrt", "Schur failed", matrix(c(1, NaN, 2, 3), 2)),
  list("inverse", "size limit", structure(1:(65536^2), dim = c(65536L, 65536L)))
)
names(paths) <- vapply(paths, function(p) paste(p[[1]], p[[2]], sep = ": "), "")

# The outcome of one path: the result, or the class and message of the
# condition (an error, or a coercion warning that a handler exits on).
outcome <- function(path) {
  f <- routines[[path[[1]]]]
  x <- path[[3]]
  tryCatch(
    list(value = f(x)),
    warning = function(w) list(class = class(w), message = conditionMessage(w)),
    error = function(e) list(class = class(e), message = conditionMessage(e))
  )
}
