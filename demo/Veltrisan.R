# Inverses and principal square roots of a few sample matrices. Each result
# is printed with its residual: max |A X - I| for the inverse and
# max |X X - A| / max |A| for the square root.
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
