# Every path under gctorture(TRUE): a garbage collection at each allocation
# must not change any result or condition.
source(file.path("reliability", "common.R"))
source(file.path("reliability", "paths.R"))

reference <- lapply(paths, function(p) {
  utils::capture.output(o <- outcome(p), type = "message")
  o
})

failed <- character(0)
t0 <- proc.time()[["elapsed"]]
for (name in names(paths)) {
  utils::capture.output(type = "message", {
    gctorture(TRUE)
    got <- outcome(paths[[name]])
    gctorture(FALSE)
  })
  if (!identical(got, reference[[name]])) failed <- c(failed, name)
}
cat(sprintf("gctorture: %d paths in %.1f s\n", length(paths), proc.time()[["elapsed"]] - t0))
if (length(failed) > 0) {
  cat("gctorture: changed under gctorture:", failed, sep = "\n  ")
  quit(status = 1)
}
cat("gctorture: all results and conditions unchanged\n")
