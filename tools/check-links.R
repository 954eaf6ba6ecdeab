# Fails when a relative link or image of README.md names a file or folder
# that is not in the repository (the README is mostly read on a code host,
# where such a link is dead). Absolute URLs and in-page anchors are skipped.
# It also fails when a file names a minimum version, "Pkg (>= x.y)", that
# differs from DESCRIPTION's for that package (or R).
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
# Minimum versions as DESCRIPTION states them.
description <- read.dcf("DESCRIPTION")[1, ]
stated <- unlist(strsplit(description[intersect(names(description), c("Depends", "Imports", "LinkingTo", "Suggests"))], ","))
stated <- regmatches(stated, regexpr("[A-Za-z][A-Za-z0-9.]* *\\(>= *[^)]+\\)", stated))
minimum <- function(entries) setNames(sub(".*>= *([^)]+)\\)", "\\1", entries), sub(" *\\(.*", "", entries))
stated <- minimum(stated)
versions <- 0L
for (file in files) {
  text <- paste(readLines(file, warn = FALSE), collapse = "\n")
  named <- minimum(regmatches(text, gregexpr("[A-Za-z][A-Za-z0-9.]* \\(>= [^)]+\\)", text))[[1]])
  versions <- versions + length(named)
  for (pkg in names(named)) {
    if (!identical(unname(named[pkg]), unname(stated[pkg]))) {
      bad <- c(bad, sprintf("%s: %s (>= %s), DESCRIPTION says %s", file, pkg, named[pkg], stated[pkg]))
    }
  }
}
if (length(bad) > 0) {
  stop("relative links to nothing in the repository, or versions unlike DESCRIPTION's:\n  ", paste(bad, collapse = "\n  "), call. = FALSE)
}
cat("check-links:", n, "relative links of", paste(files, collapse = ", "), "name files of the repository;",
    versions, "minimum versions agree with DESCRIPTION\n")
