# Developer and CI entry points. `make help` lists them.
R ?= R
RSCRIPT ?= Rscript

.PHONY: help deps deps-dev document check-generated install test check demo clean

help:
	@echo "make demo     install what is missing, build the package, run the demo"
	@echo "make check    R CMD check --as-cran (0 errors, warnings and notes) plus the generated-file check"
	@echo "make test     install the package and run the test suite"
	@echo "make deps     install missing or too-old CRAN dependencies"
	@echo "make document regenerate the Rcpp glue, NAMESPACE and man/"

deps:
	$(RSCRIPT) tools/deps.R core dev

document: deps
	$(RSCRIPT) -e 'Rcpp::compileAttributes()' -e 'roxygen2::roxygenise(load_code = roxygen2::load_source)'

check-generated: deps
	bash tools/check-generated.sh

install: deps
	$(R) CMD INSTALL --preclean --no-multiarch .

test: install
	$(RSCRIPT) tools/run-tests.R

check: check-generated
	bash tools/check.sh

demo: install
	$(RSCRIPT) -e 'demo("Veltrisan", package = "Veltrisan", ask = FALSE, echo = TRUE)'

clean:
	rm -rf build src/*.o src/*.so
