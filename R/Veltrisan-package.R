#' Veltrisan: principal square root and inverse of real square matrices
#'
#' Two routines on real square matrices, each one call of an 'Armadillo'
#' function over the BLAS and LAPACK that R provides:
#'
#' * [inverseMatrix()]: the inverse, as a double matrix;
#' * [sqrtMatrix()]: the principal square root, as a complex matrix.
#'
#' Both take one matrix of type double, integer, logical, complex or raw
#' (the last four coerced to double by R, with R's own warnings) and return a
#' new matrix whose only attribute is an integer `dim`. The argument is never
#' modified, and R's random-number state is kept in step on every call.
#'
#' @section Errors:
#' Every failure is an R error condition. Its message is the exact text of the
#' underlying C++ exception and its class vector has four elements: the C++
#' exception type (for example `"std::runtime_error"`), then `"C++Error"`,
#' `"error"` and `"condition"`. The condition is a list with the elements
#' `message`, `call` and `cppstack` (always `NULL`). Catch a particular
#' failure with `tryCatch()` on its class:
#'
#' ```
#' tryCatch(inverseMatrix(matrix(0, 2, 2)),
#'          "std::runtime_error" = function(e) conditionMessage(e))
#' ```
#'
#' | Class | Message | When |
#' |---|---|---|
#' | `Rcpp::not_a_matrix` | `Not a matrix.` | the argument has no two-element `dim` |
#' | `Rcpp::not_compatible` | `Not compatible with requested type: [type=character; target=double].` | the argument is a matrix of another type (character, list, ...) |
#' | `std::logic_error` | `Mat::init(): requested size is too large; suggest to enable ARMA_64BIT_WORD` | more than 4294967295 elements |
#' | `std::bad_alloc` | `std::bad_alloc` | memory for a working copy cannot be had |
#' | `std::logic_error` | `inv(): given matrix must be square sized` | [inverseMatrix()] of a non-square matrix |
#' | `std::runtime_error` | `inv(): matrix is singular` | [inverseMatrix()] meets an exact zero pivot |
#'
#' R's own conditions raised while an argument is coerced (a coercion
#' warning, an allocation failure) reach the caller unchanged.
#'
#' @examples
#' e <- tryCatch(inverseMatrix(matrix(0, 2, 2)), error = identity)
#' class(e)
#' conditionMessage(e)
#'
#' # R's own coercion warnings reach the caller
#' withCallingHandlers(
#'   inverseMatrix(matrix(c(2 + 1i, 0, 0, 4), 2)),
#'   warning = function(w) {
#'     message("R: ", conditionMessage(w))
#'     invokeRestart("muffleWarning")
#'   }
#' )
#' @keywords internal
#' @useDynLib Veltrisan, .registration = TRUE
#' @importFrom Rcpp sourceCpp
"_PACKAGE"
