// The computing functions: one Armadillo call each, on a by-value argument.

#include "Veltrisan_types.h"

// [[Rcpp::export]]
arma::mat inverseMatrix(arma::mat X) {
  return arma::inv(X);
}
