# Seeded fuzzing of both routines: random shapes, types and awkward values.
# Usage: Rscript reliability/fuzz.R [calls] [seed]
source(file.path("reliability", "common.R"))

args <- as.integer(commandArgs(trailingOnly = TRUE))
calls <- if (length(args) >= 1) args[1] else 20000L
seed <- if (length(args) >= 2) args[2] else 20261222L
set.seed(seed)

specials <- c(NA, NaN, Inf, -Inf, -0, 0, 1, -1, 1e308, -1e308, 5e-324, 0.5)

values <- function(k) {
  v <- rnorm(k)
  hit <- runif(k) < 0.3
  v[hit] <- sample(specials, sum(hit), replace = TRUE)
  if (runif(1) < 0.3) v[sample(k, sample(0:k, 1))] <- 0 # structure: zeros
  v
}

as_type <- function(v, type, dim) {
  x <- switch(type,
    double = v,
    integer = suppressWarnings(as.integer(round(pmin(pmax(v, -1e9), 1e9)))),
    logical = v > 0,
    raw = as.raw(abs(ifelse(is.finite(v), round(v), 0)) %% 256),
    complex = complex(real = v, imaginary = ifelse(runif(length(v)) < 0.5, 0, v)),
    character = as.character(v),
    list = as.list(v)
  )
  dim(x) <- dim
  x
}

make_argument <- function(i) {
  if (i %% 500 == 0) {
    # A 100 x 100 symmetric case, sometimes with a NaN or an off-symmetric pair.
    a <- crossprod(matrix(rnorm(10000), 100)) / 100 + diag(100)
    if (runif(1) < 0.5) a[sample(100, 1), sample(100, 1)] <- NaN
    return(a)
  }
  n <- sample(0:8, 1)
  m <- if (runif(1) < 0.8) n else sample(0:8, 1)
  kind <- sample(c(rep("matrix", 14), "null", "data.frame", "array3", "vector"), 1)
  type <- sample(c("double", "double", "integer", "logical", "raw", "complex", "character", "list"), 1)
  x <- switch(kind,
    matrix = as_type(values(n * m), type, c(n, m)),
    null = NULL,
    data.frame = as.data.frame(matrix(values(max(1, n)^2), max(1, n))),
    array3 = array(values(8), c(2, 2, 2)),
    vector = values(n)
  )
  if (kind == "matrix" && runif(1) < 0.3) {
    dimnames(x) <- list(if (n) letters[seq_len(n)], if (m) LETTERS[seq_len(m)])
  }
  x
}

outcomes <- character(0)
violations <- character(0)
slowest <- 0
t0 <- proc.time()[["elapsed"]]
for (i in seq_len(calls)) {
  x <- suppressWarnings(make_argument(i))
  name <- if (i %% 2) "inverse" else "sqrt"
  t1 <- proc.time()[["elapsed"]]
  # The symmetry warning of the square root goes to the error console: keep it
  # out of the log.
  exit <- runif(1) < 0.2
  utils::capture.output(out <- checked_call(name, x, exit_on_warning = exit), type = "message")
  took <- proc.time()[["elapsed"]] - t1
  if (took > slowest) {
    slowest <- took
    slowest_call <- list(i = i, name = name, x = x, out = out)
  }
  if (startsWith(out, "VIOLATION")) {
    violations <- c(violations, sprintf("call %d (%s): %s", i, name, out))
  }
  outcomes <- c(outcomes, paste(name, out))
}
elapsed <- proc.time()[["elapsed"]] - t0

cat(sprintf("fuzz: %d calls (seed %d) in %.1f s, slowest call %.3f s, %d coercion warnings passed through\n",
            calls, seed, elapsed, slowest, warnings_seen))
print(table(outcomes))
if (Sys.getenv("FUZZ_SHOW_SLOWEST") != "") str(slowest_call)
if (length(violations) > 0) {
  cat(head(violations, 20), sep = "\n")
  cat(sprintf("fuzz: %d violations\n", length(violations)))
  quit(status = 1)
}
cat("fuzz: no violations\n")
