# Inverses and square roots of a few sample matrices (the principal root
# wherever one exists). Each result is printed with its residual:
# max |A X - I| for the inverse and max |X X - A| / max |A| for the root.
library(Veltrisan)

show_inverse <- function(name, a) {
  x <- inverseMatrix(a)
  cat("\n== inverse of", name, "==\n")
  print(x)
  cat("residual max|A X - I| =", format(max(abs(a %*% x - diag(nrow(a))))), "\n")
}

show_inverse("a 2 x 2 matrix (exact closed form)", rbind(c(1, 2), c(3, 4)))
show_inverse("a diagonal matrix (exact reciprocals)", diag(c(2, 4, 8)))
show_inverse("an upper triangular matrix", rbind(c(2, 1, 1), c(0, 3, 1), c(0, 0, 4)))
show_inverse("the 4 x 4 Hilbert matrix", 1 / (outer(1:4, 1:4, "+") - 1))

# Failures are R conditions whose first class names the C++ exception.
res <- tryCatch(
  inverseMatrix(rbind(c(1, 2), c(2, 4))),
  "std::runtime_error" = function(e) conditionMessage(e)
)
cat("\nsingular matrix:", res, "\n")

show_sqrt <- function(name, a) {
  x <- sqrtMatrix(a)
  cat("\n== square root of", name, "==\n")
  print(zapsmall(x))
  cat(
    "imaginary parts exactly zero:", all(Im(x) == 0),
    "  residual max|X X - A| / max|A| =", format(max(Mod(x %*% x - a)) / max(abs(a))), "\n"
  )
}

show_sqrt("a diagonal matrix with a negative entry (it has no principal root)", diag(c(4, -9, 1)))
show_sqrt("a 4 x 4 symmetric positive definite matrix (principal, real route)", matrix(1, 4, 4) + diag(3, 4))
show_sqrt("a classic 2 x 2 example (root rbind(c(5, 2), c(4, 7)))", rbind(c(33, 24), c(48, 57)))
show_sqrt("a rotation by 90 degrees", rbind(c(0, -1), c(1, 0)))

res <- tryCatch(
  sqrtMatrix(matrix(c(1, NaN, 2, 3), 2)),
  "std::runtime_error" = function(e) conditionMessage(e)
)
cat("\nNaN in a general matrix:", res, "\n")
