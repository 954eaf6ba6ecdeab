# options(Veltrisan.threads = k): the graded route's Jacobi pairs in up to k
# threads, the same bits at every k and in forked children.

with_threads <- function(k, expr) {
  old <- options(Veltrisan.threads = k)
  on.exit(options(old))
  expr
}

test_that("the pairs give the same bits at every thread count, near the one-thread route's root", {
  s <- structured_covariance("ar_0.9", if (emulated()) 160 else 300, 8, seed = 7)
  default <- with_threads(NULL, sqrtMatrix(s))
  roots <- lapply(c(1, 2, 4), function(k) with_threads(k, sqrtMatrix(s)))
  expect_identical(roots[[2]], roots[[1]])
  expect_identical(roots[[3]], roots[[1]])
  expect_true(all(Im(roots[[1]]) == 0) && identical(roots[[1]], t(roots[[1]])))
  d <- sqrt(diag(Re(default)))
  expect_lt(max(abs(Re(roots[[1]]) - Re(default)) / outer(d, d)), 2e-14)
})

test_that("forked children give the parent's bits after it has used threads", {
  skip_on_os("windows")
  s <- structured_covariance("ar_0.9", if (emulated()) 160 else 300, 8, seed = 7)
  parent <- with_threads(4, sqrtMatrix(s))
  children <- with_threads(4, parallel::mclapply(1:2, function(i) sqrtMatrix(s), mc.cores = 2))
  expect_identical(children[[1]], parent)
  expect_identical(children[[2]], parent)
})

test_that("a thread count that is not one whole number of 1 or more is refused", {
  s <- structured_covariance("ar_0.9", 20, 8, seed = 7)
  for (bad in list("2", 0, 1.5, c(1, 2), NA_real_, NA_integer_, -1)) {
    with_threads(bad, expect_error(
      sqrtMatrix(s),
      "option Veltrisan.threads must be NULL or one whole number of 1 or more",
      fixed = TRUE, class = "std::invalid_argument"
    ))
  }
})

test_that("the pairs and panels at their edges: exact roots on each side, the same bits at 1 and 3 threads", {
  # Blocks of 64 columns from order 129 (below it, two blocks of half the
  # columns; an odd count of blocks sits one out each round); the panels of
  # 128 columns or rows from order 129.
  eps <- .Machine$double.eps
  for (n in c(2, 3, 128, 129, 192, 193)) {
    y0 <- exact_graded_root(n)
    s <- y0 %*% y0
    y <- with_threads(1, sqrtMatrix(s))
    label <- paste("order", n)
    expect_identical(with_threads(3, sqrtMatrix(s)), y, label = label)
    expect_true(identical(y, t(y)) && all(Im(y) == 0), label = label)
    expect_lte(max(abs(Re(y) - y0) / sqrt(outer(diag(y0), diag(y0)))), 10 * n * eps, label = label)
  }
})

test_that("unset, the package starts no thread; set, it starts them within OpenMP's and R CMD check's limits", {
  skip_on_os(c("windows", "mac", "solaris"))
  # Each in a new R process, so that no earlier test has started OpenMP's
  # pool (which keeps its threads once started): the threads counted after
  # R's own BLAS call (a threaded BLAS starts its own), then after both
  # routines on matrices of every route, a singular one among them (whose
  # mend Armadillo would run in OpenMP's threads but for
  # ARMA_DONT_USE_OPENMP), then after graded roots with 4 threads asked for
  # under R CMD check's limit of 2 and without it. Order 160 has three
  # blocks of 64 columns, enough for 3 threads in W W'.
  n <- if (emulated()) 160 else 300
  threads <- function(option, env = character()) {
    code <- sprintf(
      "options(Veltrisan.threads = %s); library(Veltrisan); set.seed(1); n <- %d
       count <- function() length(list.files('/proc/self/task'))
       s <- cov(matrix(rnorm(2 * n * n), 2 * n) %%*%% diag(10^seq(0, 4, length.out = n)))
       invisible(crossprod(s)); counts <- count()
       invisible(sqrtMatrix(s)); invisible(sqrtMatrix(matrix(rnorm(n^2), n)))
       invisible(sqrtMatrix(crossprod(matrix(rnorm(n^2), n)))); invisible(inverseMatrix(s))
       singular <- matrix(rnorm(n^2), n); singular[, 1] <- 0; invisible(sqrtMatrix(singular))
       counts <- c(counts, count()); options(Veltrisan.threads = 4)
       Sys.setenv(`_R_CHECK_LIMIT_CORES_` = 'True'); invisible(sqrtMatrix(s)); counts <- c(counts, count())
       Sys.unsetenv('_R_CHECK_LIMIT_CORES_'); invisible(sqrtMatrix(s)); cat(counts, count())", option, n
    )
    env <- c(paste0("R_LIBS=", paste(.libPaths(), collapse = .Platform$path.sep)), "_R_CHECK_LIMIT_CORES_=", env)
    out <- system2(file.path(R.home("bin"), "Rscript"), c("-e", shQuote(code)), stdout = TRUE, env = env)
    diff(as.integer(strsplit(out, " ")[[1]]))
  }
  # New threads after the routines unset, after 4 threads under the limit
  # of 2, and after 4 without it.
  unset <- threads("NULL")
  expect_identical(unset[1], 0L)
  expect_identical(unset[2], 1L)
  expect_gte(unset[3], 1L)
  two <- threads("2")
  expect_identical(two[1], 1L)
  expect_identical(two[2], 0L)
  # OpenMP's own limit (OMP_THREAD_LIMIT) holds for the pairs too.
  expect_identical(threads("NULL", "OMP_THREAD_LIMIT=2")[2:3], c(1L, 0L))
})
