# Performance guard: instruction counts per call under callgrind, each
# counted only inside the routine being measured (--toggle-collect on its
# symbol), compared as ratios with the bounds in bench/perf-guard.csv.
# Instruction counts do not move with the machine's load, so a bound can be
# a few per cent where a wall-clock ratio moves by 10 to 20.
#
#   Rscript bench/perf-guard.R            measure every case, check the bounds
#   R -d callgrind... -f bench/perf-guard.R --args measure CASE
#                                          (run by the first form) the calls of one case
#
# Runs on reference BLAS with one thread; needs valgrind, no network.

args <- commandArgs(trailingOnly = TRUE)
build <- normalizePath(file.path("build", "perf-guard"), mustWork = FALSE)

n_frame <- 2
n_conv <- 300
set.seed(1)
general <- function(n) matrix(rnorm(n * n), n) + diag(n)
symmetric <- function(n) {
  x <- matrix(rnorm(n * n), n)
  x + t(x)
}
positive_definite <- function(n) crossprod(matrix(rnorm(n * n), n)) + diag(n)
with_nan <- function(x) {
  x[nrow(x), 1] <- NaN
  x
}

# Each case: the symbol whose calls are counted, what it is called with, and
# how many calls (enough that one-time set-up costs do not show).
cases <- list(
  frame = list(symbol = "_Veltrisan_inverseMatrix", fun = "inverseMatrix", arg = function() general(n_frame), calls = 2000),
  rcpp_identity = list(symbol = "sourceCpp_*_rcpp_identity", fun = "rcpp_identity", arg = function() general(n_frame), calls = 2000),
  bare_call = list(symbol = "bare_identity", fun = "bare_identity", arg = function() general(n_frame), calls = 2000),
  convert_double = list(symbol = "_Veltrisan_inverseMatrix", fun = "inverseMatrix", arg = function() diag(seq_len(n_conv) + 0), calls = 50),
  convert_integer = list(symbol = "_Veltrisan_inverseMatrix", fun = "inverseMatrix", arg = function() diag(seq_len(n_conv)), calls = 50),
  rcpp_identity_double = list(symbol = "sourceCpp_*_rcpp_identity", fun = "rcpp_identity", arg = function() diag(seq_len(n_conv) + 0), calls = 50),
  rcpp_identity_integer = list(symbol = "sourceCpp_*_rcpp_identity", fun = "rcpp_identity", arg = function() diag(seq_len(n_conv)), calls = 50),
  inverse_lu = list(symbol = "_Veltrisan_inverseMatrix", fun = "inverseMatrix", arg = function() general(200), calls = 3),
  floor_lu = list(symbol = "floor_lu_inverse", fun = "floor_lu_inverse", arg = function() general(200), calls = 3),
  inverse_sym = list(symbol = "_Veltrisan_inverseMatrix", fun = "inverseMatrix", arg = function() symmetric(200), calls = 3),
  floor_sym = list(symbol = "floor_sym_inverse", fun = "floor_sym_inverse", arg = function() symmetric(200), calls = 3),
  sqrt_schur = list(symbol = "_Veltrisan_sqrtMatrix", fun = "sqrtMatrix", arg = function() general(100), calls = 2),
  floor_schur = list(symbol = "floor_schur", fun = "floor_schur", arg = function() general(100), calls = 2),
  sqrt_pd = list(symbol = "_Veltrisan_sqrtMatrix", fun = "sqrtMatrix", arg = function() positive_definite(100), calls = 2),
  floor_eigen = list(symbol = "floor_eigen", fun = "floor_eigen", arg = function() positive_definite(100), calls = 2),
  sqrt_nan = list(symbol = "_Veltrisan_sqrtMatrix", fun = "sqrtMatrix", arg = function() with_nan(general(100)), calls = 2),
  sqrt_clean = list(symbol = "_Veltrisan_sqrtMatrix", fun = "sqrtMatrix", arg = function() general(100), calls = 2)
)

# Loads the helpers built by prepare() and returns the callable of `fun`.
callable <- function(fun) {
  switch(fun,
    inverseMatrix = Veltrisan::inverseMatrix,
    sqrtMatrix = Veltrisan::sqrtMatrix,
    rcpp_identity = {
      Rcpp::sourceCpp(file.path("bench", "identity.cpp"), cacheDir = file.path(build, "rcpp"))
      rcpp_identity
    },
    {
      floors <- dyn.load(file.path(build, "floors.so"))
      symbol <- getNativeSymbolInfo(fun, floors)
      function(x) .Call(symbol, x)
    }
  )
}

prepare <- function() {
  dir.create(build, recursive = TRUE, showWarnings = FALSE)
  file.copy(file.path("bench", "floors.c"), build, overwrite = TRUE)
  old <- setwd(build)
  Sys.setenv(PKG_LIBS = "$(LAPACK_LIBS) $(BLAS_LIBS) $(FLIBS)")
  out <- system2(file.path(R.home("bin"), "R"), c("CMD", "SHLIB", "floors.c"), stdout = TRUE, stderr = TRUE)
  setwd(old)
  if (!file.exists(file.path(build, "floors.so"))) stop(paste(out, collapse = "\n"))
  # Compiled once here, outside valgrind; the measuring runs reuse the cache.
  invisible(callable("rcpp_identity"))
}

measure <- function(name) {
  case <- cases[[name]]
  f <- callable(case$fun)
  x <- case$arg()
  # A refused argument (the NaN case) is counted up to its error.
  for (i in seq_len(case$calls)) tryCatch(f(x), error = function(e) NULL)
}

# Total instructions counted in a callgrind output file.
counted <- function(file) {
  lines <- readLines(file)
  total <- grep("^(summary|totals):", lines, value = TRUE)
  if (length(total) == 0) stop("no totals in ", file)
  as.numeric(strsplit(total[1], " +")[[1]][2])
}

run_case <- function(name) {
  out <- file.path(build, paste0(name, ".callgrind"))
  unlink(out)
  tool <- paste(
    "valgrind --tool=callgrind --collect-atstart=no",
    sprintf("--toggle-collect=%s", cases[[name]]$symbol),
    sprintf("--callgrind-out-file=%s", out)
  )
  log <- file.path(build, paste0(name, ".log"))
  status <- system2(file.path(R.home("bin"), "R"),
    c("-d", shQuote(tool), "--vanilla", "--no-echo", "-f", "bench/perf-guard.R", "--args", "measure", name),
    stdout = log, stderr = log
  )
  if (status != 0 || !file.exists(out)) {
    stop("callgrind run of ", name, " failed:\n", paste(tail(readLines(log), 20), collapse = "\n"))
  }
  counted(out) / cases[[name]]$calls
}

check_all <- function() {
  if (!nzchar(Sys.which("valgrind"))) stop("valgrind is not installed")
  if (grepl("openblas|mkl|blis", La_library(), ignore.case = TRUE)) {
    stop("the bounds hold for reference BLAS and LAPACK; R runs on ", La_library())
  }
  prepare()
  bounds <- utils::read.csv(file.path("bench", "perf-guard.csv"), stringsAsFactors = FALSE,
                            comment.char = "#", strip.white = TRUE)
  unknown <- setdiff(c(bounds$numerator, bounds$denominator), names(cases))
  if (length(unknown) > 0) stop("unknown cases in bench/perf-guard.csv: ", paste(unknown, collapse = ", "))
  todo <- names(cases)
  per_call <- unlist(parallel::mclapply(todo, run_case, mc.cores = max(1L, parallel::detectCores()),
                                        mc.preschedule = FALSE))
  if (length(per_call) != length(todo) || !is.numeric(per_call)) stop("a callgrind run failed")
  names(per_call) <- todo
  cat("perf-guard: instructions per call (reference BLAS, one thread)\n")
  cat(sprintf("  %-22s %16s\n", names(per_call), format(round(per_call), big.mark = ",")), sep = "")
  cat(sprintf("  %-22s %16s\n", "coercion of 300 x 300",
              format(round(per_call[["convert_integer"]] - per_call[["convert_double"]]), big.mark = ",")))
  bounds$value <- per_call[bounds$numerator] / per_call[bounds$denominator]
  bounds$ok <- bounds$value <= bounds$bound
  cat("perf-guard: ratios\n")
  cat(sprintf("  [%s] %-14s %-22s / %-22s %8.4f (bound %.4f)\n",
              ifelse(bounds$ok, "ok", "EXCEEDED"), bounds$ratio, bounds$numerator, bounds$denominator,
              bounds$value, bounds$bound), sep = "")
  if (!all(bounds$ok)) {
    bad <- bounds[!bounds$ok, ]
    cat(sprintf("perf-guard: %s is %.4f, above its bound %.4f\n", bad$ratio, bad$value, bad$bound), sep = "")
    quit(status = 1)
  }
  cat("perf-guard: every ratio within its bound\n")
}

if (length(args) >= 2 && args[1] == "measure") {
  suppressMessages(library(Veltrisan))
  measure(args[2])
} else {
  check_all()
}
