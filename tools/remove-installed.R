# Removes Veltrisan from every library on .libPaths(), so that what runs
# next finds no installed copy: CI's check step proves that it builds the
# package from the checkout itself. Fails when a copy remains.
# Usage: Rscript tools/remove-installed.R
installed <- function() {
  libs <- .libPaths()
  libs[dir.exists(file.path(libs, "Veltrisan"))]
}
for (lib in installed()) {
  message("removing the Veltrisan installed in ", lib)
  utils::remove.packages("Veltrisan", lib)
}
left <- installed()
if (length(left) > 0) {
  stop("Veltrisan is still installed in ", paste(left, collapse = ", "), call. = FALSE)
}
message("no Veltrisan on .libPaths(): ", paste(.libPaths(), collapse = ", "))
