# Developer and CI entry points. `make help` lists them.
R ?= R
RSCRIPT ?= Rscript

.PHONY: help deps deps-check document check-generated check-links install test check demo clean \
	sanitize sanitize-clang valgrind gctorture fuzz memfault soak reliability coverage deps-coverage deps-bench \
	bench bench-quick perf-guard warnings test-blas test-openblas compare-builds check-libcxx check-arm64 check-windows \
	check-current-r check-debian13 deps-site site site-test

help:
	@echo "Set-up and everyday work:"
	@echo "  make demo     install what is missing, build the package, run the demo"
	@echo "  make check    R CMD check --as-cran offline (no incoming checks, no PDF manual) plus the generated-file check"
	@echo "  make test     install the package and run the test suite"
	@echo "  make deps     install missing or too-old Rcpp and RcppArmadillo (all that running needs)"
	@echo "  make deps-check  install the test and documentation tools (testthat, roxygen2)"
	@echo "  make document regenerate the Rcpp glue, NAMESPACE and man/"
	@echo "  make install  install the package into R's library"
	@echo "  make check-generated  the committed Rcpp glue and help pages are up to date"
	@echo "  make check-links  every relative link of README.md names a file of the repository"
	@echo "  make clean    remove build/, docs/ and compiled objects"
	@echo "Reliability (reliability/):"
	@echo "  make reliability  sanitize (gcc and clang), gctorture, fuzz, memfault and soak"
	@echo "  make sanitize the test suite and fuzz loop under ASan and UBSan, built with gcc"
	@echo "  make sanitize-clang  the same, built with clang-19"
	@echo "  make gctorture, make fuzz, make memfault, make soak  each part of make reliability alone"
	@echo "  make valgrind the test suite under valgrind memcheck"
	@echo "  make coverage line coverage of src/ and R/ by the test suite (covr; report in build/coverage/)"
	@echo "Platforms (platforms/):"
	@echo "  make warnings compile src/ with -Wall -Wextra -pedantic under gcc and clang, and with gcc's LTO: no warning"
	@echo "  make test-blas    the test suite on reference BLAS, OpenBLAS (1 thread, every core), ATLAS and BLIS"
	@echo "  make test-openblas  the same on the two OpenBLAS configurations only"
	@echo "  make compare-builds  results bit-identical to the parent commit's build on every test-blas configuration"
	@echo "  make check-libcxx   Rcpp, RcppArmadillo and the package built with clang-19 and libc++: suite, examples, sanitizers"
	@echo "  make check-arm64    suite and examples on an emulated arm64 Debian unstable root (root only)"
	@echo "  make check-windows  src/ compiled and Veltrisan.dll linked by MinGW-w64 (MSVCRT and UCRT), C runtime probed under wine (root only)"
	@echo "  make check-current-r  make demo and make check in a fresh Debian unstable root (root only)"
	@echo "  make check-debian13   the same in a fresh Debian 13 root"
	@echo "Site and benchmarks:"
	@echo "  make site     the pkgdown site in docs/ (reference, articles, changelog)"
	@echo "  make site-test  open every page of docs/ in headless Chromium: JS errors, links, examples"
	@echo "  make bench    benchmarks against peers and LAPACK floors (bench/results/)"
	@echo "  make perf-guard  instruction counts per call under callgrind against committed bounds"
	@echo "  make bench-quick  the same script on the smallest sizes (build/bench-quick/)"

deps:
	$(RSCRIPT) tools/deps.R run

deps-check:
	$(RSCRIPT) tools/deps.R check

document: deps deps-check
	$(RSCRIPT) -e 'Rcpp::compileAttributes()' -e 'roxygen2::roxygenise(load_code = roxygen2::load_source)'

check-generated: deps deps-check
	bash tools/check-generated.sh

check-links:
	$(RSCRIPT) tools/check-links.R README.md

install: deps
	$(R) CMD INSTALL --preclean --no-multiarch .

test: install deps-check
	$(RSCRIPT) tools/run-tests.R

check: deps deps-check check-generated
	bash tools/check.sh

demo: install
	$(RSCRIPT) -e 'demo("Veltrisan", package = "Veltrisan", ask = FALSE, echo = TRUE)'

sanitize: deps deps-check
	bash reliability/sanitize.sh gcc

sanitize-clang: deps deps-check
	bash reliability/sanitize.sh clang

warnings: deps
	bash platforms/warnings.sh

test-blas: install deps-check
	bash platforms/test-blas.sh

test-openblas: install deps-check
	bash platforms/test-blas.sh openblas-1 openblas-all

compare-builds: install
	bash platforms/compare-builds.sh

check-libcxx: deps deps-check
	bash platforms/check-libcxx.sh
	bash reliability/sanitize.sh libcxx

check-arm64:
	bash platforms/check-arm64.sh

check-windows: deps
	bash platforms/check-windows.sh

check-current-r:
	bash platforms/fresh-debian.sh unstable

check-debian13:
	bash platforms/fresh-debian.sh trixie

valgrind: install deps-check
	bash reliability/valgrind.sh

gctorture: install
	$(RSCRIPT) reliability/gctorture.R

fuzz: install
	$(RSCRIPT) reliability/fuzz.R

memfault: install
	bash reliability/memfault.sh

soak: install
	$(RSCRIPT) reliability/soak.R

reliability: sanitize sanitize-clang gctorture fuzz memfault soak

deps-coverage: deps
	$(RSCRIPT) tools/deps.R coverage

coverage: deps deps-check deps-coverage
	$(RSCRIPT) tools/coverage.R

deps-bench: deps
	$(RSCRIPT) tools/deps.R bench

bench: install deps-bench
	bash bench/run.sh full
	$(RSCRIPT) bench/nan_positions.R

# Reference BLAS and LAPACK whatever the system's default is.
MULTIARCH := $(shell gcc -print-multiarch 2>/dev/null)
REF_BLAS := /usr/lib/$(MULTIARCH)/blas:/usr/lib/$(MULTIARCH)/lapack

perf-guard: install
	R_LD_LIBRARY_PATH="$(REF_BLAS):$$($(R) RHOME)/lib" OPENBLAS_NUM_THREADS=1 $(RSCRIPT) bench/perf-guard.R

bench-quick: install deps-bench
	bash bench/run.sh quick

deps-site: deps
	$(RSCRIPT) tools/deps.R website

# The site needs the package installed: reference examples and articles run
# it. pkgdown's JavaScript libraries come from a private cache that
# tools/site-assets.R fills from npm (see _pkgdown.yml).
SITE_CACHE = R_USER_CACHE_DIR="$(CURDIR)/build/site-cache"
site: install deps-site
	rm -rf docs
	$(SITE_CACHE) $(RSCRIPT) tools/site-assets.R
	$(SITE_CACHE) $(RSCRIPT) -e 'pkgdown::build_site(".", preview = FALSE, new_process = FALSE, install = FALSE)'
	$(RSCRIPT) tools/site-readme-links.R docs

site-test:
	bash tools/site-test.sh

clean:
	rm -rf build docs src/*.o src/*.so
