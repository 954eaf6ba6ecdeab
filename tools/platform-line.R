# Prints the platform line (platforms/platform-line.sh) of the R process that
# runs it: R's version, processor (and its emulator) and system; the
# compiler and C++ library of the installed Veltrisan's shared object, read
# from the object itself; the sanitizers it was built with, or valgrind when
# the process runs under it; and the BLAS and LAPACK that R has loaded,
# named by their Debian packages.
# tools/run-tests.R sources it and calls platform_line("test suite");
# tools/check.sh runs it on the package that R CMD check installed.
# Usage: Rscript tools/platform-line.R WHAT-RAN

# Output of a system program, run without the process's LD_PRELOAD: a
# sanitizer runtime or valgrind's preload is meant for R, not for readelf.
program_output <- function(program, args) {
  if (!nzchar(Sys.which(program))) {
    hint <- system2("bash", c("tools/system-deps.sh", "--hint", program), stdout = TRUE)
    stop("platform-line: ", program, " not found (", hint, ")", call. = FALSE)
  }
  out <- suppressWarnings(system2("env", c("-u", "LD_PRELOAD", program, shQuote(args)),
                                  stdout = TRUE))
  status <- attr(out, "status")
  if (!is.null(status) && status != 0) {
    stop("platform-line: ", program, " ", paste(args, collapse = " "), " failed", call. = FALSE)
  }
  out
}

# The Debian package that holds a library, with its upstream version.
library_name <- function(path) {
  name <- program_output("bash", c("platforms/platform-line.sh", "package", path))
  if (length(name) != 1) stop("platform-line: no name for ", path, call. = FALSE)
  name
}

# The compiler of the object's own sources: the last of the compiler names
# that the link merged into .comment (the C library's and the C runtime's
# start files come first).
object_compiler <- function(so) {
  comment <- program_output("readelf", c("-p", ".comment", so))
  names <- unique(trimws(sub("^\\s*\\[[^]]*\\]", "", grep("^\\s*\\[", comment, value = TRUE))))
  if (length(names) == 0) stop("platform-line: ", so, " has no .comment section", call. = FALSE)
  last <- names[length(names)]
  if (grepl("clang version", last)) {
    paste("clang", sub("^.*clang version ([^ ]+).*$", "\\1", last))
  } else if (startsWith(last, "GCC:")) {
    paste("gcc", sub("^.* ", "", last))
  } else {
    last
  }
}

platform_line <- function(ran) {
  so <- file.path(find.package("Veltrisan"), "libs", paste0("Veltrisan", .Platform$dynlib.ext))
  if (!file.exists(so)) stop("platform-line: ", so, " not found", call. = FALSE)

  # The C++ library the object itself needs (ldd also lists what R's own
  # libraries need), where the dynamic linker finds it.
  dynamic <- program_output("readelf", c("-d", so))
  needed <- sub("^.*\\[(.*)\\].*$", "\\1", grep("(NEEDED)", dynamic, fixed = TRUE, value = TRUE))
  cxx <- grep("^lib(std)?c\\+\\+\\.so", needed, value = TRUE)
  if (length(cxx) != 1) stop("platform-line: ", so, " needs no one C++ library", call. = FALSE)
  linked <- program_output("ldd", so)
  found <- linked[startsWith(trimws(linked), paste0(cxx, " => /"))]
  if (length(found) != 1) stop("platform-line: ", cxx, " not found by ldd", call. = FALSE)
  cxx <- sub("^.*=> ([^ ]+) .*$", "\\1", found)

  undefined <- program_output("nm", c("-D", "--undefined-only", so))
  checks <- c(ASan = "__asan_", UBSan = "__ubsan_")
  instrumentation <- names(checks)[vapply(checks, function(p) any(grepl(p, undefined, fixed = TRUE)), NA)]
  if (grepl("vgpreload_memcheck", Sys.getenv("LD_PRELOAD"), fixed = TRUE)) {
    instrumentation <- c(instrumentation, "valgrind memcheck")
  }

  blas <- library_name(extSoftVersion()[["BLAS"]])
  threads <- if (grepl("openblas", blas)) {
    Sys.getenv("OPENBLAS_NUM_THREADS", "default")
  } else if (grepl("blis", blas)) {
    Sys.getenv("BLIS_NUM_THREADS", "default")
  } else {
    ""
  }
  os <- utils::osVersion
  # Set by the check that runs R under a user-mode emulator, which R itself
  # cannot see.
  emulator <- Sys.getenv("VELTRISAN_EMULATOR")
  values <- c(
    ran = ran,
    r = paste0(R.version$major, ".", R.version$minor, if (nzchar(R.version$status)) paste0(" ", R.version$status)),
    processor = paste0(R.version$arch, if (nzchar(emulator)) paste0(" (emulated by ", emulator, ")")),
    os = if (is.null(os)) R.version$os else os,
    compiler = object_compiler(so),
    cxx_library = library_name(cxx),
    instrumentation = if (length(instrumentation)) paste(instrumentation, collapse = ", ") else "none",
    blas = blas,
    lapack = library_name(La_library()),
    blas_threads = threads
  )
  writeLines(program_output("bash", c("platforms/platform-line.sh", "line", values)))
  invisible(values)
}

if (sys.nframe() == 0L) {
  ran <- commandArgs(TRUE)
  if (length(ran) != 1) stop("usage: Rscript tools/platform-line.R WHAT-RAN", call. = FALSE)
  platform_line(ran)
}
