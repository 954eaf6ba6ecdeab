# Sends SIGINT to this process `delay` seconds from now and runs f(). Where
# f() ends first, the signal is taken by the wait after it. Returns whether
# f() was interrupted and, in seconds from the signal, when the interrupt
# handler ran or, where f() was not interrupted, when f() ended (negative
# when it ended before the signal was sent).
interrupted_call <- function(f, delay) {
  pid <- Sys.getpid()
  child <- parallel::mcparallel({
    Sys.sleep(delay)
    sent <- as.numeric(Sys.time())
    tools::pskill(pid, tools::SIGINT)
    sent
  })
  ended <- NA_real_
  # R's interrupt handling writes a newline to the console: kept out of the
  # test's output.
  utils::capture.output(type = "message", seen <- tryCatch(
    {
      f()
      ended <- as.numeric(Sys.time())
      Sys.sleep(delay + 2)
      NA_real_
    },
    interrupt = function(e) as.numeric(Sys.time())
  ))
  sent <- parallel::mccollect(child)[[1]]
  interrupted <- is.na(ended)
  list(
    interrupted = interrupted,
    latency = if (interrupted) seen - sent else NA_real_,
    ended = if (interrupted) NA_real_ else ended - sent
  )
}

# Whether a SIGINT reaches R's interrupt handling in this process: whether it
# ends a busy R loop.
sigint_reaches_r <- function() {
  interrupted_call(function() {
    started <- Sys.time()
    while (difftime(Sys.time(), started, units = "secs") < 3) NULL
  }, 0.2)$interrupted
}
