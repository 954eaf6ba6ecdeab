# The README links the articles by their sources in the repository
# (vignettes/NAME.Rmd for the vignettes, vignettes/articles/NAME.Rmd for the
# site-only articles), which work where the README is read on a code
# host; on the site's home page, made from the README, they are pointed at the
# built articles (articles/NAME.html) instead, and the benchmark results at
# the Benchmarks article. Fails when an article so linked was not built.
# Usage: Rscript pkgdown/site-readme-links.R [SITE_DIR]   (default docs)
site <- commandArgs(TRUE)[1]
if (is.na(site)) site <- "docs"
home <- file.path(site, "index.html")
html <- readLines(home, warn = FALSE)
pattern <- 'href="vignettes/(articles/)?([A-Za-z0-9_-]+)\\.Rmd'
names <- unique(unlist(regmatches(html, gregexpr(pattern, html))))
names <- sub(pattern, "\\2", names)
missing <- names[!file.exists(file.path(site, "articles", paste0(names, ".html")))]
if (length(missing) > 0) stop("the home page links articles that were not built: ", paste(missing, collapse = ", "))
html <- gsub(pattern, 'href="articles/\\2.html', html)
# The benchmark results are files of the repository, not of the site: there
# the Benchmarks article renders them.
html <- gsub('href="bench/results/[^"]*"', 'href="articles/benchmarks.html"', html)
writeLines(html, home)
cat("site-readme-links:", length(names), "article links of the home page point at the built articles\n")
