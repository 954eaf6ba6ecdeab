# Every test that chooses a route, tried just either side of its threshold
# and at scales 1, 1e-8 and 1e-14: the residual of each side against a
# peer's on the same matrix (solve() for the inverse, expm::sqrtm() for the
# root). Prints one row per edge, side and scale; run by hand:
#   Rscript reliability/route-edges.R
# Residuals: max(abs(A %*% X - I)) for the inverse, ||Y Y - A||_F / ||A||_F
# for the root; NA where the routine or the peer stops with an error. A
# root whose argument holds a NaN below the diagonal, which the symmetric
# route does not read, is measured against the argument with its mirror
# element there.
suppressMessages(library(Veltrisan))
source(file.path("tests", "testthat", "helper-route-matrices.R"))
eps <- .Machine$double.eps

inverse_residual <- function(f, a) {
  x <- tryCatch(f(a), error = function(e) NULL)
  if (is.null(x)) NA else max(abs(a %*% x - diag(nrow(a))))
}
root_residual <- function(f, a) {
  y <- tryCatch(suppressWarnings(f(a)), error = function(e) NULL)
  low <- is.nan(a) & lower.tri(a)
  a[low] <- t(a)[low]
  if (is.null(y)) NA else sqrt(sum(Mod(y %*% y - a)^2)) / sqrt(sum(a^2))
}

sym4 <- four_ones()
# 3 x 3 matrices near singular whose closed-form check 1 - c lands either
# side of 1e-10 (found by bisection on the last element's perturbation).
near_singular_3 <- function(delta) rbind(c(1, 2, 3), c(4, 5, 6), c(7, 8, 9 + delta))
closed_form_check <- function(a) {
  adj <- matrix(0, 3, 3)
  for (i in 1:3) for (j in 1:3) adj[j, i] <- (-1)^(i + j) * det(a[-i, -j, drop = FALSE])
  y <- adj / det(a)
  abs(1 - sum(a[1, ] * y[, 1]))
}
spd <- seeded_positive_definite
off <- function(a, i, j, v) replace(a, cbind(i, j), v)

edges <- list(
  # inverse
  c(list("inverse", "2 x 2 |det| at eps (2^-52)"), determinant_edge(2, eps)),
  c(list("inverse", "2 x 2 |det| at 2^52"), determinant_edge(2, 2^52)),
  c(list("inverse", "3 x 3 |det| at eps"), determinant_edge(3, eps)),
  c(list("inverse", "3 x 3 |det| at 2^52"), determinant_edge(3, 2^52)),
  list("inverse", "3 x 3 check |1 - c| at 1e-10", NULL, NULL),
  list("inverse", "diagonal: off-diagonal -0 | 1e-300", off(diag(c(2, 4, 8, 16)), 2, 1, -0), off(diag(c(2, 4, 8, 16)), 2, 1, 1e-300)),
  list("inverse", "diagonal: off-diagonal 1e-300 | NaN", off(diag(c(2, 4, 8, 16)), 2, 3, 1e-300), off(diag(c(2, 4, 8, 16)), 2, 3, NaN)),
  list("inverse", "triangular: below-diagonal -0 | 1e-300", off(sym4 * upper.tri(sym4, TRUE), 4, 1, -0), off(sym4 * upper.tri(sym4, TRUE), 4, 1, 1e-300)),
  list("inverse", "symmetric: 99 | 100 rows", spd(99, 1), spd(100, 1)),
  # square root
  list("sqrt", "order 3 | 4, positive definite", spd(3, 2), spd(4, 2)),
  list("sqrt", "diagonal clause: a_44 = 0 | 1e-300", off(sym4 * 0.1 + diag(c(1, 1, 1, 0)), 4, 4, 0), off(sym4 * 0.1 + diag(c(1, 1, 1, 0)), 4, 4, 1e-300)),
  list("sqrt", "diagonal clause: all diagonal < 100 eps", sym4 * 1e-15, sym4 * 1e-14),
  list("sqrt", "two-diagonal clause: 2|a_12| = a_11 + a_22 -+", off(off(diag(c(1, 3, 3, 3)), 1, 2, 2 - 1e-9), 2, 1, 2 - 1e-9), off(off(diag(c(1, 3, 3, 3)), 1, 2, 2 + 1e-9), 2, 1, 2 + 1e-9)),
  list("sqrt", "asymmetry 90 | 110 eps relative", local({
    a <- spd(6, 3)
    a[upper.tri(a)] <- a[upper.tri(a)] * (1 + 90 * eps)
    a
  }), local({
    a <- spd(6, 3)
    a[upper.tri(a)] <- a[upper.tri(a)] * (1 + 110 * eps)
    a
  })),
  list("sqrt", "corner check: NaN at (4, 1) | (2, 1)", off(sym4, 4, 1, NaN), off(sym4, 2, 1, NaN)),
  list("sqrt", "accepted by the guess: indefinite | positive definite", matrix(-0.9, 4, 4) + diag(1.9, 4), matrix(-0.3, 4, 4) + diag(1.3, 4))
)

# The 3 x 3 check's edge: bisect delta where |1 - c| crosses 1e-10.
local({
  lo <- 1e-6
  hi <- 1e-2
  for (i in 1:60) {
    mid <- sqrt(lo * hi)
    if (closed_form_check(near_singular_3(mid)) >= 1e-10) lo <- mid else hi <- mid
  }
  edges[[5]][[3]] <<- near_singular_3(lo)
  edges[[5]][[4]] <<- near_singular_3(hi)
})

rows <- list()
for (edge in edges) {
  for (side in 1:2) {
    a0 <- edge[[2 + side]]
    for (s in c(1, 1e-8, 1e-14)) {
      a <- a0 * s
      if (edge[[1]] == "inverse") {
        ours <- inverse_residual(inverseMatrix, a)
        peer <- inverse_residual(solve, a)
        cond <- if (anyNA(a)) NA else kappa(a, exact = TRUE)
      } else {
        ours <- root_residual(sqrtMatrix, a)
        peer <- if (anyNA(a)) NA else root_residual(expm::sqrtm, a)
        cond <- NA
      }
      rows[[length(rows) + 1]] <- data.frame(
        routine = edge[[1]], edge = edge[[2]], side = c("a", "b")[side], scale = s,
        condition = signif(cond, 2), ours = signif(ours, 2), peer = signif(peer, 2)
      )
    }
  }
}
table <- do.call(rbind, rows)
options(width = 200)
print(table, right = FALSE, row.names = FALSE)
