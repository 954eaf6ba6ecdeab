# The families of symmetric matrices that bench/units.R measures, by the
# name its results give them, with what each is: the covariances R code
# builds, and one with strong structured correlations. Read by
# bench/units.R, bench/units-plot.R, the README and the Benchmarks article.
symmetric_families <- c(
  covariance = "cov() of graded data",
  correlations = "diag(sd) %*% R %*% diag(sd)",
  precision = "precision matrix, solve(S)",
  ar1 = "AR(1) of 0.9, outer(sd, sd) * H"
)
