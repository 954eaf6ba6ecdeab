// The computing functions: an Armadillo call each, on a by-value argument,
// with the exact steps that mend it beside the call (own_scale.h,
// equilibrate.h, closed_form_overflow.h, zero_rows.h, root_route.h,
// schur_guard.h).
// Both are native entry points of the library, visible under their own names
// while the build hides every other symbol (src/Makevars).

#include "Veltrisan_types.h"
#include "closed_form_overflow.h"
#include "equilibrate.h"
#include "own_scale.h"
#include "root_route.h"
#include "schur_guard.h"
#include "thread_request.h"
#include "zero_rows.h"

extern "C" void veltrisan_csqrt(double* z);

// From 100 rows inv() tests the argument for symmetry, at the argument's own
// scale (own_scale.h): inv(2^e X) is 2^-e inv(X); and in each row's own
// scale (equilibrate.h): a matrix symmetric only at the first is inverted
// by LU as E X E, and inv(X) is E inv(E X E) E. Below 4 rows a closed form
// that overflows is taken as refused (closed_form_overflow.h).
// [[Rcpp::export]]
attribute_visible arma::mat inverseMatrix(arma::mat X) {
  if (X.n_rows < 100) {
    arma::mat inverse = arma::inv(X);
    if (veltrisan::closed_form_overflowed(X, inverse)) return veltrisan::inverse_without_closed_form(X);
    return inverse;
  }
  const int e = veltrisan::unit_exponent(X);
  if (e != 0) veltrisan::scale(X, e);
  std::vector<int> units;
  const bool equilibrated = veltrisan::symmetric_at_own_scale_only(X, units);
  if (equilibrated) {
    veltrisan::clamp_exponents(X, units);
    veltrisan::equilibrate(X, units);
  }
  arma::mat inverse = arma::inv(X);
  if (equilibrated) veltrisan::equilibrate(inverse, units);
  if (e != 0) veltrisan::scale(inverse, e);
  return inverse;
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
//
// Rows and columns that are both exactly zero are set aside first
// (zero_rows.h): the rest is rooted alone and the zeros put back. The route
// is decided, and the argument balanced, ordered and scaled for it, in
// root_route.h: symmetric in each row's own scale or not, graded or not;
// the steps are undone on the root.
// [[Rcpp::export]]
attribute_visible arma::cx_mat sqrtMatrix(arma::mat X) {
  const char* schur_failed = "sqrtmat(): schur decomposition failed";
  const int threads = veltrisan::requested_threads();
  const veltrisan::ZeroRows zero_rows(X);
  const veltrisan::RootSteps steps(X);
  if (veltrisan::schur_bound_to_fail(X)) {
    throw std::runtime_error(schur_failed);
  }
  arma::cx_mat root = steps.root(X, threads);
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
  steps.undo(root);
  zero_rows.undo(root);
  return root;
}
