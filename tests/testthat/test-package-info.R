# What R's own tools read from the installed package.

test_that("news() lists this version first and citation() names the authors as one", {
  # R reads NEWS.md with commonmark and xml2, which R CMD check's library
  # of declared packages need not have.
  skip_if_not_installed("commonmark")
  skip_if_not_installed("xml2")
  versions <- unique(utils::news(package = "Veltrisan")$Version)
  expect_identical(versions[1], as.character(utils::packageVersion("Veltrisan")))
  expect_true("0.1.0" %in% versions)
  cited <- format(utils::citation("Veltrisan"), style = "text")
  expect_match(cited, "^Veltrisan Developers \\(")
})
