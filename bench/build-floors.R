# Builds bench/floors.c (LAPACK alone on a copy of the argument, and a bare
# .Call), with the package's allocator src/huge_pages.c, into DIR with R CMD
# SHLIB, against the BLAS and LAPACK that R uses, and returns the path of
# the shared object. Sourced by bench/bench.R and bench/perf-guard.R.
build_floors <- function(dir) {
  dir.create(dir, recursive = TRUE, showWarnings = FALSE)
  file.copy(c(file.path("bench", "floors.c"), file.path("src", c("huge_pages.c", "huge_pages.h"))),
            dir, overwrite = TRUE)
  old <- setwd(dir)
  on.exit(setwd(old))
  old_libs <- Sys.getenv("PKG_LIBS", unset = NA)
  Sys.setenv(PKG_LIBS = "$(LAPACK_LIBS) $(BLAS_LIBS) $(FLIBS)")
  on.exit(if (is.na(old_libs)) Sys.unsetenv("PKG_LIBS") else Sys.setenv(PKG_LIBS = old_libs), add = TRUE)
  unlink("floors.so")
  out <- system2(file.path(R.home("bin"), "R"), c("CMD", "SHLIB", "-o", "floors.so", "floors.c", "huge_pages.c"),
                 stdout = TRUE, stderr = TRUE)
  if (!file.exists("floors.so")) stop("building bench/floors.c failed:\n", paste(out, collapse = "\n"))
  file.path(normalizePath(dir), "floors.so")
}
