# Plots the square root's accuracy in each variable's own units (bench/units.R's
# results) as a user reads it: a panel per family of symmetric matrices
# (bench/units-families.R), the worst residual over the seeds and orders 4
# to 100 against the decades D that the standard deviations span, for this
# package's root, the root from eigen() and expm::sqrtm; the promised bound
# (10 n eps at n = 100) and 1 (every digit lost) drawn as lines. Earlier
# builds are left to the Benchmarks article's before/after table.
# Usage: Rscript bench/units-plot.R [RESULTS [FIGURE]]
args <- commandArgs(trailingOnly = TRUE)
results <- if (length(args) >= 1) args[1] else file.path("bench", "results", "units", "accuracy-in-units.csv")
figure <- if (length(args) >= 2) args[2] else file.path("man", "figures", "accuracy-in-units.png")
u <- read.csv(results, stringsAsFactors = FALSE)
source(file.path("bench", "units-families.R"))
families <- symmetric_families[names(symmetric_families) %in% u$family]
methods <- c(Veltrisan = "Veltrisan", `eigen()` = "the root from eigen()", `expm::sqrtm` = "expm::sqrtm")
u <- u[u$family %in% names(families) & u$method %in% names(methods) & u$n >= 4 & u$n <= 100, ]
worst <- aggregate(worst ~ family + decades + method, u, max)
style <- data.frame(method = names(methods), col = c("#000000", "#E69F00", "#0072B2"), lty = 1:3,
                    pch = c(19, 17, 15), stringsAsFactors = FALSE)
eps <- .Machine$double.eps
bound <- 10 * 100 * eps
# 1000 pixels wide at 100 pixels an inch: every text at 11 points or more
# where a page shows the figure at its own size. The precision matrices
# from solve() are held to their own bound, 1e-10 (the route table).
bounds <- c(precision = 1e-10)
png(figure, width = 1000, height = 820, res = 100, pointsize = 12)
par(mfrow = c(2, ceiling(length(families) / 2)), mar = c(4.5, 4.5, 3, 1), oma = c(6, 0, 2.5, 0))
par(cex = 1) # mfrow shrinks text to 0.83 otherwise
ylim <- range(c(worst$worst, eps, 1), na.rm = TRUE)
for (family in names(families)) {
  plot(range(worst$decades), ylim, log = "y", type = "n", xlab = "decades the standard deviations span",
       main = families[[family]], cex.main = 1, ylab = "worst residual in units", xaxt = "n")
  axis(1, at = sort(unique(worst$decades)))
  abline(h = 1, col = "grey50", lty = 2)
  own <- if (family %in% names(bounds)) bounds[[family]] else bound
  abline(h = own, col = "#CC79A7", lwd = 2)
  if (family %in% names(bounds)) {
    text(min(worst$decades), own, sprintf("its bound, %g", own), adj = c(0, -0.4), col = "#CC79A7")
  }
  for (i in rev(seq_len(nrow(style)))) {
    s <- worst[worst$family == family & worst$method == style$method[i], ]
    s <- s[order(s$decades), ]
    lines(s$decades, s$worst, col = style$col[i], lty = style$lty[i], pch = style$pch[i],
          lwd = if (i == 1) 2.5 else 2, type = "b")
  }
}
par(fig = c(0, 1, 0, 1), oma = c(0, 0, 0, 0), mar = c(0, 0, 0, 0), new = TRUE)
plot.new()
legend("bottom", legend = c(unname(methods), "promised bound (10 n eps at n = 100)", "1: every digit lost"),
       ncol = 2, bty = "n", col = c(style$col, "#CC79A7", "grey50"),
       lty = c(style$lty, 1, 2), pch = c(style$pch, NA, NA), lwd = 2)
mtext(sprintf("Root of a covariance: worst max |Y Y - S| / sqrt(S[i, i] S[j, j]), orders 4 to 100, %d seeds",
              max(u$seeds)), side = 3, line = -1.8, cex = 1.1)
invisible(dev.off())
cat("units-plot:", figure, "\n")
