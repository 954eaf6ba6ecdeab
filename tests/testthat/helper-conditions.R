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
# The value of `expr` is not printed.
capture_stderr <- function(expr) {
  paste(utils::capture.output({
    expr
    invisible(NULL)
  }, type = "message"), collapse = "\n")
}

# The process's resident size in MB, from /proc.
rss_mb <- function() {
  status <- readLines("/proc/self/status")
  kb <- as.numeric(gsub("[^0-9]", "", grep("^VmRSS:", status, value = TRUE)))
  kb / 1024
}

# Under AddressSanitizer or valgrind the process's resident size says nothing
# about leaks (quarantined or shadowed memory); those tools report leaks
# themselves when the process ends.
rss_meaningless <- function() {
  nzchar(Sys.getenv("VELTRISAN_SANITIZED")) || nzchar(Sys.getenv("VELTRISAN_VALGRIND")) ||
    !file.exists("/proc/self/status")
}

# Whether the suite runs under an emulator (platforms/check-arm64.sh sets
# VELTRISAN_EMULATOR): everything takes tens of times longer there.
emulated <- function() nzchar(Sys.getenv("VELTRISAN_EMULATOR"))
