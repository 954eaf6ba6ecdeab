# Where the graded route's time goes, step by step, and what a Jacobi loop
# of our own (bench/row-cyclic-jacobi.cpp: row-cyclic, checked for an
# interrupt every 5e6 elements of work) costs beside dgesvj on the same
# preconditioned factor. For each size and graded kind (8 decades), rounds
# that time Veltrisan's route (dgejsv), the steps with dgesvj and the steps
# with the own loop once each, in a shuffled order; the file keeps the
# medians of each step's seconds and of the ratios within a round, the
# sweeps, the residual in units |D^-1 (Y Y - S) D^-1| / eps and the largest
# distance from Veltrisan's root in units. Then, at the largest size, how
# long an interrupt takes to end a call of the own loop when it arrives at
# a given second of it (`latency`), the time-dependent part of the run.
# Usage: Rscript bench/row-cyclic-jacobi.R OUTFILE
#   ROW_CYCLIC_SIZES (comma list; default 500,1000,1500), ROW_CYCLIC_ROUNDS (3).
suppressMessages(library(Veltrisan))
out <- commandArgs(trailingOnly = TRUE)
if (length(out) != 1) stop("usage: Rscript bench/row-cyclic-jacobi.R OUTFILE")
sizes <- as.numeric(strsplit(Sys.getenv("ROW_CYCLIC_SIZES", "500,1000,1500"), ",")[[1]])
rounds <- as.integer(Sys.getenv("ROW_CYCLIC_ROUNDS", "3"))
source(file.path("tests", "testthat", "helper-route-matrices.R"))
Rcpp::sourceCpp(file.path("bench", "row-cyclic-jacobi.cpp"), cacheDir = file.path(tempdir(), "row-cyclic"))
eps <- .Machine$double.eps
in_units <- function(y, s) {
  d <- sqrt(diag(s))
  max(abs((y / d) %*% (t(t(y) / d)) - s / outer(d, d))) / eps
}
apart <- function(y, y0) max(abs(y - y0) / sqrt(outer(diag(y0), diag(y0))))

rows <- list()
set.seed(1)
for (n in sizes) {
  for (kind in c("ar_0.9", "factor")) {
    s <- structured_covariance(kind, n, 8, seed = n)
    cells <- list()
    for (round in seq_len(rounds)) {
      cell <- list()
      for (method in sample(c("route", "dgesvj", "own"))) {
        t0 <- proc.time()[["elapsed"]]
        value <- if (method == "route") Re(sqrtMatrix(s)) else row_cyclic_root(s, own = method == "own")
        cell[[method]] <- list(seconds = proc.time()[["elapsed"]] - t0, value = value)
      }
      cells[[round]] <- cell
    }
    y0 <- cells[[1]]$route$value
    for (method in c("dgesvj", "own")) {
      steps <- sapply(cells, function(cell) cell[[method]]$value$seconds)
      last <- cells[[1]][[method]]$value
      rows[[length(rows) + 1]] <- data.frame(
        n = n, kind = kind, method = method,
        t(apply(steps, 1, median)),
        seconds = median(sapply(cells, function(cell) cell[[method]]$seconds)),
        over_route = median(sapply(cells, function(cell) cell[[method]]$seconds / cell$route$seconds)),
        jacobi_over_dgesvj = median(sapply(cells, function(cell) cell$own$value$seconds[["jacobi"]] /
                                                                 cell$dgesvj$value$seconds[["jacobi"]])),
        sweeps = last$sweeps, residual_eps = in_units(last$root, s), route_residual_eps = in_units(y0, s),
        from_route = apart(last$root, y0)
      )
    }
  }
}
result <- do.call(rbind, rows)

# Interrupts at the largest size, sent by a forked child at a given second.
n <- max(sizes)
s <- structured_covariance("factor", n, 8, seed = n)
pid <- Sys.getpid()
latency <- vapply(c(0.5, 1, 2, 4), function(at) {
  job <- parallel::mcparallel({
    Sys.sleep(at)
    tools::pskill(pid, tools::SIGINT)
    Sys.time()
  })
  ended <- tryCatch({
    row_cyclic_root(s, own = TRUE)
    NA
  }, interrupt = function(e) Sys.time())
  sent <- parallel::mccollect(job)[[1]]
  as.numeric(difftime(ended, sent, units = "secs"))
}, 0)
attr(result, "latency") <- latency
lines <- c(
  sprintf("# Rscript bench/row-cyclic-jacobi.R, %s, %s, %s, %d rounds; interrupt latency (s) at n = %d for signals 0.5, 1, 2 and 4 s into a call: %s",
          format(Sys.Date()), La_library(), R.version.string, rounds, n, paste(sprintf("%.2f", latency), collapse = ", ")),
  utils::capture.output(utils::write.csv(result, stdout(), row.names = FALSE))
)
writeLines(lines, out)
print(result, digits = 3)
cat("interrupt latency (s):", sprintf("%.2f", latency), "\n")
