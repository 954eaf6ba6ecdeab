# Compares the closed-form inverses of 2 x 2 matrices with the same formula
# evaluated in R's double arithmetic, where each product is rounded before
# the subtraction. A compiler that fuses a*d - b*c into one multiply-add
# (gcc and clang on arm64 do) rounds once instead of twice, so the last bits
# can differ there; integer matrices have exact intermediate results and must
# be identical on every platform, and on x86-64 every case must be. Prints the fractions and the largest
# difference in units in the last place (ulp).
# Usage: Rscript platforms/closed-forms.R [N]   (default 20000 random cases)
library(Veltrisan)
n <- as.integer(commandArgs(TRUE)[1])
if (is.na(n)) n <- 20000L

formula_2x2 <- function(a) {
  det <- a[1, 1] * a[2, 2] - a[1, 2] * a[2, 1]
  matrix(c(a[2, 2], -a[2, 1], -a[1, 2], a[1, 1]) / det, 2)
}
ulps <- function(x, y) max(abs(x - y) / 2^(floor(log2(pmax(abs(x), abs(y)))) - 52))

compare <- function(cases) {
  same <- 0L
  worst <- 0
  for (a in cases) {
    x <- inverseMatrix(a)
    y <- formula_2x2(a)
    if (identical(x, y)) same <- same + 1L else worst <- max(worst, ulps(x, y))
  }
  list(same = same, n = length(cases), worst = worst)
}

set.seed(16)
random <- replicate(n, matrix(rnorm(4), 2), simplify = FALSE)
integer <- replicate(n %/% 10, matrix(sample(-50:50, 4, replace = TRUE), 2), simplify = FALSE)
integer <- Filter(function(a) a[1, 1] * a[2, 2] != a[1, 2] * a[2, 1], integer)

arch <- R.version$arch
for (what in c("random", "integer")) {
  r <- compare(get(what))
  cat(sprintf(
    "closed-forms (%s): %s 2 x 2: %d of %d identical to R's formula (%.2f %% differ), largest difference %g ulp\n",
    arch, what, r$same, r$n, 100 * (1 - r$same / r$n), r$worst
  ))
  if (r$same != r$n && (what == "integer" || arch == "x86_64")) {
    stop(what, " 2 x 2 inverses differ from R's formula on ", arch)
  }
}
