# A graded root of 1500 variables takes seconds (tens on the reference
# BLAS). A user interrupt, SIGINT, sent here by a forked child after a
# delay, ends it within a second in R's interrupt condition; the session
# goes on, nothing of the call is left behind and the next call gives the
# same bits. Timing and resident size mean nothing under emulation, a leak
# checker or a sanitizer. interrupted_call() is in helper-interrupt.R.

test_that("a user interrupt ends a long graded root within a second, and the next call gives the same bits", {
  skip_on_cran()
  skip_on_os("windows")
  skip_if(rss_meaningless() || nzchar(Sys.getenv("VELTRISAN_EMULATOR")),
          "times and resident size say nothing under emulation, a leak checker or a sanitizer")
  # A newer R (4.6, not 4.2) keeps a SIGINT ignored that it was started
  # with ignored, as a background job is: Ctrl-C is then not for it. Its
  # Sys.sleep() still sees one, so the test asks a busy R loop.
  skip_if(!sigint_reaches_r(), "this process ignores SIGINT, as a background job does")
  s <- structured_covariance("ar_0.9", 1500, 8, seed = 66)
  seconds <- system.time(root <- sqrtMatrix(s))[["elapsed"]]
  # The graded route's root: real and exactly symmetric.
  expect_true(all(Im(root) == 0) && identical(root, t(root)))

  # From the Cholesky factorisation to the last sweeps: 1 % to 70 % of
  # the first call's time (over a second on OpenBLAS, over ten on the
  # reference BLAS). Calls on a busy machine vary by a third or more, so a
  # late signal may come after a call's end: it has then nothing to end, but
  # a call may not run on for a second after a signal it was sent.
  delays <- seconds * seq(0.01, 0.7, length.out = 10)
  gc()
  before <- rss_mb()
  calls <- lapply(delays, function(d) interrupted_call(function() sqrtMatrix(s), d))
  gc()
  expect_lt(rss_mb() - before, 40)
  for (k in seq_along(delays)) {
    call <- calls[[k]]
    label <- sprintf("signal %.2f s into a call of %.2f s", delays[k], seconds)
    if (call$interrupted) {
      expect_lt(call$latency, 1, label = label)
    } else {
      expect_lt(call$ended, 1, label = paste(label, "(not interrupted), end of the call after it"))
    }
  }
  # Not vacuous: the signals of the first half come well inside their calls.
  expect_true(all(vapply(calls[1:5], `[[`, logical(1), "interrupted")))
  expect_identical(sqrtMatrix(s), root)
})

test_that("with threads, a user interrupt ends the pairs and panels within a second too", {
  skip_on_cran()
  skip_on_os("windows")
  skip_if(rss_meaningless() || emulated(),
          "times and resident size say nothing under emulation, a leak checker or a sanitizer")
  skip_if(!sigint_reaches_r(), "this process ignores SIGINT, as a background job does")
  old <- options(Veltrisan.threads = 2)
  on.exit(options(old))
  s <- structured_covariance("ar_0.9", 1200, 8, seed = 66)
  seconds <- system.time(root <- sqrtMatrix(s))[["elapsed"]]
  # At 2 threads on the reference BLAS, the serial Cholesky and pivoted QR
  # take the first 16 % of a call, the threaded panels of the LQ and QR
  # factorisations to 27 %, the pairs to 83 %, Q' W to 92 % and W W' the
  # rest: signals in the LQ's panels, the pairs and Q' W. The last may find
  # its call ended.
  delays <- seconds * c(0.2, 0.5, 0.9)
  calls <- lapply(delays, function(d) interrupted_call(function() sqrtMatrix(s), d))
  for (k in seq_along(delays)) {
    call <- calls[[k]]
    label <- sprintf("signal %.2f s into a call of %.2f s", delays[k], seconds)
    if (k < length(delays)) expect_true(call$interrupted, label = label)
    if (call$interrupted) {
      expect_lt(call$latency, 1, label = label)
    } else {
      expect_lt(call$ended, 1, label = paste(label, "(not interrupted), end of the call after it"))
    }
  }
  expect_identical(sqrtMatrix(s), root)
})
