# Time of sqrtMatrix() on arguments with one NaN, against the same argument
# without it, measured side by side. A NaN that would make the Schur
# decomposition fail is refused up front; before that guard such calls spun
# in LAPACK (15 s at 100 x 100 with reference BLAS).
# Usage: Rscript bench/nan_positions.R [sizes...]   (default 100 500)
suppressMessages(library(Veltrisan))

sizes <- as.integer(commandArgs(trailingOnly = TRUE))
if (length(sizes) == 0) sizes <- c(100L, 500L)
reps <- 5L

time_call <- function(x) {
  t0 <- proc.time()[["elapsed"]]
  outcome <- tryCatch({
    sqrtMatrix(x)
    "result"
  }, error = function(e) conditionMessage(e))
  c(time = proc.time()[["elapsed"]] - t0, outcome = outcome)
}

rows <- list()
for (n in sizes) {
  set.seed(n)
  general <- matrix(rnorm(n * n), n)
  spd <- crossprod(matrix(rnorm(n * n), n)) / n + diag(n)
  mid <- n %/% 2
  cases <- list(
    list(matrix = "general", where = "upper (1, n/2)", pos = c(1, mid)),
    list(matrix = "general", where = "diagonal (n/2, n/2)", pos = c(mid, mid)),
    list(matrix = "general", where = "below (n, 1)", pos = c(n, 1)),
    list(matrix = "spd", where = "upper (1, n/2)", pos = c(1, mid)),
    list(matrix = "spd", where = "diagonal (n/2, n/2)", pos = c(mid, mid)),
    list(matrix = "spd", where = "below (n, 1)", pos = c(n, 1))
  )
  for (case in cases) {
    base <- if (case$matrix == "general") general else spd
    with_nan <- base
    with_nan[case$pos[1], case$pos[2]] <- NaN
    ratios <- numeric(reps)
    for (r in seq_len(reps)) {
      # Interleaved: the clean matrix, then the one with the NaN.
      clean <- time_call(base)
      utils::capture.output(nan <- time_call(with_nan), type = "message")
      ratios[r] <- as.numeric(nan[["time"]]) / max(as.numeric(clean[["time"]]), 1e-4)
    }
    rows[[length(rows) + 1]] <- data.frame(
      n = n, matrix = case$matrix, nan_at = case$where,
      clean_s = as.numeric(clean[["time"]]), nan_s = as.numeric(nan[["time"]]),
      median_ratio = round(median(ratios), 2), outcome = nan[["outcome"]]
    )
  }
}
res <- do.call(rbind, rows)
blas <- sessionInfo()$BLAS
cat("BLAS:", blas, "\n")
print(res, row.names = FALSE)

dir.create("bench/results", showWarnings = FALSE, recursive = TRUE)
md <- c(
  sprintf("BLAS: `%s`; %d interleaved repetitions; ratio = time with the NaN / time without.", blas, reps),
  "",
  "| n | matrix | NaN at | without (s) | with (s) | median ratio | outcome |",
  "|---|---|---|---|---|---|---|",
  sprintf("| %d | %s | %s | %.3f | %.3f | %.2f | %s |",
          res$n, res$matrix, res$nan_at, res$clean_s, res$nan_s, res$median_ratio, res$outcome)
)
writeLines(md, "bench/results/nan_positions.md")
