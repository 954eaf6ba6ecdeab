test_that("loading registers exactly the package's routines", {
  routines <- getDLLRegisteredRoutines("Veltrisan")
  calls <- routines$.Call
  expect_identical(names(calls)[1], "_Veltrisan_inverseMatrix")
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

test_that("the exported wrapper passes its one argument straight through", {
  expect_identical(names(formals(inverseMatrix)), "X")
  x <- matrix(c(2, 0, 0, 4), 2)
  expect_identical(
    inverseMatrix(x),
    .Call("_Veltrisan_inverseMatrix", x, PACKAGE = "Veltrisan")
  )
})
