# The four classes every failure of the package carries.
cpp_classes <- function(type) c(type, "C++Error", "error", "condition")

# The error condition that `expr` signals, exactly as signalled (or a
# failure): expect_error() returns it with a `trace` element added, and the
# condition tests look at its elements.
catch_error <- function(expr) {
  tryCatch({
    expr
    stop("no error was signalled")
  }, error = function(e) e)
}

# Everything written to R's error console while `expr` runs, one string.
capture_stderr <- function(expr) {
  paste(utils::capture.output(expr, type = "message"), collapse = "\n")
}

# Under AddressSanitizer or valgrind the process's resident size says nothing
# about leaks (quarantined or shadowed memory); those tools report leaks
# themselves when the process ends.
rss_meaningless <- function() {
  nzchar(Sys.getenv("VELTRISAN_SANITIZED")) || nzchar(Sys.getenv("VELTRISAN_VALGRIND")) ||
    !file.exists("/proc/self/status")
}
