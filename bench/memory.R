# Peak memory of one call above the argument, in a fresh R process each:
# bytes, and units of n^2 doubles.
# Usage: Rscript bench/memory.R [n] [label] [outdir]
args <- commandArgs(trailingOnly = TRUE)
peak_n <- if (length(args) >= 1) as.integer(args[1]) else 2000L
label <- if (length(args) >= 2) args[2] else "REF"
outdir <- if (length(args) >= 3) args[3] else file.path("build", "bench-quick")
dir.create(outdir, recursive = TRUE, showWarnings = FALSE)

peak <- function(routine) {
  code <- sprintf('
    suppressMessages(library(Veltrisan))
    kb <- function(f) as.numeric(gsub("[^0-9]", "", grep(paste0("^", f, ":"), readLines("/proc/self/status"), value = TRUE)))
    set.seed(2); a <- crossprod(matrix(rnorm(%1$d^2), %1$d)) / %1$d + diag(%1$d); a[1, 2] <- a[1, 2] + 1
    invisible(%2$s(diag(2))); invisible(gc())
    writeLines("5", "/proc/self/clear_refs")
    base <- kb("VmRSS"); r <- %2$s(a); cat(kb("VmHWM") - base)', peak_n, routine)
  # A fixed mmap threshold: every large block is mapped on allocation and
  # unmapped on free, so freed memory never hides in the resident size.
  env <- c("MALLOC_MMAP_THRESHOLD_=131072", "MALLOC_TRIM_THRESHOLD_=131072")
  as.numeric(system2(file.path(R.home("bin"), "Rscript"), c("-e", shQuote(code)),
                     stdout = TRUE, env = env)) * 1024
}
memory <- data.frame(
  config = label, n = peak_n, routine = c("inverseMatrix", "sqrtMatrix"),
  peak_bytes = c(peak("inverseMatrix"), peak("sqrtMatrix"))
)
memory$n2_doubles <- round(memory$peak_bytes / (8 * peak_n^2), 2)

write.csv(memory, file.path(outdir, sprintf("memory-%s.csv", label)), row.names = FALSE)
print(memory, row.names = FALSE)
