# Fails when a relative link or image of README.md names a file or folder
# that is not in the repository (the README is mostly read on a code host,
# where such a link is dead). Absolute URLs and in-page anchors are skipped.
# Usage: Rscript tools/check-links.R [FILE ...]   (default README.md)
files <- commandArgs(TRUE)
if (length(files) == 0) files <- "README.md"
bad <- character()
n <- 0L
for (file in files) {
  text <- paste(readLines(file, warn = FALSE), collapse = "\n")
  # Inline links and images: [text](target) or ![alt](target "title").
  targets <- regmatches(text, gregexpr("\\]\\(([^)[:space:]]+)", text))[[1]]
  targets <- sub("^\\]\\(", "", targets)
  targets <- targets[!grepl("^([a-z][a-z0-9+.-]*:|#)", targets)]
  paths <- file.path(dirname(file), sub("#.*$", "", targets))
  n <- n + length(paths)
  dead <- targets[!file.exists(paths)]
  if (length(dead) > 0) bad <- c(bad, paste0(file, ": ", dead))
}
if (length(bad) > 0) {
  stop("relative links to nothing in the repository:\n  ", paste(bad, collapse = "\n  "), call. = FALSE)
}
cat("check-links:", n, "relative links of", paste(files, collapse = ", "), "name files of the repository\n")
