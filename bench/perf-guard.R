# Performance guard: instruction counts per call under callgrind, each
# counted only inside the routine being measured (--toggle-collect on its
# symbol), compared as ratios with the bounds in bench/perf-guard.csv.
# Instruction counts do not move with the machine's load, so a bound can be
# a few per cent where a wall-clock ratio moves by 10 to 20.
#
#   Rscript bench/perf-guard.R            measure every case, check the bounds
#   PERF_GUARD_OUT=FILE Rscript bench/perf-guard.R
#                                          the same, and writes each bound's value and status to FILE
#   Rscript bench/perf-guard.R record     measure every case and write the counts,
#                                          ratios and toolchain into bench/perf-guard.csv
#                                          (the bounds are left as they are)
#   R -d callgrind... -f bench/perf-guard.R --args measure CASE CALLS
#                                          (run by the first form) CALLS calls of one case
#
# Runs on reference BLAS with one thread; needs valgrind and its headers, no
# network. Each run starts with callgrind's instrumentation off and turns it
# on once the case's callable and argument are ready (bench/instrumentation.c):
# R's start-up then runs about five times faster under valgrind, and the
# counts inside the routine are the same.
#
# Beside the instructions, which callgrind counts without the kernel's time,
# it counts the minor page faults per call of large arguments, natively:
# bench/perf-guard-faults.csv bounds them. On Linux the library puts large
# matrices on transparent huge pages (src/huge_pages.c); where the kernel's
# huge pages are off, the counts that depend on them are skipped, and said
# so.
#
# The counts depend on the toolchain too: R, Rcpp, RcppArmadillo, the
# compilers that built the package and Rcpp, valgrind. bench/perf-guard.csv
# records the ones its counts were measured with. On another toolchain only
# the bounds marked `toolchain = any` are checked (the package's work beyond
# Rcpp's identity, counted in copies of the argument made on that same
# toolchain); every other one is printed as "re-measure", with its counts
# then and now.

args <- commandArgs(trailingOnly = TRUE)
dir.create(file.path("build", "perf-guard"), recursive = TRUE, showWarnings = FALSE)
build <- normalizePath(file.path("build", "perf-guard"))

n_frame <- 2
n_conv <- 300
source(file.path("tests", "testthat", "helper-route-matrices.R"))
set.seed(1)
general <- function(n) random_general(n, shift = 1)
symmetric <- function(n) random_symmetric(n)
positive_definite <- function(n) random_positive_definite(n)
# A covariance that takes the graded route: an AR(1) of 0.9 over 8 decades.
graded_ar1 <- function(n) structured_covariance("ar_0.9", n, 8, seed = n)
with_nan <- function(x) {
  x[nrow(x), 1] <- NaN
  x
}

# Each case: the symbol whose calls are counted, what it is called with, and
# how many calls make one measure (it is run with k and with 2k calls).
cases <- list(
  frame = list(symbol = "_Veltrisan_inverseMatrix", fun = "inverseMatrix", arg = function() general(n_frame), calls = 2000),
  rcpp_identity = list(symbol = "sourceCpp_*_rcpp_identity", fun = "rcpp_identity", arg = function() general(n_frame), calls = 2000),
  bare_call = list(symbol = "bare_identity", fun = "bare_identity", arg = function() general(n_frame), calls = 2000),
  convert_double = list(symbol = "_Veltrisan_inverseMatrix", fun = "inverseMatrix", arg = function() diag(seq_len(n_conv) + 0), calls = 50),
  convert_integer = list(symbol = "_Veltrisan_inverseMatrix", fun = "inverseMatrix", arg = function() diag(seq_len(n_conv)), calls = 50),
  rcpp_identity_double = list(symbol = "sourceCpp_*_rcpp_identity", fun = "rcpp_identity", arg = function() diag(seq_len(n_conv) + 0), calls = 50),
  rcpp_identity_integer = list(symbol = "sourceCpp_*_rcpp_identity", fun = "rcpp_identity", arg = function() diag(seq_len(n_conv)), calls = 50),
  rcpp_copy_double = list(symbol = "sourceCpp_*_rcpp_identity_copy", fun = "rcpp_identity_copy", arg = function() diag(seq_len(n_conv) + 0), calls = 50),
  inverse_lu = list(symbol = "_Veltrisan_inverseMatrix", fun = "inverseMatrix", arg = function() general(200), calls = 3),
  floor_lu = list(symbol = "floor_lu_inverse", fun = "floor_lu_inverse", arg = function() general(200), calls = 3),
  inverse_sym = list(symbol = "_Veltrisan_inverseMatrix", fun = "inverseMatrix", arg = function() symmetric(200), calls = 3),
  floor_sym = list(symbol = "floor_sym_inverse", fun = "floor_sym_inverse", arg = function() symmetric(200), calls = 3),
  sqrt_schur = list(symbol = "_Veltrisan_sqrtMatrix", fun = "sqrtMatrix", arg = function() general(100), calls = 2),
  floor_schur = list(symbol = "floor_schur", fun = "floor_schur", arg = function() general(100), calls = 2),
  sqrt_pd = list(symbol = "_Veltrisan_sqrtMatrix", fun = "sqrtMatrix", arg = function() positive_definite(100), calls = 2),
  floor_eigen = list(symbol = "floor_eigen", fun = "floor_eigen", arg = function() positive_definite(100), calls = 2),
  sqrt_graded = list(symbol = "_Veltrisan_sqrtMatrix", fun = "sqrtMatrix", arg = function() graded_ar1(100), calls = 2),
  floor_graded_root = list(symbol = "floor_graded_root", fun = "floor_graded_root", arg = function() graded_ar1(100), calls = 2),
  sqrt_nan = list(symbol = "_Veltrisan_sqrtMatrix", fun = "sqrtMatrix", arg = function() with_nan(general(100)), calls = 2),
  sqrt_clean = list(symbol = "_Veltrisan_sqrtMatrix", fun = "sqrtMatrix", arg = function() general(100), calls = 2)
)

# Loads the helpers built by prepare() and returns the callable of `fun`.
callable <- function(fun) {
  switch(fun,
    inverseMatrix = Veltrisan::inverseMatrix,
    sqrtMatrix = Veltrisan::sqrtMatrix,
    rcpp_identity = ,
    rcpp_identity_copy = {
      # Built once by prepare(): sourceCpp() itself rewrites its cache, which
      # the measuring runs, started side by side, must not do.
      built <- readRDS(file.path(build, "identity.rds"))
      dll <- dyn.load(built$path)
      symbol <- getNativeSymbolInfo(built$symbols[[fun]], dll)
      function(x) .Call(symbol, x)
    },
    {
      floors <- dyn.load(file.path(build, "floors.so"))
      symbol <- getNativeSymbolInfo(fun, floors)
      function(x) .Call(symbol, x)
    }
  )
}

prepare <- function() {
  source(file.path("bench", "build-floors.R"))
  build_floors(build)
  # Compiled once here, outside valgrind.
  env <- new.env()
  Rcpp::sourceCpp(file.path("bench", "identity.cpp"), cacheDir = file.path(build, "rcpp"), env = env)
  dlls <- getLoadedDLLs()
  path <- dlls[[tail(grep("^sourceCpp_", names(dlls)), 1)]][["path"]]
  # The wrappers' names, from the source that sourceCpp() generated beside it.
  generated <- readLines(file.path(dirname(path), "identity.cpp"))
  symbols <- lapply(c(rcpp_identity = "rcpp_identity", rcpp_identity_copy = "rcpp_identity_copy"), function(fun) {
    symbol <- regmatches(generated, regexpr(sprintf("sourceCpp_[0-9]+_%s\\b", fun), generated))
    if (length(symbol) == 0) stop("no ", fun, " wrapper in the code sourceCpp() generated")
    symbol[1]
  })
  saveRDS(list(path = path, symbols = symbols), file.path(build, "identity.rds"))
  file.copy(file.path("bench", "instrumentation.c"), build, overwrite = TRUE)
  unlink(file.path(build, "instrumentation.so"))
  out <- system2(file.path(R.home("bin"), "R"), c("CMD", "SHLIB", "-o", file.path(build, "instrumentation.so"),
                                                  file.path(build, "instrumentation.c")), stdout = TRUE, stderr = TRUE)
  if (!file.exists(file.path(build, "instrumentation.so"))) {
    stop("building bench/instrumentation.c failed (valgrind's headers?):\n", paste(out, collapse = "\n"))
  }
}

measure <- function(name, calls) {
  start <- getNativeSymbolInfo("start_instrumentation", dyn.load(file.path(build, "instrumentation.so")))
  case <- cases[[name]]
  f <- callable(case$fun)
  x <- case$arg()
  .Call(start)
  # A refused argument (the NaN case) is counted up to its error.
  for (i in seq_len(calls)) tryCatch(f(x), error = function(e) NULL)
}

# Total instructions counted in a callgrind output file.
counted <- function(file) {
  lines <- readLines(file)
  total <- grep("^(summary|totals):", lines, value = TRUE)
  if (length(total) == 0) stop("no totals in ", file)
  as.numeric(strsplit(total[1], " +")[[1]][2])
}

# One callgrind run: the instructions counted in `calls` calls of a case.
run_calls <- function(name, calls) {
  tag <- sprintf("%s-%d", name, calls)
  out <- file.path(build, paste0(tag, ".callgrind"))
  unlink(out)
  tool <- paste(
    "valgrind --tool=callgrind --collect-atstart=no --instr-atstart=no",
    sprintf("--toggle-collect=%s", cases[[name]]$symbol),
    sprintf("--callgrind-out-file=%s", out)
  )
  log <- file.path(build, paste0(tag, ".log"))
  # A heap large enough from the start that no garbage collection falls
  # inside the counted calls: one would add its whole count to theirs.
  status <- system2(file.path(R.home("bin"), "R"),
    c("-d", shQuote(tool), "--vanilla", "--no-echo", "-f", "bench/perf-guard.R",
      "--args", "measure", name, calls),
    stdout = log, stderr = log, env = c("R_NSIZE=8000000", "R_VSIZE=2G")
  )
  if (status != 0 || !file.exists(out)) {
    stop("callgrind run of ", tag, " failed:\n", paste(tail(readLines(log), 20), collapse = "\n"))
  }
  counted(out)
}

# Instructions per call: the difference between 2k and k calls, so that what
# only the first call does (lookups, lazy loading) cancels out.
per_call <- function(runs, name) {
  k <- cases[[name]]$calls
  (runs[[paste(name, 2 * k)]] - runs[[paste(name, k)]]) / k
}

# --- the toolchain -------------------------------------------------------------
# The compiler named in a shared object's .comment section (clang's when
# clang built it; its C runtime objects name GCC as well).
compiler_of <- function(path) {
  bytes <- readBin(path, "raw", file.size(path))
  bytes[bytes < as.raw(32) | bytes > as.raw(126)] <- as.raw(10)
  text <- strsplit(rawToChar(bytes), "\n", fixed = TRUE)[[1]]
  clang <- regmatches(text, regexpr("clang version [0-9][0-9.]*", text))
  if (length(clang) > 0) return(sub("clang version ", "clang ", clang[1]))
  gcc <- regmatches(text, regexpr("^GCC: \\(.*\\) [0-9][0-9.]*", text))
  if (length(gcc) > 0) return(sub("^GCC: \\(.*\\) ", "GCC ", gcc[1]))
  "unknown"
}

shared_object <- function(package) {
  path <- system.file("libs", paste0(package, .Platform$dynlib.ext), package = package)
  if (!nzchar(path)) stop("no shared object of ", package, " installed")
  path
}

toolchain_now <- function() {
  valgrind <- system2("valgrind", "--version", stdout = TRUE)
  c(
    R = as.character(getRversion()),
    Rcpp = as.character(utils::packageVersion("Rcpp")),
    RcppArmadillo = as.character(utils::packageVersion("RcppArmadillo")),
    `compiler of Veltrisan` = compiler_of(shared_object("Veltrisan")),
    `compiler of Rcpp` = compiler_of(shared_object("Rcpp")),
    valgrind = sub("^valgrind-", "", valgrind[1])
  )
}

guard_file <- file.path("bench", "perf-guard.csv")
toolchain_prefix <- "# toolchain "

# The toolchain recorded in bench/perf-guard.csv: "# toolchain NAME: VALUE".
toolchain_recorded <- function(lines = readLines(guard_file)) {
  lines <- sub(toolchain_prefix, "", grep(paste0("^", toolchain_prefix), lines, value = TRUE), fixed = TRUE)
  stats::setNames(sub("^[^:]*: ", "", lines), sub(":.*$", "", lines))
}

read_bounds <- function() {
  bounds <- utils::read.csv(guard_file, stringsAsFactors = FALSE, comment.char = "#", strip.white = TRUE)
  bounds$unit[is.na(bounds$unit)] <- ""
  bounds
}

# A bound's value: the numerator's instructions over the denominator's, or,
# where the bound names a `unit` case, the numerator's instructions beyond
# the denominator's in units of the unit's beyond the denominator's.
guard_values <- function(bounds, per_call) {
  num <- per_call[bounds$numerator]
  den <- per_call[bounds$denominator]
  unit <- per_call[ifelse(nzchar(bounds$unit), bounds$unit, bounds$denominator)]
  unname(ifelse(nzchar(bounds$unit), (num - den) / (unit - den), num / den))
}

# Writes the counts, the ratios and the toolchain of this run into
# bench/perf-guard.csv, keeping its other comments, its bounds and its order.
record <- function(bounds, per_call, toolchain) {
  lines <- readLines(guard_file)
  comments <- grep("^#", lines, value = TRUE)
  comments <- comments[!startsWith(comments, toolchain_prefix)]
  bounds$measured <- signif(guard_values(bounds, per_call), 6)
  bounds$numerator_count <- round(per_call[bounds$numerator])
  bounds$denominator_count <- round(per_call[bounds$denominator])
  bounds$what <- paste0('"', bounds$what, '"')
  table <- c(paste(names(bounds), collapse = ","), do.call(paste, c(bounds, sep = ",")))
  writeLines(c(comments, paste0(toolchain_prefix, names(toolchain), ": ", toolchain), table), guard_file)
  cat("perf-guard: wrote the counts and the toolchain of this run into", guard_file, "\n")
}

# --- minor page faults ---------------------------------------------------------
# Each case: the routine and its argument. A call's count is the growth of
# the process's minor faults over the call, after a garbage collection has
# returned the previous results; the median of 10 calls is compared.
fault_cases <- list(
  inverse_diag_2000 = list(fun = "inverseMatrix", arg = function() diag(seq_len(2000) + 0)),
  sqrt_diag_2000 = list(fun = "sqrtMatrix", arg = function() diag(seq_len(2000) + 0)),
  inverse_diag_300 = list(fun = "inverseMatrix", arg = function() diag(seq_len(300) + 0))
)

minor_faults <- function() {
  stat <- readLines("/proc/self/stat")
  # Fields after the command name, which is in parentheses; minflt is the 10th.
  as.numeric(strsplit(sub("^.*\\) ", "", stat), " ")[[1]][8])
}

faults_per_call <- function(name) {
  case <- fault_cases[[name]]
  f <- callable(case$fun)
  x <- case$arg()
  counts <- vapply(1:10, function(i) {
    gc()
    before <- minor_faults()
    y <- f(x)
    after <- minor_faults()
    rm(y)
    after - before
  }, 0)
  stats::median(counts)
}

# "always" or "madvise" where this process may get transparent huge pages;
# otherwise why not.
huge_pages_mode <- function() {
  enabled <- "/sys/kernel/mm/transparent_hugepage/enabled"
  if (!file.exists(enabled)) return("off: the kernel has no transparent huge pages")
  mode <- sub("^.*\\[([a-z]+)\\].*$", "\\1", readLines(enabled)[1])
  if (mode == "never") return("off: the kernel's transparent huge pages are set to never")
  status <- readLines("/proc/self/status")
  if (any(grepl("^THP_enabled:\\s*0", status))) return("off: disabled for this process (prctl)")
  mode
}

check_faults <- function() {
  bounds <- utils::read.csv(file.path("bench", "perf-guard-faults.csv"), stringsAsFactors = FALSE,
                            comment.char = "#", strip.white = TRUE)
  unknown <- setdiff(bounds$case, names(fault_cases))
  if (length(unknown) > 0) stop("unknown cases in bench/perf-guard-faults.csv: ", paste(unknown, collapse = ", "))
  mode <- huge_pages_mode()
  huge <- mode %in% c("always", "madvise")
  cat("perf-guard: transparent huge pages:", mode, "\n")
  skipped <- bounds[bounds$huge_pages == "yes" & !huge, ]
  if (nrow(skipped) > 0) {
    cat(sprintf("perf-guard: skipped %s: its bound holds with huge pages only\n", skipped$case), sep = "")
  }
  bounds <- bounds[bounds$huge_pages == "no" | huge, ]
  bounds$value <- vapply(bounds$case, faults_per_call, 0)
  bounds$ok <- bounds$value <= bounds$bound
  cat("perf-guard: minor page faults per call (median of 10)\n")
  cat(sprintf("  [%s] %-22s %8.0f (bound %.0f)\n", ifelse(bounds$ok, "ok", "EXCEEDED"),
              bounds$case, bounds$value, bounds$bound), sep = "")
  all(bounds$ok)
}

check_all <- function(write = FALSE) {
  if (!nzchar(Sys.which("valgrind"))) stop("valgrind is not installed")
  if (grepl("openblas|mkl|blis", La_library(), ignore.case = TRUE)) {
    stop("the bounds hold for reference BLAS and LAPACK; R runs on ", La_library())
  }
  prepare()
  faults_ok <- check_faults()
  bounds <- read_bounds()
  unknown <- setdiff(c(bounds$numerator, bounds$denominator, bounds$unit), c(names(cases), ""))
  if (length(unknown) > 0) stop("unknown cases in bench/perf-guard.csv: ", paste(unknown, collapse = ", "))
  runs <- expand.grid(name = names(cases), times = 1:2, stringsAsFactors = FALSE)
  runs$calls <- vapply(runs$name, function(n) cases[[n]]$calls, 0) * runs$times
  counts <- parallel::mclapply(seq_len(nrow(runs)), function(i) run_calls(runs$name[i], runs$calls[i]),
                               mc.cores = max(1L, parallel::detectCores()), mc.preschedule = FALSE)
  failed <- vapply(counts, function(x) !is.numeric(x), logical(1))
  if (any(failed)) stop("callgrind runs failed:\n", paste(unlist(counts[failed]), collapse = "\n"))
  counts <- setNames(unlist(counts), paste(runs$name, runs$calls))
  per_call <- vapply(names(cases), function(name) per_call(counts, name), 0)
  cat("perf-guard: instructions per call (reference BLAS, one thread)\n")
  cat(sprintf("  %-22s %16s\n", names(per_call), format(round(per_call), big.mark = ",")), sep = "")
  cat(sprintf("  %-22s %16s\n", "coercion of 300 x 300",
              format(round(per_call[["convert_integer"]] - per_call[["convert_double"]]), big.mark = ",")))
  toolchain <- toolchain_now()
  if (write) {
    record(bounds, per_call, toolchain)
    return(invisible())
  }

  recorded <- toolchain_recorded()
  changed <- names(toolchain)[is.na(recorded[names(toolchain)]) | recorded[names(toolchain)] != toolchain]
  same <- length(changed) == 0
  if (!same) {
    cat("perf-guard: the toolchain differs from the one bench/perf-guard.csv was measured with:\n")
    cat(sprintf("  %-22s %s then, %s now\n", changed, recorded[changed], toolchain[changed]), sep = "")
    cat("perf-guard: checking only the bounds that hold on any toolchain\n")
  }
  bounds$value <- guard_values(bounds, per_call)
  bounds$checked <- same | bounds$toolchain == "any"
  bounds$ok <- !bounds$checked | bounds$value <= bounds$bound
  status <- ifelse(!bounds$checked, "re-measure", ifelse(bounds$ok, "ok", "EXCEEDED"))
  label <- ifelse(nzchar(bounds$unit),
                  sprintf("%s beyond %s, in copies", bounds$numerator, bounds$denominator),
                  sprintf("%s / %s", bounds$numerator, bounds$denominator))
  cat("perf-guard: bounds\n")
  cat(sprintf("  [%s] %-15s %-56s %10.4f (bound %.4f)\n",
              status, bounds$ratio, label, bounds$value, bounds$bound), sep = "")
  out <- Sys.getenv("PERF_GUARD_OUT")
  if (nzchar(out)) {
    utils::write.csv(data.frame(bound = bounds$ratio, value = signif(bounds$value, 6), limit = bounds$bound,
                                status = status), out, row.names = FALSE)
  }
  again <- bounds[!bounds$checked, ]
  if (nrow(again) > 0) {
    big <- function(x) format(round(x), big.mark = ",", trim = TRUE)
    cat(sprintf("perf-guard: re-measure %s: %.4f (%s / %s instructions) then, %.4f (%s / %s) now\n",
                again$ratio, again$measured, big(again$numerator_count), big(again$denominator_count),
                again$value, big(per_call[again$numerator]), big(per_call[again$denominator])), sep = "")
    cat("perf-guard: to re-measure, run `make perf-guard-record` and set those bounds anew\n")
  }
  if (!all(bounds$ok)) {
    bad <- bounds[!bounds$ok, ]
    cat(sprintf("perf-guard: %s is %.4f, above its bound %.4f\n", bad$ratio, bad$value, bad$bound), sep = "")
    cat("perf-guard: a change to the package costs instructions per call",
        if (same) "(the toolchain is the recorded one)" else "(this bound holds on any toolchain)", "\n")
    quit(status = 1)
  }
  cat("perf-guard: every checked ratio within its bound\n")
  if (!faults_ok) {
    cat("perf-guard: a call takes more minor page faults than its bound in bench/perf-guard-faults.csv\n")
    quit(status = 1)
  }
}

if (length(args) >= 2 && args[1] == "measure") {
  suppressMessages(library(Veltrisan))
  measure(args[2], as.integer(args[3]))
} else if (length(args) >= 1 && args[1] == "record") {
  check_all(write = TRUE)
} else if (length(args) >= 1 && args[1] == "faults") {
  if (!check_faults()) quit(status = 1)
} else {
  check_all()
}
