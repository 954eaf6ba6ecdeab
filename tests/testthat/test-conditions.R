failures <- list(
  singular = list(
    call = function() inverseMatrix(matrix(c(1, 2, 2, 4), 2)),
    class = "std::runtime_error", message = "inv(): matrix is singular"
  ),
  non_square = list(
    call = function() inverseMatrix(matrix(1, 2, 3)),
    class = "std::logic_error", message = "inv(): given matrix must be square sized"
  ),
  sqrt_non_square = list(
    call = function() sqrtMatrix(matrix(1, 2, 3)),
    class = "std::logic_error", message = "sqrtmat(): given matrix must be square sized"
  ),
  schur_failed = list(
    call = function() sqrtMatrix(matrix(c(1, NaN, 2, 3), 2)),
    class = "std::runtime_error", message = "sqrtmat(): schur decomposition failed"
  ),
  not_a_matrix = list(
    call = function() inverseMatrix(c(1, 2)),
    class = "Rcpp::not_a_matrix", message = "Not a matrix."
  ),
  not_compatible = list(
    call = function() inverseMatrix(matrix("a")),
    class = "Rcpp::not_compatible",
    message = "Not compatible with requested type: [type=character; target=double]."
  )
)

test_that("every failure is a classed condition with the exception's text", {
  for (name in names(failures)) {
    f <- failures[[name]]
    e <- catch_error(f$call())
    expect_identical(class(e), cpp_classes(f$class), label = name)
    expect_identical(conditionMessage(e), f$message, label = name)
    expect_null(e$cppstack, label = name)
    expect_identical(attributes(unclass(e)), list(names = c("message", "call", "cppstack")))
    expect_error(f$call(), f$message, fixed = TRUE, class = f$class)
    expect_error(f$call(), class = "C++Error")
  }
})

test_that("failures are caught by tryCatch on any of their classes", {
  singular <- failures$singular$call
  for (cls in cpp_classes("std::runtime_error")) {
    handler <- stats::setNames(list(function(e) conditionMessage(e)), cls)
    caught <- do.call(tryCatch, c(list(quote(singular())), handler))
    expect_identical(caught, "inv(): matrix is singular", label = cls)
  }
})

test_that("base R's stop signals the condition, whatever the caller defines", {
  assign("stop", function(...) "masked stop", envir = globalenv())
  on.exit(rm("stop", envir = globalenv()))
  expect_error(failures$singular$call(), "inv(): matrix is singular", fixed = TRUE)
  local({
    stop <- function(...) "masked stop"
    expect_error(inverseMatrix(c(1, 2)), "Not a matrix.", fixed = TRUE)
  })
})

test_that("a failed call leaves nothing behind; later calls are unaffected", {
  set.seed(7)
  seed <- .Random.seed
  gc()
  before <- gc()[, "used"]
  for (i in 1:2000) {
    for (f in failures) try(f$call(), silent = TRUE)
  }
  gc()
  expect_lt(max(gc()[, "used"] - before), 1000)
  expect_identical(.Random.seed, seed)
  expect_identical(inverseMatrix(diag(c(2, 8))), diag(c(0.5, 0.125)))
})

test_that("a failed call frees its native matrices", {
  # gc() sees R's heap only. Each call below fails after the argument's
  # native copy is made: a 250 x 250 inverse meets a zero pivot in LU once
  # Armadillo has allocated its working copies (0.5 MB each), a 400 x 401
  # root is refused as not square (1.3 MB). 100 calls that leaked one copy
  # each would hold 50 MB or more; the resident size may move by 20.
  skip_if(rss_meaningless(), "the resident size says nothing under a leak checker, or without /proc")
  singular <- matrix(runif(250^2), 250)
  singular[, 1] <- 0
  wide <- matrix(runif(400 * 401), 400)
  calls <- list(inverse = function() inverseMatrix(singular), sqrt = function() sqrtMatrix(wide))
  for (name in names(calls)) {
    for (i in 1:5) try(calls[[name]](), silent = TRUE)
    gc()
    before <- rss_mb()
    for (i in 1:100) try(calls[[name]](), silent = TRUE)
    gc()
    expect_lt(rss_mb() - before, 20, label = name)
  }
})

test_that("the documented table of conditions lists every failure above", {
  table <- utils::read.csv(system.file("conditions.csv", package = "Veltrisan"))
  documented <- paste(table$class, table$message)
  for (name in names(failures)) {
    f <- failures[[name]]
    expect_true(paste(f$class, f$message) %in% documented, label = name)
  }
})
