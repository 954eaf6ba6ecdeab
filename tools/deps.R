# Installs the CRAN packages that are missing or older than required.
# Usage: Rscript tools/deps.R [group ...]   (groups: core, dev, bench)

required <- list(
  core = c(Rcpp = "1.1.1", RcppArmadillo = "15.0.0", testthat = "3.0.0"),
  dev = c(roxygen2 = "7.0.0"),
  bench = c(bench = "1.1.0", expm = "0.999", pracma = "2.0")
)

groups <- commandArgs(trailingOnly = TRUE)
if (length(groups) == 0) groups <- c("core", "dev")
wanted <- unlist(unname(required[groups]))

outdated <- function(pkg, version) {
  have <- tryCatch(utils::packageVersion(pkg), error = function(e) NULL)
  is.null(have) || have < version
}
todo <- names(wanted)[mapply(outdated, names(wanted), wanted)]

if (length(todo) > 0) {
  lib <- .libPaths()[1]
  if (file.access(lib, 2) != 0) {
    lib <- Sys.getenv("R_LIBS_USER")
    dir.create(lib, recursive = TRUE, showWarnings = FALSE)
    .libPaths(c(lib, .libPaths()))
  }
  repos <- getOption("repos")
  if (is.null(repos) || identical(unname(repos["CRAN"]), "@CRAN@")) {
    repos <- c(CRAN = "https://cloud.r-project.org")
  }
  message("Installing ", paste(todo, collapse = ", "), " into ", lib)
  utils::install.packages(
    todo,
    lib = lib, repos = repos,
    Ncpus = max(1L, parallel::detectCores() - 1L)
  )
  still <- names(wanted)[mapply(outdated, names(wanted), wanted)]
  if (length(still) > 0) {
    stop("could not install: ", paste(still, collapse = ", "), call. = FALSE)
  }
}
