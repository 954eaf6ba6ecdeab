#' Inverse of a real square matrix
#'
#' Computes the matrix `Y` with `X %*% Y` equal to the identity, in double
#' precision, through 'Armadillo' `inv()` over R's LAPACK.
#'
#' @param X A square matrix of type double, integer, logical, complex or raw.
#'   Types other than double are coerced by R (`as.double()` rules and
#'   warnings: a complex matrix loses its imaginary parts with R's warning).
#'   Attributes other than `dim` are ignored. Objects of the 'Matrix'
#'   package and data frames have no `dim` attribute: pass `as.matrix(x)`.
#'
#' @returns `Y`, a new double matrix with the same `dim` as `X` and no other
#'   attribute; a 0 x 0 matrix gives a 0 x 0 matrix.
#'
#'   * **Exactly** the closed form's value for orders 1 to 3 and the
#'     reciprocals for a diagonal matrix; exactly triangular for a triangular
#'     one; exactly symmetric from 100 rows for a symmetric one.
#'   * **Accuracy** that of LAPACK's LU (or symmetric indefinite
#'     factorisation), in the units of each row and column for a matrix in
#'     mixed units. No condition number is estimated: a nearly singular
#'     matrix returns large elements without a message.
#'   * **Cost** about that of `solve()`: less for small matrices, more on
#'     many threads for large ones; for a covariance [chol2inv()] of
#'     [chol()] is faster on many threads, and exactly symmetric at every
#'     order (the README's speed table gives the figures).
#'
#' @details
#' To solve `X %*% b = y`, use `solve(X, y)`: forming the inverse first is
#' slower and less accurate. Dimension names are not kept: put them back
#' with `dimnames(Y) <- rev(dimnames(X))`.
#'
#' @section Routes:
#' The first route below that applies and accepts the matrix is taken; it
#' decides the last bits of the result (the Routes vignette,
#' `vignette("routes", package = "Veltrisan")`, gives each route's exact
#' test and the LAPACK calls behind it):
#'
#' ```{r, echo = FALSE, results = "asis"}
#' routes <- utils::read.csv("inst/routes.csv", fileEncoding = "UTF-8")
#' routes <- routes[routes$routine == "inverse", ]
#' cat(sprintf("%d. %s", seq_len(nrow(routes)), routes$gets), sep = "\n")
#' ```
#'
#' "Scale" in [Veltrisan-package] says what "at the matrix's own scale"
#' means, and "Units" what "in each row's own scale" means: a matrix whose
#' rows and columns are in different units is inverted as accurately as
#' `solve()` inverts it, in their units.
#'
#' "Exactly" means: equal, bit for bit, to the same formula evaluated in R's
#' double arithmetic, where each product is rounded before it is added (for
#' 2 x 2, `det <- a[1, 1] * a[2, 2] - a[1, 2] * a[2, 1]`, then
#' `a[2, 2] / det` and so on). That holds on x86-64. Compilers for arm64
#' (Apple Silicon included) fuse `a * d - b * c` into one multiply-add, which
#' rounds once instead of twice, so there the closed forms of routes 2 and 3
#' can differ from R's formula in the last bits: a quarter of random 2 x 2
#' matrices do, by one unit in the last place in the median and by more
#' where the determinant cancels, always within the rounding error of the
#' formula itself. Matrices whose
#' intermediate results are exact, integer matrices among them, give
#' identical results everywhere, and so do routes 1 and 4.
#'
#' What neither routine promises (one triangle read, no condition number,
#' closed forms that are formulas) is under "What the routes do not promise"
#' in [Veltrisan-package].
#'
#' `NaN` and infinite elements are not refused. On routes 1 and 4 they give
#' the IEEE reciprocal (`1 / Inf` is 0); a non-finite element always makes
#' the determinant of routes 2 and 3 non-finite, so such a matrix goes on to
#' LAPACK. There the result is the arithmetic of the BLAS and LAPACK that R
#' loads, and it differs between libraries. Measured with R 4.2.2 on x86-64:
#' `inverseMatrix(matrix(Inf, 2, 2))` is all `NaN` with the reference BLAS,
#' OpenBLAS and ATLAS, but has zeros in its first column with BLIS; for
#' `diag(4) + 0.1` with element `[2, 3]` set to `Inf`, the result is all
#' `NaN` with the reference BLAS and ATLAS and holds no `NaN` at all with
#' OpenBLAS and BLIS. Do not rely on any particular result there.
#'
#' @section Errors:
#' Errors are R conditions with the C++ exception type as first class, then
#' `"C++Error"`, `"error"`, `"condition"` ([Veltrisan-package] lists every
#' condition of the package):
#'
#' * `"std::logic_error"`, `inv(): given matrix must be square sized`: `X`
#'   is not square (0 x n and n x 0 included);
#' * `"std::runtime_error"`, `inv(): matrix is singular`: a route met an
#'   exact zero (a zero 1 x 1 element, a zero on the diagonal of a diagonal or
#'   triangular matrix, an exactly zero pivot);
#' * `"Rcpp::not_a_matrix"`, `"Rcpp::not_compatible"`, `"std::bad_alloc"`
#'   and the size limit, as for every routine of the package.
#'
#' @examples
#' A <- matrix(c(1, 3, 2, 4), 2)
#' inverseMatrix(A)                   # exactly rbind(c(-2, 1), c(1.5, -0.5))
#' max(abs(A %*% inverseMatrix(A) - diag(2)))
#'
#' inverseMatrix(diag(c(2L, 4L, 8L)))  # integer input, exact reciprocals
#'
#' # A singular matrix is an error of class "std::runtime_error"
#' tryCatch(inverseMatrix(matrix(c(1, 2, 2, 4), 2)),
#'          "std::runtime_error" = function(e) conditionMessage(e))
#' @references
#' Anderson, E., Bai, Z., Bischof, C., Blackford, S., Demmel, J., Dongarra,
#' J., Du Croz, J., Greenbaum, A., Hammarling, S., McKenney, A. and
#' Sorensen, D. (1999). *LAPACK Users' Guide*, third edition. SIAM,
#' Philadelphia. \doi{10.1137/1.9780898719604}
#'
#' Higham, N. J. (2002). *Accuracy and Stability of Numerical Algorithms*,
#' second edition, chapter 14, Matrix Inversion. SIAM, Philadelphia.
#' \doi{10.1137/1.9780898718027}
#'
#' @seealso [solve()], LU through LAPACK `dgesv`, which also solves linear
#'   systems and refuses a matrix whose reciprocal condition number is below
#'   `.Machine$double.eps`; [chol2inv()] with [chol()], the Cholesky route,
#'   faster for positive definite matrices; [sqrtMatrix()];
#'   `vignette("routes", package = "Veltrisan")`.
#' @keywords algebra array
#' @name inverseMatrix
#' @usage inverseMatrix(X)
#' @export
NULL
