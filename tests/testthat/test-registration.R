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

test_that("each exported function takes the one argument X", {
  for (f in list(inverseMatrix, sqrtMatrix)) expect_identical(names(formals(f)), "X")
})
