# Memory faults. Run by reliability/memfault.sh:
#   capped: under an address-space cap (ulimit -v), the copies that a call
#           needs cannot be had; R must get the right condition, survive,
#           free what was allocated, and the next call must work;
#   huge:   a 65536 x 65536 raw matrix fails on its size before its type;
#   result N: R's vector heap is capped (mem.maxVSize()) so that an N x N
#           argument fits but the result vector does not: R's own error
#           must reach the caller and both matrices of the call be freed.
#           Needs R_GC_MEM_GROW=0 (a heap that grows only as needed, so the
#           cap can sit just above the argument) and, for the address-space
#           figures, MALLOC_MMAP_THRESHOLD_=65536 (freed blocks leave the
#           address space at once). A small N needs a small starting heap
#           too (R_VSIZE=8M), or the result fits below the first trigger.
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
} else if (identical(mode, "result")) {
  if (!identical(Sys.getenv("R_GC_MEM_GROW"), "0")) {
    stop("run this with R_GC_MEM_GROW=0: see reliability/memfault.sh")
  }
  n <- as.integer(commandArgs(trailingOnly = TRUE)[2])
  # Under a sanitizer or valgrind the address space says nothing; their leak
  # checkers judge the failed calls when the process ends.
  measure <- !nzchar(Sys.getenv("VELTRISAN_SANITIZED")) && !nzchar(Sys.getenv("VELTRISAN_VALGRIND"))
  cases <- list(
    inverse = list(
      what = "upper triangular", make = function() {
        x <- diag(n)
        x[1, ] <- 0.5
        x
      }
    ),
    sqrt = list(what = "diagonal", make = function() diag(as.numeric(seq_len(n))))
  )
  for (name in names(cases)) {
    x <- cases[[name]]$make()
    result_mb <- n * n * (if (name == "sqrt") 16 else 8) / 2^20
    g <- gc()[2, ] # Vcells: used, its Mb, gc trigger, its Mb, ...
    cap <- max(ceiling(g[4]) + 1, ceiling(g[2] + result_mb / 2))
    if (mem.maxVSize(cap) != cap) stop("could not cap the vector heap at ", cap, " Mb")
    cat(sprintf("memfault: %s of a %d x %d %s matrix, vector heap capped at %d Mb (result %.0f Mb)\n",
                name, n, n, cases[[name]]$what, cap, result_mb))
    for (i in 1:3) {
      invisible(gc())
      before <- vm_bytes()
      e <- as_error(routines[[name]](x))
      invisible(gc())
      kept <- (vm_bytes() - before) / 2^20
      check(identical(class(e), c("simpleError", "error", "condition")) &&
              identical(conditionMessage(e), "vector memory exhausted (limit reached?)"),
            sprintf("call %d: R's \"%s\"", i, if (inherits(e, "error")) conditionMessage(e) else "no error"))
      if (measure) {
        check(kept < result_mb / 4, sprintf("call %d: address space kept %+.1f MB", i, kept))
      }
    }
    mem.maxVSize(Inf)
    check(identical(dim(routines[[name]](x)), c(n, n)), "the same call works once memory is back")
    check(next_call_works(), "the next calls work")
    rm(x)
  }
} else {
  stop("usage: Rscript reliability/memfault.R capped|huge|result N")
}

if (failures > 0) {
  cat(sprintf("memfault: %d checks failed\n", failures))
  quit(status = 1)
}
cat("memfault: all checks passed\n")
