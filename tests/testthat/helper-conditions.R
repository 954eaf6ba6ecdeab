# The four classes every failure of the package carries.
cpp_classes <- function(type) c(type, "C++Error", "error", "condition")

# Runs `expr`, returning the error condition it signals (or failing).
catch_error <- function(expr) {
  tryCatch({
    expr
    stop("no error was signalled")
  }, error = function(e) e)
}

# Everything written to R's error console while `expr` runs.
capture_stderr <- function(expr) {
  path <- tempfile()
  con <- file(path, open = "wt")
  sink(con, type = "message")
  on.exit({
    sink(type = "message")
    close(con)
    unlink(path)
  })
  force(expr)
  sink(type = "message")
  close(con)
  on.exit(unlink(path))
  paste(readLines(path, warn = FALSE), collapse = "\n")
}

# Under AddressSanitizer or valgrind the process's resident size says nothing
# about leaks (quarantined or shadowed memory); those tools report leaks
# themselves when the process ends.
rss_meaningless <- function() {
  nzchar(Sys.getenv("VELTRISAN_SANITIZED")) || nzchar(Sys.getenv("VELTRISAN_VALGRIND")) ||
    !file.exists("/proc/self/status")
}
