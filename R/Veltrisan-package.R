#' Veltrisan: principal square root and inverse of real square matrices
#'
#' @description
#' Two routines on real square matrices, through 'Armadillo' over the BLAS
#' and LAPACK that R provides:
#'
#' * [inverseMatrix()]: the inverse, as a double matrix;
#' * [sqrtMatrix()]: the principal square root, as a complex matrix.
#'
#'
#' ```{r, echo = FALSE, results = "asis"}
#' cat("", readLines("inst/about.md"), sep = "\n")
#' ```
#'
#' @details
#' Both take one matrix of type double, integer, logical, complex or raw
#' (the last four coerced to double by R, with R's own warnings) and return a
#' new matrix whose only attribute is an integer `dim`. The argument is never
#' modified, and every call leaves R's random-number state (`.Random.seed`)
#' as it was: the package draws no random numbers.
#' Objects of the 'Matrix' package and data frames have no `dim` attribute
#' and are refused with `Not a matrix.`; pass `as.matrix(x)`.
#'
#' The vignettes show the routes and the conditions with their output:
#' `vignette("routes", package = "Veltrisan")` and
#' `vignette("errors", package = "Veltrisan")`.
#'
#' @section Scale:
#' Both routines choose their routes at the matrix's own scale. Their
#' symmetric routes (the inverse's from 100 rows, the root's from order 4)
#' compare each element below the diagonal with its mirror, within
#' `100 * .Machine$double.eps` absolutely or relatively.
#'
#' The root brings every argument, from order 2, to one scale: it multiplies
#' it by the power of 4 that brings its largest magnitude into `[1, 4)`, up
#' or down, and scales the root back; both steps are exact. So
#' `sqrtMatrix(4^k * x)` is `2^k * sqrtMatrix(x)`, bit for bit, for every
#' `k` that keeps the elements of `x` and of its root normal: the same
#' matrix in any units a power of two apart takes the same route to the
#' same answer. A matrix whose smallest elements would leave the normal
#' range at that scale (a similarity over 400 decades, a variance near
#' `1e-320`) is scaled as far as its largest element allows, and one whose
#' exponents span more than the whole range is scaled down only as far as
#' keeps its smallest element normal: no step flushes an element to zero. A
#' diagonal argument is rooted as given, element by element, whatever its
#' range.
#'
#' The inverse multiplies an argument of 100 rows or more all of whose
#' elements are below 1 in magnitude by the power of two that brings its
#' largest magnitude to 1 or more, and leaves any other as given: its
#' symmetry test keeps the absolute tolerance at the scale given for a
#' matrix with an element of 1 or more. `inverseMatrix(2^k * x)` is
#' `inverseMatrix(x) / 2^k` bit for bit from 4 rows on, away from overflow,
#' wherever the scale does not change the route (below 100 rows it never
#' does); the closed forms below 4 rows keep their absolute determinant
#' tests, and one whose result overflows for a finite argument counts as
#' refused. An argument with a `NaN` or an infinity is used as given. "What
#' the routes do not promise" gives the limit of this.
#'
#' @section Units:
#' A matrix whose variables are in different units (metres beside
#' micrometres) is judged in each variable's own units, not only at the
#' scale of its largest element. Further steps, each exact, see to that.
#'
#' * The inverse, from 100 rows: the symmetry test is taken again on
#'   `E X E`, where `E` is the diagonal of powers of two
#'   `2^-round(log2(sqrt(abs(X[i, i]))))` (from the row's largest element
#'   where `X[i, i]` is zero), which brings the diagonal near 1. A matrix
#'   that passes the test as given but not as `E X E` is inverted by LU as
#'   `E X E` and scaled back, `E (E X E)^-1 E`; a matrix that passes both,
#'   or fails the first, takes the route it took before, bit for bit. A
#'   matrix is of one scale when `E X E` passes the test wherever `X` does.
#' * The root decides its symmetry once, by the same test at the matrix's
#'   own scale and again on `E X E`, `E` as above: a finite matrix that
#'   passes both is symmetric in its rows' scale. That takes in the
#'   covariances R code builds, exactly symmetric (`cov()`) or symmetric to
#'   rounding (`diag(sd) %*% R %*% diag(sd)`). An argument with a
#'   `NaN` or an infinity is left to `sqrtmat()` as it is.
#' * The root of a matrix symmetric in its rows' scale, from order 2: where
#'   it is not diagonal and its positive diagonal's largest element is 16 or
#'   more times its smallest (a covariance of variables in different units),
#'   and its upper triangle is not all zero, the matrix `S` that its upper
#'   triangle defines (the one the symmetric route reads) is rooted by its
#'   Cholesky factor and one-sided Jacobi: `S = R'R` (LAPACK's `dpotrf`),
#'   `R = U Sigma V'` by Jacobi rotations of the columns of `R` (the method
#'   of LAPACK's `dgejsv`, preconditioned by a QR factorisation with column
#'   pivoting, in loops of the package's own over LAPACK's kernels that
#'   check for a user interrupt),
#'   and the root `V Sigma V'`, formed as `W W'` with `W = V Sigma^(1/2)`,
#'   exactly symmetric and exactly real. For `S = D H D`, `D` the standard
#'   deviations and `H` the correlations, the Cholesky factor is that of `H`
#'   with its columns scaled by `D`, and one-sided Jacobi is accurate
#'   whatever that scaling is (Demmel and Veselić, 1992): the root is
#'   backward stable in each variable's units, its residual within
#'   `10 * n * .Machine$double.eps` of `sqrt(S[i, i] * S[j, j])`, and its
#'   error in those units is bounded by the condition of `H` (how far the
#'   root moves when each element of `S` moves by one rounding in its own
#'   units), not by the spread of `D`, whatever the order of the variables
#'   and the structure of their correlations.
#' * Where that `S` is not positive definite (a covariance of fewer
#'   observations than variables, a pairwise-complete covariance, an
#'   indefinite matrix), its root is the principal root of the matrix as
#'   stored, complex exactly where it has a negative eigenvalue (`D H D`
#'   has the inertia of `H`, however small that eigenvalue is beside the
#'   largest): `S` (at orders 2 and 3 the matrix as given) is permuted so
#'   that its diagonal descends, rooted by the Schur route and permuted back
#'   (`sqrt(P X P')` is `P sqrt(X) P'`). Its residual in each variable's
#'   units stays within `1e-10` over up to 16 decades of standard
#'   deviations. A symmetric eigensolver is not used there: it resolves a
#'   negative eigenvalue only beside the largest, and would give a real
#'   root of another matrix. A matrix whose
#'   diagonal spans less than 16 takes `sqrtmat()`'s routes as they are
#'   (their residual in units stays within `10 * n * .Machine$double.eps`
#'   there too).
#' * Rows and columns that are both exactly zero (a variable of zero
#'   variance, a constant column of the data, as `cov()` makes it) are set
#'   aside before all this, in any matrix of order 3 or more that is not
#'   diagonal: the rest is rooted alone by the route it takes, so a
#'   covariance with constant variables is rooted in the units of the
#'   others, and those rows and columns of the root are exactly zero.
#' * The root of a finite matrix that is not symmetric in its rows' scale
#'   takes the Schur route. One symmetric at its own scale only (a small
#'   block far from symmetric beside large elements) would pass
#'   `sqrtmat()`'s positive definite guess and be rooted from one triangle;
#'   it is sent to the Schur route without that guess. From order 2, where
#'   LAPACK's `dgebal` (scaling only) finds factors that span 16 or more
#'   and lower the Frobenius norm by 3 or more, the argument is balanced,
#'   `S^-1 X S` for a diagonal `S` of powers of two; then, where the
#'   magnitudes of its diagonal and of its off-diagonal row and column norms
#'   (`sqrt(r[i] c[i])`) both span 16 or more, its diagonal is put in
#'   descending order; where a diagonal element is zero, which says nothing
#'   of its variable's scale, the order is that of the larger of each
#'   diagonal magnitude and its `sqrt(r[i] c[i])`, so that the order the
#'   variables come in does not decide the accuracy. Where a step was taken
#'   the symmetry is decided again on the result (a similarity
#'   `D S D^-1` of a symmetric `S` balances back to it). The root is
#'   transformed back (`S sqrt(S^-1 X S) S^-1`), and the scale is chosen on
#'   the balanced matrix. Matrices of `rnorm()` or `runif()` elements and
#'   transition (Markov) matrices are neither balanced nor reordered: they
#'   take the Schur route as given.
#'
#' @section What the routes do not promise:
#' These hold for both routines; the help pages of each and the Routes
#' vignette point here.
#'
#' ```{r, echo = FALSE, results = "asis"}
#' cat(readLines("inst/limits.md"), sep = "\n")
#' ```
#'
#' @section Conditions:
#' A failure inside the package's compiled code is an R error condition. Its
#' message is the exact text of the underlying C++ exception and its class
#' vector has four elements: the C++ exception type (for example
#' `"std::runtime_error"`), then `"C++Error"`, `"error"` and `"condition"`.
#' The condition is a list with the elements `message`, `call` and
#' `cppstack` (always `NULL`). Catch a particular failure with `tryCatch()`
#' on its class, or every failure of the package on `"C++Error"`:
#'
#' ```
#' tryCatch(inverseMatrix(matrix(0, 2, 2)),
#'          "std::runtime_error" = function(e) conditionMessage(e))
#' ```
#'
#' These are all the package's own conditions:
#'
#' ```{r, echo = FALSE, results = "asis"}
#' conditions <- utils::read.csv("inst/conditions.csv", stringsAsFactors = FALSE)
#' cat(
#'   "| Class | Message | When |", "|---|---|---|",
#'   sprintf("| `%s` | `%s` | %s |", conditions$class, conditions$message, conditions$when),
#'   sep = "\n"
#' )
#' ```
#'
#' R's own conditions raised while an argument is coerced or the result is
#' allocated (a coercion warning, `vector memory exhausted`) reach the caller
#' unchanged, with R's classes (`simpleWarning`, `simpleError`).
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
#'
#' # Matrix-package objects and data frames: convert first
#' inverseMatrix(as.matrix(data.frame(a = c(2, 0), b = c(0, 4))))
#' @references
#' Demmel, J. and Veselić, K. (1992). Jacobi's method is more accurate than
#' QR. *SIAM Journal on Matrix Analysis and Applications*, 13(4),
#' 1204--1245. \doi{10.1137/0613074}
#'
#' Drmač, Z. and Veselić, K. (2008). New fast and accurate Jacobi SVD
#' algorithm I. *SIAM Journal on Matrix Analysis and Applications*, 29(4),
#' 1322--1342. \doi{10.1137/050639193}
#'
#' @seealso [inverseMatrix()], [sqrtMatrix()]
#' @keywords package
#' @useDynLib Veltrisan, .registration = TRUE
#' @importFrom Rcpp sourceCpp
"_PACKAGE"
