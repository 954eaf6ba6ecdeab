# Sends SIGINT to this process `delay` seconds from now and runs f(). Where
# f() ends first, the signal is taken by the wait after it. Returns whether
# f() was interrupted and the seconds from the signal to its handler.
interrupted_call <- function(f, delay) {
  pid <- Sys.getpid()
  child <- parallel::mcparallel({
    Sys.sleep(delay)
    sent <- as.numeric(Sys.time())
    tools::pskill(pid, tools::SIGINT)
    sent
  })
  finished <- FALSE
  seen <- NA_real_
  # R's interrupt handling writes a newline to the console: kept out of the
  # test's output.
  utils::capture.output(type = "message", seen <- tryCatch(
    {
      f()
      finished <- TRUE
      Sys.sleep(delay + 2)
      NA_real_
    },
    interrupt = function(e) as.numeric(Sys.time())
  ))
  sent <- parallel::mccollect(child)[[1]]
  list(interrupted = !finished, latency = seen - sent)
}
