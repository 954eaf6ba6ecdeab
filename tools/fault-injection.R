# Puts one fault at a time into a copy of the package's sources, builds it
# and runs the test suite against it, and reports which test blocks each
# fault fails: a fault that fails none is a change of behaviour the suite
# does not see. The faults are tools/faults.csv's: each replaces one exact
# piece of a source file (found exactly once) by another. A fault whose
# `equivalent` column says why no input can tell it from the original is
# reported as such when nothing catches it.
#
# Usage: Rscript tools/fault-injection.R [FAULT ...]
#   FAULT: names from tools/faults.csv (default: all of them)
# Writes build/faults/report.csv (fault, blocks, caught, failed blocks) and
# exits non-zero when a fault without a stated equivalence is not caught.
# Runs max(1, cores %/% 3) faults at a time, each suite run on one core.
faults <- utils::read.csv(file.path("tools", "faults.csv"), stringsAsFactors = FALSE, comment.char = "#")
chosen <- commandArgs(trailingOnly = TRUE)
if (length(chosen) > 0) {
  unknown <- setdiff(chosen, faults$name)
  if (length(unknown) > 0) stop("unknown faults: ", paste(unknown, collapse = ", "), call. = FALSE)
  faults <- faults[faults$name %in% chosen, ]
}
work <- file.path("build", "faults")
unlink(work, recursive = TRUE)
dir.create(work, recursive = TRUE)
work <- normalizePath(work)
parts <- c("DESCRIPTION", "NAMESPACE", "NEWS.md", "R", "src", "inst", "man")

run_fault <- function(k) {
  fault <- faults[k, ]
  # "\n" in the table stands for a line break.
  fault$find <- gsub("\\n", "\n", fault$find, fixed = TRUE)
  fault$replace <- gsub("\\n", "\n", fault$replace, fixed = TRUE)
  dir <- file.path(work, fault$name)
  dir.create(file.path(dir, "pkg"), recursive = TRUE)
  dir.create(file.path(dir, "lib"))
  file.copy(parts, file.path(dir, "pkg"), recursive = TRUE)
  unlink(Sys.glob(file.path(dir, "pkg", "src", c("*.o", "*.so", "*.dll"))))
  path <- file.path(dir, "pkg", fault$file)
  text <- paste(readLines(path, warn = FALSE), collapse = "\n")
  found <- gregexpr(fault$find, text, fixed = TRUE)[[1]]
  if (length(found) != 1 || found[1] == -1) {
    return(list(error = sprintf("'%s' occurs %d times in %s", fault$find, sum(found > 0), fault$file)))
  }
  writeLines(sub(fault$find, fault$replace, text, fixed = TRUE), path)
  log <- file.path(dir, "install.log")
  status <- system2(file.path(R.home("bin"), "R"), c("CMD", "INSTALL", "--no-test-load", "-l", shQuote(file.path(dir, "lib")),
                                                     shQuote(file.path(dir, "pkg"))), stdout = log, stderr = log)
  if (status != 0) return(list(error = paste("the build failed:", tail(readLines(log), 1))))
  out <- file.path(dir, "failed.txt")
  script <- sprintf(paste(
    "Sys.setenv(NOT_CRAN = 'true'); library(testthat)",
    "r <- as.data.frame(test_dir('tests/testthat', package = 'Veltrisan', load_package = 'installed',",
    "  reporter = 'silent', stop_on_failure = FALSE, stop_on_warning = FALSE))",
    "writeLines(unique(paste0(r$file, ': ', r$test)[r$failed > 0 | r$error]), '%s')", sep = "\n"), out)
  status <- system2(file.path(R.home("bin"), "Rscript"), c("-e", shQuote(script)),
                    env = c(sprintf("R_LIBS=%s", file.path(dir, "lib")), "OPENBLAS_NUM_THREADS=1"),
                    stdout = file.path(dir, "suite.log"), stderr = file.path(dir, "suite.log"))
  if (!file.exists(out)) return(list(error = "the suite did not run"))
  list(failed = readLines(out))
}

results <- parallel::mclapply(seq_len(nrow(faults)), run_fault,
                              mc.cores = max(1L, parallel::detectCores() %/% 3L), mc.preschedule = FALSE)
report <- data.frame(fault = faults$name, what = faults$what, blocks = NA_integer_, verdict = NA_character_,
                     failed = NA_character_, stringsAsFactors = FALSE)
for (k in seq_len(nrow(faults))) {
  r <- results[[k]]
  if (!is.list(r) || !is.null(r$error)) {
    report$verdict[k] <- paste("not run:", if (is.list(r)) r$error else as.character(r))
    next
  }
  report$blocks[k] <- length(r$failed)
  report$failed[k] <- paste(r$failed, collapse = "; ")
  report$verdict[k] <- if (length(r$failed) > 0) {
    "caught"
  } else if (nzchar(faults$equivalent[k])) {
    paste("equivalent:", faults$equivalent[k])
  } else {
    "NOT CAUGHT"
  }
}
utils::write.csv(report, file.path(work, "report.csv"), row.names = FALSE)
for (k in seq_len(nrow(report))) {
  cat(sprintf("%-28s %-11s %s\n", report$fault[k],
              if (is.na(report$blocks[k])) "-" else sprintf("%d blocks", report$blocks[k]), report$verdict[k]))
  if (!is.na(report$blocks[k]) && report$blocks[k] > 0) cat(sprintf("    %s\n", strsplit(report$failed[k], "; ")[[1]]), sep = "")
}
bad <- !(report$verdict == "caught" | startsWith(report$verdict, "equivalent"))
cat(sprintf("fault-injection: %d of %d faults caught, %d equivalent, %d not caught or not run\n",
            sum(report$verdict == "caught"), nrow(report), sum(startsWith(report$verdict, "equivalent")), sum(bad)))
quit(status = if (any(bad)) 1 else 0)
