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

# Whether the platform's compilers fuse a * d - b * c into a multiply-add,
# decided from the processor alone, never from the code under test: arm64's
# compilers contract by default (GCC's -ffp-contract=fast, Clang's on), and
# x86-64's do not without -mfma, which R's builds do not use.
fuses_multiply_add <- function() {
  R.version$arch %in% c("aarch64", "arm64")
}
