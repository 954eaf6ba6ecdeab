# R can leave the coercion of a non-double argument by its own jump: a
# handler exiting on the coercion warning, options(warn = 2), or a failed
# allocation of the coerced copy. The converted matrix must still be freed
# (and the random-number scope left), and R's condition must go on unchanged.

lossy <- function(n) matrix(complex(real = seq_len(n * n), imaginary = 1), n)

rss_mb <- function() {
  status <- readLines("/proc/self/status")
  kb <- as.numeric(gsub("[^0-9]", "", grep("^VmRSS:", status, value = TRUE)))
  kb / 1024
}

jumps <- list(
  handler_exit = function(x) {
    tryCatch(inverseMatrix(x), warning = function(w) w)
  },
  warn_2 = function(x) {
    op <- options(warn = 2)
    on.exit(options(op))
    tryCatch(inverseMatrix(x), error = function(e) e)
  }
)

test_that("R's condition reaches the caller unchanged", {
  w <- jumps$handler_exit(lossy(2))
  expect_identical(class(w), c("simpleWarning", "warning", "condition"))
  expect_identical(conditionMessage(w), "imaginary parts discarded in coercion")
  e <- jumps$warn_2(lossy(2))
  expect_identical(class(e), c("simpleError", "error", "condition"))
  expect_identical(
    conditionMessage(e),
    "(converted from warning) imaginary parts discarded in coercion"
  )
})

test_that("a jump out of the coercion frees the converted matrix", {
  x <- lossy(500) # each leaked conversion would hold 2 MB
  for (name in names(jumps)) {
    # A leak checker (ASan, valgrind) judges these calls when the process ends.
    for (i in 1:3) expect_s3_class(jumps[[name]](x), "condition")
  }
  # The resident size of a process that is not ours to control (CRAN's
  # machines) is noise.
  skip_on_cran()
  skip_if(rss_meaningless(), "the resident size says nothing under a leak checker")
  for (name in names(jumps)) {
    for (i in 1:10) jumps[[name]](x)
    gc()
    before <- rss_mb()
    for (i in 1:200) jumps[[name]](x)
    gc()
    expect_lt(rss_mb() - before, 40, label = name)
  }
})
