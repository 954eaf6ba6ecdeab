# Soak: many calls mixing every success and failure path (the coercion jumps
# included) must leave R's memory in use flat: nothing stays preserved, the
# protect stack stays balanced, no native memory is kept.
# Usage: Rscript reliability/soak.R [calls]
source(file.path("reliability", "common.R"))
source(file.path("reliability", "paths.R"))

args <- as.integer(commandArgs(trailingOnly = TRUE))
calls <- if (length(args) >= 1) args[1] else 100000L

rss_mb <- function() {
  status <- readLines("/proc/self/status")
  as.numeric(gsub("[^0-9]", "", grep("^VmRSS:", status, value = TRUE))) / 1024
}
cells <- function() {
  g <- gc(full = TRUE)
  g[, "used"]
}

warn_2 <- function(path) {
  op <- options(warn = 2)
  on.exit(options(op))
  outcome(path)
}

run <- function(n) {
  for (i in seq_len(n)) {
    path <- paths[[(i - 1L) %% length(paths) + 1L]]
    if (i %% 7L == 0L) warn_2(paths[["inverse: complex with warning"]]) else outcome(path)
  }
}

# Everything the calls write to the error console: the one symmetry warning,
# and R's own "stack imbalance" report if the protect stack were unbalanced.
# They go to a file, so that collecting them takes no R memory.
log <- tempfile()
con <- file(log, open = "wt")
sink(con, type = "message")
{
  run(length(paths) * 20L) # warm-up: caches, lazy loading
  start_cells <- cells()
  start_rss <- rss_mb()
  t0 <- proc.time()[["elapsed"]]
  run(calls)
  elapsed <- proc.time()[["elapsed"]] - t0
  end_cells <- cells()
  end_rss <- rss_mb()
}
sink(type = "message")
close(con)
console <- readLines(log)

grown <- end_cells - start_cells
imbalance <- sum(grepl("stack imbalance", console))
unexpected <- setdiff(unique(console), c("", "warning: sqrtmat(): given matrix is not symmetric"))
cat(sprintf("soak: %d calls in %.1f s; cells grown: Ncells %+d, Vcells %+d; RSS %+.1f MB\n",
            calls, elapsed, as.integer(grown[1]), as.integer(grown[2]), end_rss - start_rss))
ok <- grown[1] < 2000 && grown[2] < 20000 && end_rss - start_rss < 50 &&
  imbalance == 0 && length(unexpected) == 0
if (!ok) {
  cat("soak: memory or protect stack not flat\n")
  if (length(unexpected)) cat("unexpected console output:", head(unexpected), sep = "\n  ")
  quit(status = 1)
}
cat("soak: flat\n")
