# Fails when README.md's "When to use what" table and its speed table
# disagree on who is faster where: for each row of the speed table (our
# time over the peer's at n = 1000), the configurations whose ratio is
# above 1 must be those where the matching when-to-use row says the peer is
# faster at n = 1000, and the ratios of the root of a covariance in mixed
# units must lie within the span its row gives.
# Usage: Rscript tools/check-readme-claims.R [README.md]
args <- commandArgs(trailingOnly = TRUE)
readme <- readLines(if (length(args) >= 1) args[1] else "README.md", warn = FALSE)

# A markdown table's rows under the heading given, as a character matrix.
table_under <- function(heading) {
  start <- match(heading, readme)
  if (is.na(start)) stop("README.md has no heading ", heading, call. = FALSE)
  rows <- readme[start:length(readme)]
  first <- which(startsWith(rows, "|"))[1]
  last <- first + which(!startsWith(rows[first:length(rows)], "|"))[1] - 2
  cells <- strsplit(rows[(first + 2):last], "|", fixed = TRUE)
  do.call(rbind, lapply(cells, function(r) trimws(r[-1])))
}
speed <- table_under("## Speed")
uses <- table_under("## When to use what")
configs <- c("REF", "1T", "MT")

# Speed-table route: the when-to-use row it is claimed in ("You need").
rows <- c(
  "general inverse" = "the inverse of a general matrix",
  "positive definite inverse" = "the inverse of a covariance",
  "positive definite root" = "the root of a well-scaled positive definite matrix",
  "general root" = "the root of a general matrix"
)
graded <- c("root of a covariance in mixed units" = "the root of a covariance in mixed units")
problems <- character()
for (k in seq_len(nrow(speed))) {
  route <- speed[k, 1]
  ratio <- setNames(as.numeric(speed[k, 3:5]), configs)
  key <- names(c(rows, graded))[startsWith(route, names(c(rows, graded)))]
  if (length(key) != 1) {
    problems <- c(problems, sprintf("speed row '%s' has no when-to-use row to check", route))
    next
  }
  claim <- uses[uses[, 1] == c(rows, graded)[[key]], 3]
  if (length(claim) != 1) {
    problems <- c(problems, sprintf("no when-to-use row '%s'", c(rows, graded)[[key]]))
    next
  }
  if (key %in% names(graded)) {
    costs <- as.numeric(regmatches(claim, regexec("costs ([0-9.]+) to ([0-9.]+) times", claim))[[1]][2:3])
    if (anyNA(costs) || any(ratio < costs[1] | ratio > costs[2])) {
      problems <- c(problems, sprintf("'%s': ratios %s outside the row's span '%s'", route,
                                      paste(ratio, collapse = ", "), claim))
    }
    next
  }
  said <- vapply(configs, function(config) {
    at <- regmatches(claim, regexec(paste0("on ", config, " at n = ([0-9, and to]+)"), claim))[[1]]
    length(at) == 2 && grepl("\\b1000\\b", at[2])
  }, TRUE)
  faster <- ratio > 1
  if (!identical(unname(said), unname(faster))) {
    problems <- c(problems, sprintf("'%s': the peer is faster at n = 1000 on %s by the speed table, on %s by the when-to-use row",
                                    route, paste(configs[faster], collapse = " "), paste(configs[said], collapse = " ")))
  }
}
if (length(problems) > 0) {
  cat(paste("check-readme-claims:", problems), sep = "\n", file = stderr())
  quit(status = 1)
}
cat("check-readme-claims: the when-to-use and speed tables agree\n")
