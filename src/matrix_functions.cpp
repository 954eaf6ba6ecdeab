// The computing functions: one Armadillo call each, on a by-value argument.

#include "Veltrisan_types.h"
#include "schur_guard.h"

// [[Rcpp::export]]
arma::mat inverseMatrix(arma::mat X) {
  return arma::inv(X);
}

// sqrtmat() reports a failed Schur decomposition only by an empty result,
// which would pass for the root of an empty argument; it is raised here.
// Arguments bound to that failure through a NaN or an infinity are refused
// before the decomposition spins on them.
// [[Rcpp::export]]
arma::cx_mat sqrtMatrix(arma::mat X) {
  const char* schur_failed = "sqrtmat(): schur decomposition failed";
  if (veltrisan::schur_bound_to_fail(X)) {
    throw std::runtime_error(schur_failed);
  }
  arma::cx_mat root = arma::sqrtmat(X);
  if (root.is_empty() && !X.is_empty()) {
    throw std::runtime_error(schur_failed);
  }
  return root;
}
