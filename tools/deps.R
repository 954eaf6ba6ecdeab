# Installs the CRAN packages that are missing or older than required (the
# system programs that targets run are tools/system-deps.sh's).
# Usage: Rscript tools/deps.R [group ...]
#   run:   what building and running the package needs (Rcpp, RcppArmadillo)
#   check: the test and documentation tools of `make check`
#   bench: the benchmarks' peers and timer
#   website: the documentation site's builder
#   coverage: covr, for `make coverage`
#
# The run group always comes from CRAN, and builds without system libraries.
# For the tools, as root on Debian or Ubuntu, Debian's prebuilt r-cran-*
# package is taken where its version serves; otherwise the tool is built from
# CRAN, and the system libraries that its dependencies' builds need are
# installed with apt-get first. Without root or apt-get, a missing system
# library stops the run before anything is built, with one message naming
# the packages to install on Debian/Ubuntu, Fedora and macOS.

# Every version comes from DESCRIPTION: the run group is Imports and
# LinkingTo, the check group is Suggests and the roxygen2 that wrote man/,
# and each tool group is the r-lib field Config/Needs/<group>.
# base R's read.dcf(), not desc: this script installs the packages, desc
# among them, on a machine that has none of them yet.
description <- read.dcf("DESCRIPTION")[1, ]
field <- function(name) if (name %in% names(description)) description[[name]] else ""
# "pkgA (>= 1.2), pkgB" gives c(pkgA = "1.2", pkgB = "0").
parse_needs <- function(text) {
  entries <- trimws(unlist(strsplit(text, ",")))
  entries <- entries[nzchar(entries)]
  pkgs <- sub("^([A-Za-z0-9.]+).*$", "\\1", entries)
  versions <- ifelse(grepl(">=", entries), sub("^.*>=\\s*([^)[:space:]]+).*$", "\\1", entries), "0")
  versions <- setNames(versions, pkgs)
  versions[setdiff(names(versions), "R")]
}
needs <- function(...) {
  out <- parse_needs(paste(vapply(c(...), field, ""), collapse = ","))
  out[!duplicated(names(out))]
}
roxygen_version <- function() {
  recorded <- field("Config/roxygen2/version")
  if (nzchar(recorded)) recorded else "7.0.0"
}

# Config/Needs/website names evaluate, which pkgdown only suggests: pkgdown
# runs the examples with it, and Debian 12's evaluate 0.20 cannot.
required <- list(
  run = needs("Imports", "LinkingTo"),
  check = c(needs("Suggests"), roxygen2 = roxygen_version()),
  bench = needs("Config/Needs/bench"),
  website = needs("Config/Needs/website"),
  coverage = needs("Config/Needs/coverage")
)

# System libraries that the CRAN builds of these packages need, with the
# pkg-config module that shows them installed.
system_libs <- list(
  xml2 = list(pc = "libxml-2.0", debian = "libxml2-dev", fedora = "libxml2-devel", macos = "libxml2"),
  fs = list(pc = "libuv", debian = "libuv1-dev", fedora = "libuv-devel", macos = "libuv"),
  openssl = list(pc = "openssl", debian = "libssl-dev", fedora = "openssl-devel", macos = "openssl"),
  curl = list(pc = "libcurl", debian = "libcurl4-openssl-dev", fedora = "libcurl-devel", macos = "curl"),
  systemfonts = list(
    pc = c("fontconfig", "freetype2"), debian = c("libfontconfig1-dev", "libfreetype-dev"),
    fedora = c("fontconfig-devel", "freetype-devel"), macos = "freetype"
  ),
  textshaping = list(
    pc = c("harfbuzz", "fribidi"), debian = c("libharfbuzz-dev", "libfribidi-dev"),
    fedora = c("harfbuzz-devel", "fribidi-devel"), macos = c("harfbuzz", "fribidi")
  ),
  ragg = list(
    pc = c("freetype2", "libpng", "libtiff-4", "libjpeg", "libwebp"),
    debian = c("libfreetype-dev", "libpng-dev", "libtiff-dev", "libjpeg-dev", "libwebp-dev"),
    fedora = c("freetype-devel", "libpng-devel", "libtiff-devel", "libjpeg-turbo-devel", "libwebp-devel"),
    macos = c("freetype", "libpng", "libtiff", "jpeg", "webp")
  )
)

groups <- commandArgs(trailingOnly = TRUE)
if (length(groups) == 0) groups <- "run"
unknown <- setdiff(groups, names(required))
if (length(unknown) > 0) stop("unknown group: ", paste(unknown, collapse = ", "), call. = FALSE)

outdated <- function(wanted) {
  old <- vapply(names(wanted), function(pkg) {
    have <- tryCatch(utils::packageVersion(pkg), error = function(e) NULL)
    is.null(have) || have < wanted[[pkg]]
  }, logical(1))
  wanted[old]
}

is_root <- function() identical(unname(Sys.info()["effective_user"]), "root")
on_debian <- function() nzchar(Sys.which("apt-get")) && nzchar(Sys.which("dpkg-query"))
# apt-get update fails as a whole when any one source fails (an expired key,
# a repository that has moved), yet it still refreshes the lists of the
# others: each failing source is named in apt's own words, and the lists apt
# has are used. A package that they then cannot provide takes the CRAN route.
apt_updated <- FALSE
apt_update <- function() {
  if (apt_updated) return(invisible())
  out <- suppressWarnings(system2("apt-get", c("-qq", "update"), stdout = TRUE, stderr = TRUE,
                                  env = "DEBIAN_FRONTEND=noninteractive"))
  status <- attr(out, "status")
  if (!is.null(status) && status != 0) {
    failed <- grep("^E: ", out, value = TRUE)
    failed <- failed[!grepl("^E: Some index files failed to download", failed)]
    if (length(failed) == 0) failed <- utils::tail(out, 1)
    for (line in failed) message("apt-get update: ", line, " (using the lists apt has)")
  }
  apt_updated <<- TRUE
}
# Installs Debian packages; FALSE when apt-get fails.
apt_get <- function(debs) {
  apt_update()
  message("apt-get install ", paste(debs, collapse = " "))
  args <- c("-qq", "-o", "Dpkg::Use-Pty=0", "install", "-y", "--no-install-recommends", debs)
  system2("apt-get", args, env = "DEBIAN_FRONTEND=noninteractive") == 0
}
deb_installed <- function(deb) {
  status <- suppressWarnings(system2("dpkg-query", c("-W", "-f='${Status}'", deb),
                                     stdout = TRUE, stderr = FALSE))
  length(status) > 0 && grepl("install ok installed", status[1])
}
# Debian's candidate version of r-cran-<pkg> in R's form (1:2.3.4-1 gives
# 2.3.4, 15.6.2-1-1 gives 15.6.2-1, 3.6.1+dfsg-1 gives 3.6.1), or NA.
deb_candidate <- function(pkg) {
  apt_update()
  out <- suppressWarnings(system2("apt-cache", c("policy", paste0("r-cran-", tolower(pkg))),
                                  stdout = TRUE, stderr = FALSE))
  cand <- sub("^ *Candidate: *", "", grep("^ *Candidate:", out, value = TRUE))
  if (length(cand) == 0 || cand == "(none)") return(NA_character_)
  sub("[+~].*$", "", sub("-[^-]*$", "", sub("^[0-9]+:", "", cand)))
}

missing_system <- function(what, entries) {
  debs <- unique(unlist(lapply(entries, `[[`, "debian")))
  if (is_root() && on_debian() && apt_get(debs)) return(invisible())
  field <- function(f) paste(unique(unlist(lapply(entries, `[[`, f))), collapse = " ")
  stop(
    what, ". Install these system packages, then run this again:\n",
    "  Debian/Ubuntu: sudo apt-get install ", field("debian"), "\n",
    "  Fedora:        sudo dnf install ", field("fedora"), "\n",
    "  macOS:         brew install ", field("macos"),
    call. = FALSE
  )
}

todo <- outdated(unlist(unname(required[groups])))
if (length(todo) == 0) quit(status = 0)

# Tools first from Debian, where that serves.
tool_pkgs <- setdiff(names(todo), names(required$run))
if (length(tool_pkgs) > 0 && is_root() && on_debian()) {
  serves <- vapply(tool_pkgs, function(pkg) {
    cand <- deb_candidate(pkg)
    !is.na(cand) && package_version(cand, strict = FALSE) >= todo[[pkg]]
  }, logical(1))
  if (any(serves)) {
    if (!apt_get(paste0("r-cran-", tolower(tool_pkgs[serves])))) {
      message("apt-get install failed: building from CRAN instead")
    }
    todo <- outdated(todo)
  }
}
if (length(todo) == 0) quit(status = 0)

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

# Everything that install.packages() would build: the packages, and their
# dependencies that are missing or older than some package of the plan
# requires. Only source builds on Linux need system libraries.
planned_builds <- function(pkgs, db) {
  installed_version <- function(p) {
    tryCatch(utils::packageVersion(p), error = function(e) NULL)
  }
  plan <- character()
  queue <- pkgs
  while (length(queue) > 0) {
    p <- queue[1]
    queue <- queue[-1]
    if (p %in% plan || !p %in% rownames(db)) next
    plan <- c(plan, p)
    fields <- db[p, c("Depends", "Imports", "LinkingTo")]
    wants <- parse_needs(paste(fields[!is.na(fields)], collapse = ","))
    for (dep in names(wants)) {
      have <- installed_version(dep)
      if (is.null(have) || have < wants[[dep]]) queue <- c(queue, dep)
    }
  }
  plan
}
if (.Platform$OS.type == "unix" && Sys.info()[["sysname"]] != "Darwin") {
  db <- utils::available.packages(repos = repos)
  planned <- planned_builds(names(todo), db)
  needs <- system_libs[intersect(names(system_libs), planned)]
  missing <- Filter(function(s) {
    if (on_debian()) {
      !all(vapply(s$debian, deb_installed, logical(1)))
    } else {
      !nzchar(Sys.which("pkg-config")) ||
        system2("pkg-config", c("--exists", s$pc)) != 0
    }
  }, needs)
  if (length(missing) > 0) {
    missing_system(paste("Building", paste(names(missing), collapse = ", "),
                         "from CRAN needs system libraries that are not installed"), missing)
  }
}

message("Installing ", paste(names(todo), collapse = ", "), " into ", lib)
utils::install.packages(
  names(todo),
  lib = lib, repos = repos,
  Ncpus = max(1L, parallel::detectCores())
)
still <- outdated(todo)
if (length(still) > 0) {
  stop("could not install: ", paste(names(still), collapse = ", "), call. = FALSE)
}
