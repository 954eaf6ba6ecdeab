library(testthat)
library(Veltrisan)

test_check("Veltrisan")
