test_that("loading registers exactly the package's routines", {
  routines <- getDLLRegisteredRoutines("Veltrisan")
  calls <- routines$.Call
  expect_identical(names(calls), c("_Veltrisan_inverseMatrix", "_Veltrisan_sqrtMatrix"))
  expect_true(all(vapply(calls, function(r) r$numParameters, 1L) == 1L))
  for (kind in c(".C", ".Fortran", ".External")) {
    expect_length(routines[[kind]], 0)
  }
})

test_that("dynamic symbol lookup is off", {
  dll <- getLoadedDLLs()[["Veltrisan"]]
  expect_false(dll[["dynamicLookup"]])
  # An exported but unregistered symbol is not found through the DLL.
  expect_false(is.loaded("R_init_Veltrisan", PACKAGE = "Veltrisan"))
})

test_that("R refuses a call with the wrong number of arguments", {
  expect_error(
    .Call("_Veltrisan_inverseMatrix", diag(2), diag(2), PACKAGE = "Veltrisan"),
    "Incorrect number of arguments (2), expecting 1 for '_Veltrisan_inverseMatrix'",
    fixed = TRUE
  )
})

test_that("the exported wrappers pass their one argument straight through", {
  x <- matrix(c(2, 1, 1, 4), 2)
  wrappers <- list(inverseMatrix = inverseMatrix, sqrtMatrix = sqrtMatrix)
  for (name in names(wrappers)) {
    expect_identical(names(formals(wrappers[[name]])), "X")
    expect_identical(
      wrappers[[name]](x),
      .Call(paste0("_Veltrisan_", name), x, PACKAGE = "Veltrisan"),
      label = name
    )
  }
})
