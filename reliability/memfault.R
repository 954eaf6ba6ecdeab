# Memory faults. Run by reliability/memfault.sh:
#   capped: under an address-space cap (ulimit -v), the copies that a call
#           needs cannot be had; R must get the right condition, survive,
#           free what was allocated, and the next call must work;
#   huge:   a 65536 x 65536 raw matrix fails on its size before its type.
source(file.path("reliability", "common.R"))

mode <- commandArgs(trailingOnly = TRUE)[1]
failures <- 0L
check <- function(ok, what) {
  cat(sprintf("  [%s] %s\n", if (ok) "ok" else "FAILED", what))
  if (!ok) failures <<- failures + 1L
}
status_kb <- function(field) {
  line <- grep(paste0("^", field, ":"), readLines("/proc/self/status"), value = TRUE)
  as.numeric(gsub("[^0-9]", "", line))
}
vm_bytes <- function() status_kb("VmSize") * 1024
next_call_works <- function() {
  identical(inverseMatrix(diag(c(2, 4))), diag(c(0.5, 0.25))) &&
    identical(sqrtMatrix(diag(c(4, 9))), diag(c(2 + 0i, 3 + 0i)))
}
as_error <- function(expr) tryCatch(expr, error = function(e) e)

if (identical(mode, "capped")) {
  limits <- readLines("/proc/self/limits")
  cap <- as.numeric(strsplit(grep("^Max address space", limits, value = TRUE), " +")[[1]][4])
  if (is.na(cap)) stop("run this under an address-space cap: see reliability/memfault.sh")
  free <- function() cap - vm_bytes()
  cat(sprintf("memfault: address-space cap %.2f GiB, %.2f GiB free at start\n", cap / 2^30, free() / 2^30))

  # 1. A double matrix R holds, whose converted copy does not fit.
  n <- floor(sqrt(0.6 * free() / 8))
  x <- matrix(0, n, n)
  for (name in names(routines)) {
    e <- as_error(routines[[name]](x))
    check(identical(class(e), c("std::bad_alloc", "C++Error", "error", "condition")) &&
            identical(conditionMessage(e), "std::bad_alloc"),
          sprintf("%s of a %d x %d double matrix: std::bad_alloc", name, n, n))
  }
  rm(x)
  invisible(gc())
  check(next_call_works(), "the next calls work")

  # 2. A raw matrix: R holds one byte an element, the copy needs eight.
  n <- floor(sqrt(0.5 * free() / 8)) * 2L
  x <- matrix(as.raw(1), n, n)
  e <- as_error(inverseMatrix(x))
  check(inherits(e, "std::bad_alloc") && identical(conditionMessage(e), "std::bad_alloc"),
        sprintf("inverse of a %d x %d raw matrix: std::bad_alloc", n, n))
  rm(x)
  invisible(gc())
  check(next_call_works(), "the next calls work")

  # 3. The converted matrix fits, R's coerced copy does not: R's own error,
  #    and the converted matrix is freed on the way out.
  n <- floor(sqrt(free() / 12))
  x <- matrix(as.raw(1), n, n)
  invisible(gc())
  before <- vm_bytes()
  e <- as_error(inverseMatrix(x))
  invisible(gc())
  check(inherits(e, "error") && !inherits(e, "C++Error") &&
          grepl("cannot allocate vector of size", conditionMessage(e)),
        sprintf("coercion of a %d x %d raw matrix: R's \"%s\"", n, n, conditionMessage(e)))
  check(vm_bytes() - before < 64 * 2^20,
        sprintf("the converted matrix was freed (address space %+.1f MiB)", (vm_bytes() - before) / 2^20))
  rm(x)
  invisible(gc())
  check(next_call_works(), "the next calls work")
} else if (identical(mode, "huge")) {
  meminfo <- readLines("/proc/meminfo")
  avail_gib <- as.numeric(gsub("[^0-9]", "", grep("^MemAvailable:", meminfo, value = TRUE))) / 2^20
  if (avail_gib < 6) {
    cat(sprintf("memfault: skipped the 65536 x 65536 raw matrix: %.1f GiB available, 6 needed\n", avail_gib))
    quit(status = 0)
  }
  x <- matrix(as.raw(0), 65536, 65536)
  for (name in names(routines)) {
    e <- as_error(routines[[name]](x))
    check(inherits(e, "std::logic_error") && identical(
      conditionMessage(e),
      "Mat::init(): requested size is too large; suggest to enable ARMA_64BIT_WORD"
    ), sprintf("%s of a 65536 x 65536 raw matrix: the size error", name))
  }
  rm(x)
  invisible(gc())
  check(next_call_works(), "the next calls work")
} else {
  stop("usage: Rscript reliability/memfault.R capped|huge")
}

if (failures > 0) {
  cat(sprintf("memfault: %d checks failed\n", failures))
  quit(status = 1)
}
cat("memfault: all checks passed\n")
