# Compares the closed-form inverses of 2 x 2 matrices with the same formula
# evaluated in R's double arithmetic, where each product is rounded before
# the subtraction. A compiler that fuses a*d - b*c into one multiply-add
# (gcc and clang on arm64 do) rounds once instead of twice, so the last bits
# can differ there; integer matrices have exact intermediate results and must
# be identical on every platform, and where the build does not fuse (told by
# a probe matrix) every case must be. Where they
# differ, they must stay within the rounding error that the formula itself
# carries. Prints the fractions and the largest
# difference in units in the last place (ulp).
# Usage: Rscript platforms/closed-forms.R [N]   (default 20000 random cases)
library(Veltrisan)
n <- as.integer(commandArgs(TRUE)[1])
if (is.na(n)) n <- 20000L

# formula_2x2(), formula_error_bound() and fuses_multiply_add(), shared with
# the test suite.
source("tests/testthat/helper-closed-forms.R")
ulps <- function(x, y) max(abs(x - y) / 2^(floor(log2(pmax(abs(x), abs(y)))) - 52))

compare <- function(cases) {
  same <- 0L
  diff_ulps <- numeric()
  worst_rel <- 0
  for (a in cases) {
    x <- inverseMatrix(a)
    y <- formula_2x2(a)
    if (identical(x, y)) {
      same <- same + 1L
    } else {
      diff_ulps <- c(diff_ulps, ulps(x, y))
      worst_rel <- max(worst_rel, relative_to_bound(x, y, a))
    }
  }
  list(same = same, n = length(cases), ulps = diff_ulps, rel = worst_rel)
}

set.seed(16)
random <- replicate(n, matrix(rnorm(4), 2), simplify = FALSE)
integer <- replicate(n %/% 10, matrix(sample(-50:50, 4, replace = TRUE), 2), simplify = FALSE)
integer <- Filter(function(a) a[1, 1] * a[2, 2] != a[1, 2] * a[2, 1], integer)

arch <- R.version$arch
fused <- fuses_multiply_add()
cat(sprintf("closed-forms (%s): the build %s multiply-adds\n", arch, if (fused) "fuses" else "does not fuse"))
for (what in c("random", "integer")) {
  r <- compare(get(what))
  cat(sprintf(
    "closed-forms (%s): %s 2 x 2: %d of %d identical to R's formula (%.2f %% differ)\n",
    arch, what, r$same, r$n, 100 * (1 - r$same / r$n)
  ))
  if (length(r$ulps) > 0) {
    q <- stats::quantile(r$ulps, c(0.5, 0.9, 0.99, 1))
    cat(sprintf(
      "  difference in ulp (largest element of each matrix): median %g, 90 %% %g, 99 %% %g, largest %g\n",
      q[1], q[2], q[3], q[4]
    ))
    cat(sprintf(
      "  largest relative difference / the formula's own rounding-error bound: %.3f\n", r$rel
    ))
  }
  if (r$rel > 1) stop(what, " 2 x 2 inverses differ from R's formula by more than its rounding error")
  if (r$same != r$n && (what == "integer" || !fused)) {
    stop(what, " 2 x 2 inverses differ from R's formula on a build that does not fuse")
  }
}
