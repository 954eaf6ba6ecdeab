# The 2 x 2 closed-form inverse as R evaluates it, each product rounded
# before the subtraction, and the rounding error that formula itself
# carries, relative to the elements: each product rounded (eps / 2 of a * d
# and of b * c, amplified by their cancellation), then one division.
# platforms/closed-forms.R sources this file too.
formula_2x2 <- function(a) {
  det <- a[1, 1] * a[2, 2] - a[1, 2] * a[2, 1]
  matrix(c(a[2, 2], -a[2, 1], -a[1, 2], a[1, 1]) / det, 2)
}

formula_error_bound <- function(a) {
  eps <- .Machine$double.eps
  ad <- a[1, 1] * a[2, 2]
  bc <- a[1, 2] * a[2, 1]
  eps * ((abs(ad) + abs(bc)) / abs(ad - bc) + 1)
}

# Largest difference of x from the formula's y, in units of the formula's
# own rounding-error bound for a.
relative_to_bound <- function(x, y, a) max(abs(x - y) / abs(y)) / formula_error_bound(a)

# Whether the build fuses a * d - b * c into a multiply-add: with
# a = d = 1 + 2^-27 and b = c = 1 + 2^-28 both products are inexact, so
# either fused form gives another determinant than R's rounded one
# (2^-27 + 2^-54 or 2^-27 - 2^-56 instead of 2^-27).
fuses_multiply_add <- function() {
  probe <- matrix(c(1 + 2^-27, 1 + 2^-28, 1 + 2^-28, 1 + 2^-27), 2)
  !identical(inverseMatrix(probe), formula_2x2(probe))
}
