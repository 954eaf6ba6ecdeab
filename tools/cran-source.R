# Downloads the source tarball of one release of a CRAN package: the current
# one from src/contrib, an older one from CRAN's archive.
# Usage: Rscript tools/cran-source.R PACKAGE VERSION DESTFILE
args <- commandArgs(trailingOnly = TRUE)
if (length(args) != 3) stop("usage: Rscript tools/cran-source.R PACKAGE VERSION DESTFILE")
repos <- getOption("repos")[["CRAN"]]
if (identical(repos, "@CRAN@")) repos <- "https://cloud.r-project.org"
file <- paste0(args[1], "_", args[2], ".tar.gz")
urls <- c(file.path(repos, "src/contrib", file), file.path(repos, "src/contrib/Archive", args[1], file))
for (url in urls) {
  got <- tryCatch(download.file(url, args[3], quiet = TRUE) == 0, error = function(e) FALSE, warning = function(w) FALSE)
  if (got) quit(status = 0)
}
stop("cannot download ", file, " from ", repos)
