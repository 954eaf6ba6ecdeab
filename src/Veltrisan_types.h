// Argument and result conversion for the registered routines.
//
// The generated glue takes each routine's `arma::mat` argument through
// Rcpp::traits::input_parameter<arma::mat>.  By default that is Rcpp's
// MatrixExporter, which coerces a logical, integer, complex or raw matrix with
// a bare Rf_coerceVector() after it has allocated the Armadillo matrix.  When R
// leaves that coercion by a jump (an allocation failure, options(warn = 2), a
// tryCatch(warning = ) handler that exits) the C++ frames are skipped: the
// matrix is never freed and Rcpp's RNG scope is never left.  The glue hands
// the result to Rcpp::wrap(), whose RcppArmadillo version allocates the R
// vector with a bare Rf_allocVector(): when R cannot allocate it, both
// matrices of the call are lost the same way.
//
// The input parameter and the two wrap() overloads below do the same
// conversions in the same order (dim test, size test, type test, one copy in
// storage order; one copy out, then the integer dim), but run the R calls
// that can jump under Rcpp::unwindProtect.  A jump then becomes a C++ unwind
// that frees the matrices and leaves the RNG scope, after which the generated
// catch clause resumes R's jump unchanged.

#ifndef VELTRISAN_TYPES_H
#define VELTRISAN_TYPES_H

// Armadillo's allocation hooks, before Armadillo is included.
#include "huge_pages.h"
#include <RcppArmadillo.h>
#include <cstring>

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

// A new R matrix of type `rtype` holding m's elements bit for bit, in
// storage order, with an integer dim and no other attribute.
template <typename T>
inline SEXP as_r_matrix(const arma::Mat<T>& m, SEXPTYPE rtype) {
  const int n_rows = static_cast<int>(m.n_rows);
  const int n_cols = static_cast<int>(m.n_cols);
  SEXP out = Rcpp::unwindProtect(
    [=] { return Rf_allocMatrix(rtype, n_rows, n_cols); });
  if (m.n_elem > 0) {
    void* data = rtype == CPLXSXP ? static_cast<void*>(COMPLEX(out))
                                  : static_cast<void*>(REAL(out));
    std::memcpy(data, m.memptr(), m.n_elem * sizeof(T));
  }
  return out;
}

} // namespace veltrisan

namespace Rcpp {
namespace traits {
template <> struct input_parameter<arma::mat> {
  typedef veltrisan::MatrixArgument type;
};
} // namespace traits

// Plain overloads win over RcppArmadillo's wrap() templates in the glue.
inline SEXP wrap(const arma::mat& m) {
  return veltrisan::as_r_matrix(m, REALSXP);
}
inline SEXP wrap(const arma::cx_mat& m) {
  return veltrisan::as_r_matrix(m, CPLXSXP);
}
} // namespace Rcpp

#endif
