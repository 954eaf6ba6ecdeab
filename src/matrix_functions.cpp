// The computing functions: one Armadillo call each, on a by-value argument.
// Both are native entry points of the library, visible under their own names
// while the build hides every other symbol (src/Makevars).

#include "Veltrisan_types.h"
#include "schur_guard.h"

extern "C" void veltrisan_csqrt(double* z);

// [[Rcpp::export]]
attribute_visible arma::mat inverseMatrix(arma::mat X) {
  return arma::inv(X);
}

// sqrtmat() reports a failed Schur decomposition only by an empty result,
// which would pass for the root of an empty argument; it is raised here.
// Arguments bound to that failure through a NaN or an infinity are refused
// before the decomposition spins on them.
//
// On a diagonal argument (order 1 included) sqrtmat() roots each negative or
// NaN element d as std::sqrt(std::complex<double>(d)).  libstdc++ hands that
// to the C library's csqrt(), which gives exactly (0, sqrt(-d)); libc++
// computes polar(sqrt(|d|), arg(d) / 2) and leaves cos(pi / 2) = 6e-17 times
// the root in the real part.  Those elements are rooted again by csqrt()
// itself, so that every C++ library gives the C library's conventions, bit
// for bit (on libstdc++ nothing changes).
// [[Rcpp::export]]
attribute_visible arma::cx_mat sqrtMatrix(arma::mat X) {
  const char* schur_failed = "sqrtmat(): schur decomposition failed";
  if (veltrisan::schur_bound_to_fail(X)) {
    throw std::runtime_error(schur_failed);
  }
  arma::cx_mat root = arma::sqrtmat(X);
  if (root.is_empty() && !X.is_empty()) {
    throw std::runtime_error(schur_failed);
  }
  if (X.is_diagmat()) {
    for (arma::uword i = 0; i < X.n_rows; ++i) {
      if (!(X(i, i) >= 0.0)) {
        root(i, i) = X(i, i);
        veltrisan_csqrt(reinterpret_cast<double*>(&root(i, i)));
      }
    }
  }
  return root;
}
