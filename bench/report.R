# Turns the CSVs of bench/bench.R into a markdown report and its plots:
# time against n, for each routine its time ratios against n, and the
# graded root's seconds beside the eigen() root and expm::sqrtm.
# Usage: Rscript bench/report.R DIR [FIGURES]   (FIGURES defaults to DIR)
args <- commandArgs(trailingOnly = TRUE)
dir <- args[1]
figures <- if (length(args) >= 2) args[2] else dir
dir.create(figures, recursive = TRUE, showWarnings = FALSE)
read_all <- function(prefix) {
  files <- list.files(dir, pattern = paste0("^", prefix, "-.*\\.csv$"), full.names = TRUE)
  do.call(rbind, lapply(files, read.csv, check.names = FALSE))
}
timings <- read_all("timings")
residuals <- read_all("residuals")
memory <- read_all("memory")
configs <- intersect(c("REF", "1T", "MT"), unique(timings$config))

fmt <- function(x, digits = 2) ifelse(is.na(x), "", formatC(x, format = "f", digits = digits))
fmt_s <- function(x) ifelse(is.na(x), "", formatC(x, format = "g", digits = 3))
md_table <- function(df) {
  c(paste0("| ", paste(names(df), collapse = " | "), " |"),
    paste0("|", paste(rep("---", ncol(df)), collapse = "|"), "|"),
    apply(df, 1, function(r) paste0("| ", paste(r, collapse = " | "), " |")))
}
ratio_of <- function(routine, kind, method, config) {
  t <- timings[timings$routine == routine & timings$kind == kind &
                 timings$method == method & timings$config == config, ]
  t[order(t$n), c("n", "ratio")]
}

cpu <- tryCatch({
  l <- grep("^model name", readLines("/proc/cpuinfo"), value = TRUE)[1]
  trimws(sub(".*:", "", l))
}, error = function(e) "unknown CPU")
blas_lines <- vapply(configs, function(cfg) {
  t <- timings[timings$config == cfg, ][1, ]
  sprintf("- **%s**: `%s` (OPENBLAS_NUM_THREADS=%s)", cfg, t$blas, t$threads)
}, "")

# The full run's row of runs.csv, where this is the directory it names.
run_lines <- NULL
if (file.exists(file.path(dir, "runs.csv"))) {
  runs <- read.csv(file.path(dir, "runs.csv"), comment.char = "#", stringsAsFactors = FALSE)
  full <- runs[runs$run == "full", ]
  if (nrow(full) == 1) {
    run_lines <- c(sprintf("The full run: `%s`, on %s, of build %s; %s; %s. It took %s. Rounds: %s.",
                           full$command, full$date, full$build, full$machine, full$blas, full$took, full$rounds), "")
  }
}

out <- c(
  "# Benchmark results",
  "",
  sprintf("Machine: %s, %d cores; %s. Made by `bench/run.sh` (script `bench/bench.R`).",
          cpu, parallel::detectCores(), R.version.string),
  "", "BLAS and LAPACK of each configuration:", "", blas_lines, "",
  if (file.exists(file.path(dir, "runs.csv"))) c("Which run made which files, of which build and when: `runs.csv` beside this file.", "") else NULL,
  run_lines,
  "Every number is a median over rounds of the ratio **Veltrisan's time / the other method's time**, both timed in the same round (below 1: Veltrisan is faster). Each round times every method with `bench::mark` over a few iterations, in a shuffled order.",
  "",
  if (length(list.files(dir, pattern = "^calls-.*\\.csv$")) > 0) c(
    "Every timed call from n = 500 on, in the order it ran: `calls-*.csv`, with its round, its median time, the time R's thread spent on a CPU and waiting for one over the whole `bench::mark()` call, and the process's minor page faults over it.",
    ""
  ) else NULL
)

# The methods measured beside Veltrisan for one routine and kind, in the
# order the results list them: a method added to bench/bench.R shows here
# and in the plots without being named in this file.
methods_of <- function(routine, kind) {
  setdiff(unique(timings$method[timings$routine == routine & timings$kind == kind]), "Veltrisan")
}
section_title <- function(routine, kind) {
  switch(routine,
    inverse = sprintf("Inverse, %s matrix", kind),
    sqrt = sprintf("Square root, %s matrix", kind),
    overhead = sprintf("Call overhead, %s inverse", kind),
    sprintf("%s, %s", routine, kind)
  )
}
section <- function(routine, kind) {
  methods <- methods_of(routine, kind)
  sizes <- sort(unique(timings$n[timings$routine == routine & timings$kind == kind]))
  df <- data.frame(n = sizes)
  for (cfg in configs) {
    own <- timings[timings$routine == routine & timings$kind == kind &
                     timings$method == "Veltrisan" & timings$config == cfg, ]
    df[[paste(cfg, "time (s)")]] <- fmt_s(own$median_s[match(sizes, own$n)])
    for (m in methods) {
      r <- ratio_of(routine, kind, m, cfg)
      df[[paste(cfg, "/", m)]] <- fmt(r$ratio[match(sizes, r$n)])
    }
  }
  c(paste("##", section_title(routine, kind)), "", md_table(df), "")
}
kinds <- unique(timings[, c("routine", "kind")])
for (i in seq_len(nrow(kinds))) out <- c(out, section(kinds$routine[i], kinds$kind[i]))

if (!is.null(residuals) && nrow(residuals)) {
  out <- c(out, "## Square-root residuals ||X X - A||_F / ||A||_F", "",
           "Every real and imaginary part of the complex result counted. `failed`: the method returned no finite result.", "")
  for (cfg in intersect(c("REF", "1T", "MT"), unique(residuals$config))) {
    res <- residuals[residuals$config == cfg, ]
    wide <- reshape(res[, c("kind", "n", "method", "residual")], idvar = c("kind", "n"),
                    timevar = "method", direction = "wide")
    names(wide) <- sub("^residual\\.", "", names(wide))
    wide <- wide[order(wide$kind, wide$n), ]
    for (m in setdiff(names(wide), c("kind", "n"))) wide[[m]] <- ifelse(is.na(wide[[m]]), "failed", formatC(wide[[m]], format = "e", digits = 1))
    out <- c(out, sprintf("### %s", cfg), "", md_table(wide), "")
  }
}
if (!is.null(memory) && nrow(memory)) {
  memory$peak_MB <- fmt(memory$peak_bytes / 2^20, 1)
  out <- c(out, "## Peak memory above the argument", "",
           "Peak resident memory of a fresh R process during one call, above what it held with the argument in place, in bytes and in units of n^2 doubles.", "",
           md_table(memory[, c("config", "routine", "n", "peak_MB", "n2_doubles")]), "")
}
figure_link <- function(name) {
  file.path(if (figures == dir) "." else file.path("..", "..", figures), name)
}
graded_kinds <- c("graded AR(1)", "graded covariance")
graded <- timings[timings$routine == "sqrt" & timings$kind %in% graded_kinds, ]
plots <- c(`time against n` = "timings.png",
           `inverse ratios against peers` = "ratios-inverse-peers.png",
           `inverse ratios against floors` = "ratios-inverse-floors.png",
           `square root ratios against peers` = "ratios-sqrt-peers.png",
           `square root ratios against floors` = "ratios-sqrt-floors.png",
           `the graded root's price` = if (nrow(graded) > 0) "graded-price.png")
out <- c(out, "## Plots", "", sprintf("![%s](%s)", names(plots), figure_link(plots)), "")
writeLines(out, file.path(dir, "README.md"))

# Time against n, log-log, a line per method, a panel per routine: each
# method a colour, a line type and a point of its own (Okabe and Ito's
# palette, distinct in colour and in grey), each configuration a panel row.
okabe_ito <- c("#000000", "#E69F00", "#56B4E9", "#009E73", "#D55E00", "#0072B2", "#CC79A7", "#F0E442")
method_style <- function(methods) {
  if (length(methods) > length(okabe_ito)) stop("report: more methods than colours")
  data.frame(method = methods, col = okabe_ito[seq_along(methods)], lty = seq_along(methods),
             pch = c(19, 17, 15, 3, 4, 8, 1, 2)[seq_along(methods)], stringsAsFactors = FALSE)
}
png(file.path(figures, "timings.png"), width = 1400, height = 450 * length(configs) + 80, res = 110)
par(mfrow = c(length(configs), 2), mar = c(4.5, 4.5, 3, 1))
for (cfg in configs) for (routine in c("inverse", "sqrt")) {
  t <- timings[timings$routine == routine & timings$kind == "general" & timings$config == cfg, ]
  style <- method_style(c("Veltrisan", setdiff(unique(t$method), "Veltrisan")))
  plot(range(t$n), range(t$median_s), log = "xy", type = "n", xlab = "n (general n x n matrix)",
       ylab = "median time per call (s)",
       main = sprintf("%s, %s", if (routine == "inverse") "Inverse" else "Principal square root", cfg))
  for (i in seq_len(nrow(style))) {
    s <- t[t$method == style$method[i], ]
    s <- s[order(s$n), ]
    lines(s$n, s$median_s, col = style$col[i], lty = style$lty[i], pch = style$pch[i],
          lwd = if (i == 1) 2.5 else 1.5, type = "b", cex = 0.8)
  }
  legend("topleft", legend = style$method, col = style$col, lty = style$lty, pch = style$pch,
         lwd = 2, bty = "n", cex = 0.8)
}
invisible(dev.off())

# Ratios against n: a panel per peer or floor, a line per BLAS configuration,
# the targets as horizontal reference lines (drawn over the sizes they hold
# for) and parity as a grey line.
config_cols <- c(REF = "#1b9e77", `1T` = "#d95f02", MT = "#7570b3")
# A panel for each method measured beside Veltrisan, for each kind: one
# figure of the peers a user compares with, one of the internal floors.
is_floor <- function(method) grepl("floor", method)
ratio_figures <- list(
  `inverse-peers` = list(routine = "inverse", floors = FALSE), `inverse-floors` = list(routine = "inverse", floors = TRUE),
  `sqrt-peers` = list(routine = "sqrt", floors = FALSE), `sqrt-floors` = list(routine = "sqrt", floors = TRUE)
)
ratio_panels <- lapply(ratio_figures, function(figure) {
  pairs <- unique(timings[timings$routine == figure$routine & timings$method != "Veltrisan" &
                            is_floor(timings$method) == figure$floors, c("kind", "method")])
  lapply(seq_len(nrow(pairs)), function(i) {
    list(kind = pairs$kind[i], method = pairs$method[i], title = sprintf("/ %s, %s", pairs$method[i], pairs$kind[i]))
  })
})
# The targets of a panel, from bench/targets.csv, labelled with their bound
# and the configurations or sizes they hold for.
targets <- read.csv(file.path("bench", "targets.csv"), comment.char = "#", stringsAsFactors = FALSE)
panel_targets <- function(routine, panel) {
  t <- targets[targets$routine == routine & targets$kind == panel$kind & targets$method == panel$method, ]
  lapply(seq_len(nrow(t)), function(i) {
    scope <- if (t$configs[i] == "REF 1T MT") {
      sprintf("n = %d to %d", t$from[i], t$to[i])
    } else {
      gsub(" ", ", ", t$configs[i])
    }
    list(y = t$bound[i], label = sprintf("%.2f (%s)", t$bound[i], scope), from = t$from[i], to = t$to[i])
  })
}
for (figure in names(ratio_panels)) {
  routine <- ratio_figures[[figure]]$routine
  file <- file.path(figures, sprintf("ratios-%s.png", figure))
  panels <- length(ratio_panels[[figure]])
  rows <- ceiling(panels / 2)
  # 1000 pixels wide at 100 pixels an inch, two panels a row: every text
  # at 11 points or more where a page shows the figure at its own size.
  png(file, width = 1000, height = 400 * rows + 120, res = 100, pointsize = 12)
  par(mfrow = c(rows, min(panels, 2)), mar = c(4.5, 4.5, 3, 1), oma = c(3, 0, 2.5, 0))
  par(cex = 1) # mfrow shrinks text to 0.83 otherwise
  for (panel in ratio_panels[[figure]]) {
    panel$targets <- panel_targets(routine, panel)
    t <- timings[timings$routine == routine & timings$kind == panel$kind & timings$method == panel$method, ]
    if (nrow(t) == 0) {
      plot.new()
      next
    }
    # A target for sizes beyond this run's is drawn where those are measured.
    panel$targets <- Filter(function(target) target$from <= max(t$n), panel$targets)
    ys <- c(t$ratio, 1, vapply(panel$targets, `[[`, 0, "y"))
    plot(range(t$n), range(ys), log = "xy", type = "n", xlab = "n", ylab = "Veltrisan's time / its time",
         main = panel$title)
    abline(h = 1, col = "grey60", lty = 2)
    for (target in panel$targets) {
      span <- pmin(pmax(c(target$from, target$to), min(t$n)), max(t$n))
      if (span[1] == span[2]) span <- span * c(0.9, 1.1)
      segments(span[1], target$y, span[2], target$y, col = "#e7298a", lwd = 2)
      # Anchored at the segment's end nearer the panel's middle, so that
      # the label runs into the panel and is not clipped.
      left <- log(span[1] / min(t$n)) <= log(max(t$n) / span[2])
      text(if (left) span[1] else span[2], target$y * 1.06, target$label, cex = 0.92, col = "#e7298a",
           adj = c(if (left) 0 else 1, 0), xpd = NA)
    }
    for (cfg in configs) {
      s <- t[t$config == cfg, ]
      s <- s[order(s$n), ]
      lines(s$n, s$ratio, col = config_cols[[cfg]], lwd = 2, type = "b", pch = 20)
    }
  }
  # One legend for the panels, below them.
  par(fig = c(0, 1, 0, 1), oma = c(0, 0, 0, 0), mar = c(0, 0, 0, 0), new = TRUE)
  plot.new()
  legend("bottom", legend = c(configs, "target", "parity"), horiz = TRUE, bty = "n",
         col = c(config_cols[configs], "#e7298a", "grey60"), lty = c(rep(1, length(configs)), 1, 2), lwd = 2)
  mtext(sprintf("%s: Veltrisan's time / %s's (below 1: Veltrisan is faster)",
                if (routine == "inverse") "Inverse" else "Square root",
                if (ratio_figures[[figure]]$floors) "its floor" else "the peer"), side = 3, line = -1.8, cex = 1.1)
  invisible(dev.off())
}

# The graded root's price, as a user reads it: seconds per call against n,
# beside the root from eigen() and expm::sqrtm, a panel per configuration,
# the AR(1) and the cov() of graded data each drawn (filled and open points),
# up to n = 4000 where DIR/graded-scaling/ holds a run of bench/graded-scaling.sh.
if (nrow(graded) > 0) {
  # 1000 pixels wide at 100 pixels an inch: every text at 11 points or
  # more where a page shows the figure at its own size.
  png(file.path(figures, "graded-price.png"), width = 1000, height = 560, res = 100, pointsize = 12)
  par(mfrow = c(1, length(configs)), mar = c(4.5, 4.5, 3, 0.5), oma = c(5.5, 0, 2.5, 0))
  par(cex = 1) # mfrow shrinks text to 0.83 otherwise
  style <- method_style(c("Veltrisan", "eigen()", "expm::sqrtm"))
  style$label <- c("Veltrisan (graded route)", "the root from eigen()", "expm::sqrtm")
  kinds <- c(`graded AR(1)` = 19, `graded covariance` = 1)
  shown <- graded[graded$method %in% style$method & graded$n >= 10, c("config", "kind", "n", "method", "median_s")]
  # Beyond the run's sizes, the run of bench/graded-scaling.sh beside it, to n = 4000.
  scaling_files <- Sys.glob(file.path(dir, "graded-scaling", "timings-*.csv"))
  if (length(scaling_files) > 0) {
    scaling <- do.call(rbind, lapply(scaling_files, read.csv, stringsAsFactors = FALSE))
    scaling <- scaling[scaling$method %in% style$method & scaling$n > max(shown$n), names(shown)]
    shown <- rbind(shown, scaling)
  }
  for (cfg in configs) {
    t <- shown[shown$config == cfg, ]
    plot(range(shown$n), range(shown$median_s), log = "xy", type = "n", xlab = "n",
         ylab = "median time per call (s)", main = cfg)
    for (i in seq_len(nrow(style))) for (kind in names(kinds)) {
      s <- t[t$method == style$method[i] & t$kind == kind, ]
      s <- s[order(s$n), ]
      lines(s$n, s$median_s, col = style$col[i], lty = style$lty[i], pch = kinds[[kind]], lwd = 2, type = "b")
    }
  }
  par(fig = c(0, 1, 0, 1), oma = c(0, 0, 0, 0), mar = c(0, 0, 0, 0), new = TRUE)
  plot.new()
  legend("bottom", legend = c(style$label, "AR(1) of 0.9", "cov() of graded data"), ncol = 2,
         bty = "n", col = c(style$col, "grey30", "grey30"), lty = c(style$lty, NA, NA),
         pch = c(NA, NA, NA, kinds), lwd = 2)
  mtext("Root of a covariance over 8 decades: seconds per call", side = 3, line = -1.8, cex = 1.1)
  invisible(dev.off())
}
cat("report:", file.path(dir, "README.md"), "and plots in", figures, "\n")
