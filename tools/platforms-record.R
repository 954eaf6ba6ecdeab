# Keeps the platforms of one CI run. `record` copies the platform lines that
# .ci/run collected (DIR/ci-platforms.csv, with DIR/ci-run.csv and
# DIR/ci-results.csv; DIR is build/ unless given) into
# platforms/ci-record.csv, refusing a run with a failed step or of a tree
# that git does not hold, and then writes cran-comments.md's environments
# from the record; `check` fails when cran-comments.md does not match the
# record (make check-generated). The Reliability article formats its
# platform table with platform_table().
# Usage: Rscript tools/platforms-record.R record [DIR]   (make platforms-record)
#        Rscript tools/platforms-record.R check

record_file <- "platforms/ci-record.csv"
comments_file <- "cran-comments.md"
begin_mark <- "<!-- environments: written by make platforms-record from platforms/ci-record.csv -->"
end_mark <- "<!-- end of environments -->"

read_table <- function(path) {
  if (!file.exists(path)) stop("platforms-record: ", path, " not found", call. = FALSE)
  read.csv(path, colClasses = "character", na.strings = character())
}

# "commit 1a2b3c4, started 2026-12-24 09:40 UTC on 15 cores", from a row of
# ci-run.csv or of the record.
run_label <- function(run) {
  paste0("commit ", run$commit, if (run$tree != "clean") " (with changes not committed)",
         ", started ", sub("T(..:..).*$", " \\1 UTC", run$started), " on ", run$cores, " cores")
}

# ", 15 threads" for a BLAS whose threads the line gives, else "".
threads_text <- function(threads) {
  ifelse(!nzchar(threads), "",
         ifelse(grepl("^[0-9]+$", threads),
                paste0(", ", threads, ifelse(threads == "1", " thread", " threads")),
                paste0(", threads: ", threads)))
}

# One row a platform line, in words: the columns of the article's table.
platform_table <- function(rows) {
  data.frame(
    step = paste0("`", rows$step, "`"),
    ran = rows$ran,
    r = rows$r,
    system = paste0(rows$processor, ", ", rows$os),
    compiler = paste(rows$compiler, "with", rows$cxx_library),
    instrumentation = rows$instrumentation,
    blas = paste0(ifelse(rows$blas == rows$lapack, rows$blas, paste0(rows$blas, "; ", rows$lapack)),
                  threads_text(rows$blas_threads)),
    check.names = FALSE
  )
}

# The Markdown list of one kind of run.
environment_list <- function(rows) {
  blas <- ifelse(rows$blas == rows$lapack, paste("BLAS and LAPACK", rows$blas),
                 paste0("BLAS ", rows$blas, ", LAPACK ", rows$lapack))
  under <- ifelse(rows$instrumentation == "none", "", paste0(", under ", rows$instrumentation))
  paste0("* R ", rows$r, " on ", rows$processor, ", ", rows$os, "; ", rows$compiler, " with ",
         rows$cxx_library, "; ", blas, threads_text(rows$blas_threads), " (`", rows$step, "`", under, ")")
}

# What each kind of platform line ("ran") shows, as said before its list.
# A line of another kind stops the writing: it would have no place.
kinds <- c(
  "R CMD check" = paste(
    "`R CMD check --as-cran` (offline: without the CRAN incoming checks and",
    "without the PDF manual) gives 0 errors, 0 warnings and 0 notes on:"
  ),
  "test suite" = "The test suite passes on:",
  "compile, link, C-runtime probe under wine" = paste(
    "The library compiles and links for 64-bit Windows, and the C runtime's",
    "complex square root gives glibc's results under wine; the suite has not",
    "been run on Windows:"
  )
)

environments <- function(record) {
  unknown <- setdiff(record$ran, names(kinds))
  if (length(unknown)) {
    stop("platforms-record: no heading for platform lines of kind ", toString(unknown), call. = FALSE)
  }
  run <- record[1, ]
  lists <- lapply(intersect(names(kinds), record$ran), function(kind) {
    c("", strwrap(kinds[[kind]], 72), "", environment_list(record[record$ran == kind, ]))
  })
  c(
    begin_mark,
    paste0("These are the environments of the CI run (`.ci/run`) of ", run_label(run),
           ", in which all ", run$steps, " steps passed."),
    unlist(lists),
    end_mark
  )
}

# cran-comments.md with its environments written from the record.
rendered_comments <- function() {
  lines <- readLines(comments_file)
  begin <- match(begin_mark, lines)
  end <- match(end_mark, lines)
  if (is.na(begin) || is.na(end) || end < begin) {
    stop("platforms-record: ", comments_file, " lacks the environment marks", call. = FALSE)
  }
  c(lines[seq_len(begin - 1)], environments(read_table(record_file)), lines[-seq_len(end)])
}

record <- function(dir) {
  run <- read_table(file.path(dir, "ci-run.csv"))
  results <- read_table(file.path(dir, "ci-results.csv"))
  platforms <- read_table(file.path(dir, "ci-platforms.csv"))
  failed <- results$step[results$status != "passed"]
  if (length(failed)) stop("platforms-record: steps failed in that run: ", toString(failed), call. = FALSE)
  if (run$tree != "clean") stop("platforms-record: that run was of a modified tree", call. = FALSE)
  if (system2("git", c("merge-base", "--is-ancestor", run$commit, "HEAD")) != 0) {
    stop("platforms-record: commit ", run$commit, " is not in this branch's history", call. = FALSE)
  }
  if (nrow(platforms) == 0) stop("platforms-record: that run printed no platform line", call. = FALSE)
  kept <- cbind(run[rep(1, nrow(platforms)), c("commit", "tree", "started", "cores")],
                steps = as.character(nrow(results)), platforms)
  write.csv(kept, record_file, row.names = FALSE)
  writeLines(rendered_comments(), comments_file)
  message("platforms-record: ", nrow(kept), " platform lines of the run of ", run$commit,
          " in ", record_file, "; ", comments_file, " written from them")
}

if (sys.nframe() == 0L) {
  args <- commandArgs(TRUE)
  mode <- if (length(args)) args[1] else ""
  if (mode == "record") {
    record(if (length(args) > 1) args[2] else "build")
  } else if (mode == "check") {
    if (!identical(rendered_comments(), readLines(comments_file))) {
      stop(comments_file, " does not match ", record_file, ": run make platforms-record", call. = FALSE)
    }
  } else {
    stop("usage: Rscript tools/platforms-record.R record [DIR] | check", call. = FALSE)
  }
}
