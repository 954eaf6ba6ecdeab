// Argument conversion for the registered routines.
//
// The generated glue takes each routine's `arma::mat` argument through
// Rcpp::traits::input_parameter<arma::mat>.  By default that is Rcpp's
// MatrixExporter, which coerces a logical, integer, complex or raw matrix with
// a bare Rf_coerceVector() after it has allocated the Armadillo matrix.  When R
// leaves that coercion by a jump (an allocation failure, options(warn = 2), a
// tryCatch(warning = ) handler that exits) the C++ frames are skipped: the
// matrix is never freed and Rcpp's RNG scope is never left.
//
// The input parameter below does the same conversion in the same order (dim
// test, size test, type test, one copy in storage order), but runs the
// coercion under Rcpp::unwindProtect.  A jump then becomes a C++ unwind that
// frees the matrix and leaves the RNG scope, after which the generated catch
// clause resumes R's jump unchanged.

#ifndef VELTRISAN_TYPES_H
#define VELTRISAN_TYPES_H

#include <RcppArmadillo.h>

namespace veltrisan {

inline SEXP coerce_to_double(SEXP x) {
  return Rcpp::unwindProtect([x] { return Rf_coerceVector(x, REALSXP); });
}

// REAL_GET_REGION reads an ALTREP vector (a compact sequence with a dim, say)
// without first expanding it in R's heap, an allocation that could jump.
inline void copy_elements(SEXP y, arma::mat& out) {
  REAL_GET_REGION(y, 0, Rf_xlength(y), out.memptr());
}

inline arma::mat as_real_matrix(SEXP x) {
  Rcpp::Shield<SEXP> dims(Rf_getAttrib(x, R_DimSymbol));
  if (Rf_isNull(dims) || Rf_length(dims) != 2) {
    throw Rcpp::not_a_matrix();
  }
  const arma::uword n_rows = INTEGER(dims)[0];
  const arma::uword n_cols = INTEGER(dims)[1];
  // Every element is overwritten below, so skip Armadillo's zero fill.
  arma::mat out(n_rows, n_cols, arma::fill::none);
  switch (TYPEOF(x)) {
  case REALSXP:
    copy_elements(x, out);
    break;
  case LGLSXP:
  case INTSXP:
  case CPLXSXP:
  case RAWSXP: {
    Rcpp::Shield<SEXP> y(coerce_to_double(x));
    copy_elements(y, out);
    break;
  }
  default:
    throw Rcpp::not_compatible(
      "Not compatible with requested type: [type=%s; target=%s].",
      Rf_type2char(TYPEOF(x)), Rf_type2char(REALSXP));
  }
  return out;
}

// Hands the converted matrix straight to the by-value parameter of the
// computing function: the returned prvalue initialises it, no second copy.
class MatrixArgument {
public:
  explicit MatrixArgument(SEXP x) : x_(x) {}
  operator arma::mat() const { return as_real_matrix(x_); }

private:
  SEXP x_;
};

} // namespace veltrisan

namespace Rcpp {
namespace traits {
template <> struct input_parameter<arma::mat> {
  typedef veltrisan::MatrixArgument type;
};
} // namespace traits
} // namespace Rcpp

#endif
