# Fills a private pkgdown cache with the JavaScript libraries that pkgdown
# (>= 2.1) otherwise downloads from CDNs while it builds a Bootstrap 5 site,
# so that `make site` works where only the package registries are reachable.
# Run with R_USER_CACHE_DIR set to the private cache (the Makefile does):
# a user's own pkgdown cache is never touched.
#
# The libraries and their integrity hashes are read from the installed
# pkgdown. Each file comes from its npm package (`npm pack`) and must match
# pkgdown's hash, or the run fails. bootstrap-toc is on no registry: its
# place is taken by pkgdown/site/bootstrap-toc.js.
# Usage: R_USER_CACHE_DIR=DIR Rscript pkgdown/site-assets.R

if (!nzchar(Sys.getenv("R_USER_CACHE_DIR"))) stop("set R_USER_CACHE_DIR to a private cache directory")

# The cached_dependency(name, version, files) calls of pkgdown's list.
dependency_calls <- function(expr) {
  if (!is.call(expr)) return(list())
  here <- if (identical(expr[[1]], quote(cached_dependency))) list(expr) else list()
  c(here, unlist(lapply(as.list(expr)[-1], dependency_calls), recursive = FALSE))
}
calls <- dependency_calls(body(pkgdown:::external_dependencies))
if (length(calls) == 0) stop("found no cached dependencies in pkgdown ", packageVersion("pkgdown"))

# cdnjs library name -> npm package; files are under the package's dist/.
npm_names <- c(headroom = "headroom.js", clipboard.js = "clipboard", fuse.js = "fuse.js",
               autocomplete.js = "autocomplete.js", mark.js = "mark.js")
own_files <- c(bootstrap.toc.min.js = file.path("pkgdown", "site", "bootstrap-toc.js"))

npm_file <- function(url) {
  parts <- regmatches(url, regexec("ajax/libs/([^/]+)/([^/]+)/(.+)$", url))[[1]]
  if (length(parts) != 4 || !parts[2] %in% names(npm_names)) {
    stop("no npm package known for ", url)
  }
  list(package = paste0(npm_names[[parts[2]]], "@", parts[3]), path = file.path("dist", parts[4]))
}

work <- tempfile("site-assets")
dir.create(work)
fetched <- character()
unpack <- function(package) {
  if (!is.na(fetched[package])) return(fetched[[package]])
  out <- system2("npm", c("pack", "--silent", "--pack-destination", shQuote(work), package), stdout = TRUE)
  status <- attr(out, "status")
  tgz <- file.path(work, tail(out, 1))
  if (!is.null(status) || !file.exists(tgz)) stop("npm pack ", package, " failed")
  dir <- file.path(work, sub("\\.tgz$", "", basename(tgz)))
  utils::untar(tgz, exdir = dir)
  fetched[package] <<- file.path(dir, "package")
  fetched[[package]]
}

cache <- tools::R_user_dir("pkgdown", "cache")
for (call in calls) {
  args <- as.list(call)[-1]
  name <- eval(args$name)
  version <- eval(args$version)
  dir <- file.path(cache, name, version)
  dir.create(dir, recursive = TRUE, showWarnings = FALSE)
  for (file in eval(args$files)) {
    target <- file.path(dir, basename(file$url))
    if (file.exists(target)) next
    key <- make.names(basename(file$url))
    if (key %in% names(own_files)) {
      file.copy(own_files[[key]], target)
      cat("site-assets:", name, version, basename(target), "from", own_files[[key]], "\n")
      next
    }
    src <- npm_file(file$url)
    file.copy(file.path(unpack(src$package), src$path), target)
    # pkgdown's own check: stops on a hash mismatch.
    tryCatch(pkgdown:::check_integrity(target, file$integrity), error = function(e) {
      unlink(target)
      stop("integrity check failed for ", src$package, " ", src$path, ": ", conditionMessage(e))
    })
    cat("site-assets:", name, version, basename(target), "from npm", src$package, "(integrity ok)\n")
  }
}
unlink(work, recursive = TRUE)
