# Developer and CI entry points. `make help` lists them.
R ?= R
RSCRIPT ?= Rscript

.PHONY: help deps deps-check document check-generated install test check demo clean \
	sanitize valgrind gctorture fuzz memfault soak reliability deps-bench bench bench-quick

help:
	@echo "make demo     install what is missing, build the package, run the demo"
	@echo "make check    R CMD check --as-cran (0 errors, warnings and notes) plus the generated-file check"
	@echo "make test     install the package and run the test suite"
	@echo "make deps     install missing or too-old Rcpp and RcppArmadillo (all that running needs)"
	@echo "make deps-check  install the test and documentation tools (testthat, roxygen2)"
	@echo "make document regenerate the Rcpp glue, NAMESPACE and man/"
	@echo "make reliability  sanitize, gctorture, fuzz, memfault and soak (what CI runs)"
	@echo "make valgrind the test suite under valgrind memcheck"
	@echo "make bench    benchmarks against peers and LAPACK floors (bench/results/)"
	@echo "make bench-quick  the same script on the smallest sizes (build/bench-quick/)"

deps:
	$(RSCRIPT) tools/deps.R run

deps-check:
	$(RSCRIPT) tools/deps.R check

document: deps deps-check
	$(RSCRIPT) -e 'Rcpp::compileAttributes()' -e 'roxygen2::roxygenise(load_code = roxygen2::load_source)'

check-generated: deps deps-check
	bash tools/check-generated.sh

install: deps
	$(R) CMD INSTALL --preclean --no-multiarch .

test: install deps-check
	$(RSCRIPT) tools/run-tests.R

check: deps deps-check check-generated
	bash tools/check.sh

demo: install
	$(RSCRIPT) -e 'demo("Veltrisan", package = "Veltrisan", ask = FALSE, echo = TRUE)'

sanitize: deps deps-check
	bash reliability/sanitize.sh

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

reliability: sanitize gctorture fuzz memfault soak

deps-bench: deps
	$(RSCRIPT) tools/deps.R bench

bench: install deps-bench
	bash bench/run.sh full
	$(RSCRIPT) bench/nan_positions.R

bench-quick: install deps-bench
	bash bench/run.sh quick

clean:
	rm -rf build src/*.o src/*.so
