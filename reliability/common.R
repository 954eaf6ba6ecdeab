# Shared by the reliability scripts: run one routine call and classify what
# came back, checking the invariants every call must keep.

suppressMessages(library(Veltrisan))

routines <- list(inverse = inverseMatrix, sqrt = sqrtMatrix)
result_type <- c(inverse = "double", sqrt = "complex")

# Calls routine `name` on x. Returns "ok", "error:<class>", "warning-exit"
# or a string that starts with "VIOLATION" saying which invariant broke.
# R's own coercion warnings are let through: muffled and counted in
# `warnings_seen`, or, with `exit_on_warning`, caught by a handler that
# leaves the call (R's jump out of the argument conversion).
warnings_seen <- 0L
checked_call <- function(name, x, exit_on_warning = FALSE) {
  before <- unserialize(serialize(x, NULL))
  seed <- .Random.seed
  on_warning <- function(w) {
    warnings_seen <<- warnings_seen + 1L
    if (exit_on_warning) return()
    invokeRestart("muffleWarning")
  }
  res <- tryCatch(
    withCallingHandlers(routines[[name]](x), warning = on_warning),
    warning = function(w) "warning-exit",
    error = function(e) e
  )
  if (!identical(x, before)) return("VIOLATION: argument modified")
  if (!identical(.Random.seed, seed)) return("VIOLATION: random-number state changed")
  if (identical(res, "warning-exit")) return(res)
  if (inherits(res, "error")) {
    if (!inherits(res, "C++Error")) {
      return(paste("VIOLATION: error without C++Error class:", conditionMessage(res)))
    }
    return(paste0("error:", class(res)[1]))
  }
  dx <- dim(x)
  if (!identical(attributes(res), list(dim = dx)) || !is.integer(dim(res))) {
    return("VIOLATION: result attributes are not exactly an integer dim equal to the argument's")
  }
  if (typeof(res) != result_type[[name]]) return("VIOLATION: result of the wrong type")
  "ok"
}
