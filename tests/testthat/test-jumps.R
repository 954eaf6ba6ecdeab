# R can leave the coercion of a non-double argument by its own jump: a
# handler exiting on the coercion warning, options(warn = 2), or a failed
# allocation of the coerced copy. The converted matrix must still be freed
# (and the random-number scope left), and R's condition must go on unchanged.

lossy <- function(n) matrix(complex(real = seq_len(n * n), imaginary = 1), n)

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
  # 200 leaked conversions would hold 400 MB; R's own heap moves by far
  # less than the 40 MB allowed. Where /proc exists, and not under a leak
  # checker, which judges these calls itself.
  skip_if(rss_meaningless(), "the resident size says nothing under a leak checker, or without /proc")
  for (name in names(jumps)) {
    for (i in 1:10) jumps[[name]](x)
    gc()
    before <- rss_mb()
    for (i in 1:200) jumps[[name]](x)
    gc()
    expect_lt(rss_mb() - before, 40, label = name)
  }
})
