# Developer and CI entry points. `make help` lists every rule from its `##`
# comment; a rule without one fails `make help`. A comment that starts with
# [ci] makes the rule a step of CI (.ci/run, in this file's order), [ci-summary]
# a step whose test summary ends CI's output, and [ci-setup] a rule that CI
# runs first, together with the others so marked. A rule whose scripts run
# system programs first has tools/system-deps.sh install the ones it lacks
# (tools/system-programs.csv).
R ?= R
RSCRIPT ?= Rscript
SYSTEM_DEPS = bash tools/system-deps.sh $@

.PHONY: help deps deps-check document readme check-generated check-links install install-tarball test check demo clean \
	sanitize sanitize-clang sanitize-libcxx fault-injection route-edges valgrind gctorture fuzz memfault soak reliability \
	coverage deps-coverage deps-bench bench bench-residuals bench-threads bench-quick bench-units perf-guard perf-guard-record perf-guard-toolchains warnings test-blas test-openblas \
	compare-builds check-libcxx check-arm64 check-windows check-current-r check-debian13 platforms-record \
	deps-site site site-test root-references

##@ Set-up and everyday work
demo: install ## install what is missing, build the package, run the demo
	$(RSCRIPT) -e 'demo("Veltrisan", package = "Veltrisan", ask = FALSE, echo = TRUE)'

check: deps deps-check check-generated ## [ci-summary] build the tarball with its vignettes, R CMD check --as-cran offline (no incoming checks, no PDF manual)
	$(SYSTEM_DEPS)
	bash tools/check.sh

test: install deps-check ## install the package and run the test suite
	$(RSCRIPT) tools/run-tests.R

deps: ## [ci-setup] install missing or too-old Rcpp and RcppArmadillo (all that running needs)
	$(RSCRIPT) tools/deps.R run

deps-check: ## [ci-setup] install the test, vignette and documentation tools (DESCRIPTION's Suggests, roxygen2)
	$(RSCRIPT) tools/deps.R check

document: deps deps-check ## regenerate the Rcpp glue, NAMESPACE and man/
	$(RSCRIPT) -e 'Rcpp::compileAttributes()' -e 'roxygen2::roxygenise(load_code = roxygen2::load_source)'

install: deps ## install the package into R's library
	$(R) CMD INSTALL --preclean --no-multiarch .

# As a user of the released package gets it: from the built tarball, with
# its vignettes (vignette("routes", package = "Veltrisan")).
install-tarball: deps deps-check ## build the tarball with its vignettes and install it into R's library, as a release installs
	rm -rf build/tarball
	mkdir -p build/tarball
	cd build/tarball && $(R) CMD build --no-manual "$(CURDIR)"
	$(R) CMD INSTALL build/tarball/Veltrisan_*.tar.gz

readme: deps deps-check deps-bench ## knit README.Rmd into README.md against a build of the checkout in a temporary library (its figures come from bench/results/)
	bash tools/with-build.sh $(RSCRIPT) tools/readme.R

check-generated: deps deps-check deps-bench ## the committed Rcpp glue, help pages and README.md are up to date, and README.md's tables agree
	bash tools/check-generated.sh

check-links: ## [ci] every relative link of README.md names a file; its versions are DESCRIPTION's
	$(RSCRIPT) tools/check-links.R README.md

# python3 with mpmath computes them; the suite only reads the file.
root-references: deps ## the roots to 100 digits, and their condition in units, of tests/testthat/fixtures/root-references.csv (tools/root-references.py, python3 with mpmath)
	python3 tools/root-references.py

clean: ## remove build/, docs/ and compiled objects
	rm -rf build docs src/*.o src/*.so

help: ## [ci] this list
	@awk 'BEGIN { FS = ":.*## " } \
	  /^##@ / { printf "%s:\n", substr($$0, 5); next } \
	  /^[a-z0-9-]+:.*## / { printf "  make %-22s %s\n", $$1, $$2; next } \
	  /^[a-z0-9-]+:/ { split($$0, t, ":"); bad = bad " " t[1] } \
	  END { if (bad != "") { printf "make help: rules without a ## comment:%s\n", bad; exit 1 } }' $(MAKEFILE_LIST)

##@ Reliability (reliability/)
reliability: sanitize sanitize-clang gctorture fuzz memfault soak ## [ci] sanitize (gcc and clang), gctorture, fuzz, memfault and soak

sanitize: deps deps-check ## the test suite and fuzz loop under ASan and UBSan, built with gcc
	bash reliability/sanitize.sh gcc

sanitize-clang: deps deps-check ## the same, built with clang-19
	$(SYSTEM_DEPS)
	bash reliability/sanitize.sh clang

sanitize-libcxx: deps deps-check ## [ci] the same, built with clang-19 and libc++, with Rcpp and RcppArmadillo built (or reused) as check-libcxx builds them
	$(SYSTEM_DEPS)
	bash platforms/check-libcxx.sh deps
	bash reliability/sanitize.sh libcxx

gctorture: install ## every path under gctorture(TRUE)
	$(RSCRIPT) reliability/gctorture.R

fuzz: install ## 20000 seeded calls on odd arguments
	$(RSCRIPT) reliability/fuzz.R

memfault: install ## allocation failures under ulimit -v and mem.maxVSize()
	bash reliability/memfault.sh

soak: install ## 100000 calls: memory and resident size stay flat
	$(RSCRIPT) reliability/soak.R

fault-injection: deps deps-check ## each fault of tools/faults.csv built into a copy of the package, the suite run on it: which test blocks catch it (build/faults/report.csv; run by hand)
	$(RSCRIPT) tools/fault-injection.R

route-edges: install deps-bench ## residuals either side of every route threshold, at scales 1, 1e-8 and 1e-14, beside solve() and expm::sqrtm (run by hand)
	$(RSCRIPT) reliability/route-edges.R

warnings: deps ## [ci] compile src/ with -Wall -Wextra -pedantic under gcc and clang, and with gcc's LTO: no warning
	$(SYSTEM_DEPS)
	bash reliability/warnings.sh

compare-builds: install ## results bit-identical to the parent commit's build on every test-blas configuration
	bash reliability/compare-builds.sh

valgrind: install deps-check ## [ci] the test suite under valgrind memcheck
	$(SYSTEM_DEPS)
	bash reliability/valgrind.sh

deps-coverage: deps ## [ci-setup] install covr
	$(RSCRIPT) tools/deps.R coverage

coverage: deps deps-check deps-coverage ## [ci] line coverage of src/ and R/ by the test suite (report in build/coverage/)
	$(RSCRIPT) tools/coverage.R

##@ Platforms (platforms/)
test-blas: install deps-check ## [ci] the test suite on reference BLAS, OpenBLAS (1 thread, every core), ATLAS and BLIS
	bash platforms/test-blas.sh

test-openblas: install deps-check ## the same on the two OpenBLAS configurations only
	bash platforms/test-blas.sh openblas-1 openblas-all

check-libcxx: deps deps-check ## [ci] Rcpp, RcppArmadillo and the package built with clang-19 and libc++: suite and examples
	$(SYSTEM_DEPS)
	bash platforms/check-libcxx.sh

check-arm64: ## [ci] suite and examples on an emulated arm64 Debian unstable root (root only)
	$(SYSTEM_DEPS)
	bash platforms/check-arm64.sh

check-windows: deps ## [ci] src/ compiled and Veltrisan.dll linked by MinGW-w64 (MSVCRT and UCRT), C runtime probed under wine (root only)
	$(SYSTEM_DEPS)
	bash platforms/check-windows.sh

check-current-r: ## [ci] make demo and make check in a fresh Debian unstable root (root only)
	$(SYSTEM_DEPS)
	bash platforms/fresh-debian.sh unstable

check-debian13: ## the same in a fresh Debian 13 root
	$(SYSTEM_DEPS)
	bash platforms/fresh-debian.sh trixie

# RUN=DIR reads another clone's build/, such as the fresh clone that CI ran in.
platforms-record: ## keep the platform lines of a passed CI run (build/ci-*.csv) in platforms/ci-record.csv and write cran-comments.md's environments from them
	$(RSCRIPT) tools/platforms-record.R record $(RUN)

##@ Benchmarks (bench/)
deps-bench: deps ## [ci-setup] install the benchmarks' peers and timer
	$(RSCRIPT) tools/deps.R bench

bench: install deps-bench ## benchmarks against peers and LAPACK floors (bench/results/)
	bash bench/run.sh full
	$(RSCRIPT) bench/nan_positions.R

bench-residuals: install deps-bench ## the square roots' residuals of a full run alone, on its matrices, REF, 1T and MT (bench/results/residuals-*.csv)
	bash bench/run.sh residuals

bench-quick: install deps-bench ## [ci] bench/run.sh on the smallest sizes, reference BLAS only (build/bench-quick/)
	bash bench/run.sh quick

bench-units: install deps-bench ## the root's accuracy in each variable's own units on graded covariances and R's data sets, beside expm::sqrtm, eigen() and earlier builds, reference BLAS (bench/results/units/)
	$(REFERENCE_BLAS) bash bench/units.sh

bench-threads: install deps-bench ## the graded root with options(Veltrisan.threads) at every core beside the one-thread route and the eigen() root, REF, 1T and MT (bench/results/threads/)
	bash bench/threads.sh

bench-graded-scaling: install deps-bench ## the graded root up to n = 4000 beside the eigen() root and one-sided Jacobi in blocks, REF and 1T side by side, then MT (bench/results/graded-scaling/)
	bash bench/graded-scaling.sh

# The guard's counts hold for reference BLAS with one thread.
REFERENCE_BLAS = env $$(bash tools/blas-lib.sh --env reference)

perf-guard: install ## [ci] instruction counts per call under callgrind, and page faults per call, against committed bounds
	$(SYSTEM_DEPS)
	$(REFERENCE_BLAS) $(RSCRIPT) bench/perf-guard.R

perf-guard-record: install ## measure the guard's counts anew and write them and the toolchain into bench/perf-guard.csv
	$(SYSTEM_DEPS)
	$(REFERENCE_BLAS) $(RSCRIPT) bench/perf-guard.R record

perf-guard-toolchains: install ## the guard on Rcpp and the package rebuilt by clang-19, each with and without an extra argument copy (bench/results/perf-guard-toolchains/)
	$(SYSTEM_DEPS)
	$(REFERENCE_BLAS) bash bench/perf-guard-toolchains.sh

##@ Site (pkgdown/; built last by CI: it shows the results of the steps before it)
deps-site: deps ## [ci-setup] install pkgdown and what it needs
	$(RSCRIPT) tools/deps.R website

# The site needs the package installed: reference examples and articles run
# it. pkgdown's JavaScript libraries come from a private cache that
# pkgdown/site-assets.R fills from npm (see _pkgdown.yml).
SITE_CACHE = R_USER_CACHE_DIR="$(CURDIR)/build/site-cache"
site: install deps-site ## [ci] the pkgdown site in docs/ (reference, articles, changelog)
	$(SYSTEM_DEPS)
	rm -rf docs
	$(SITE_CACHE) $(RSCRIPT) pkgdown/site-assets.R
	$(SITE_CACHE) $(RSCRIPT) -e 'pkgdown::build_site(".", preview = FALSE, new_process = FALSE, install = FALSE)'
	$(RSCRIPT) pkgdown/site-readme-links.R docs

site-test: ## [ci] open every page of docs/ in headless Chromium: JS errors, links, examples
	$(SYSTEM_DEPS)
	bash pkgdown/site-test.sh
