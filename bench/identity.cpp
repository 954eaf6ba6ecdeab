// Rcpp functions with the signature of the package's routines that only
// return their argument: the cost of Rcpp's frame and conversions alone, and
// the same with one more copy of the argument (what one copy costs, compiled
// by the compiler at hand).
// [[Rcpp::depends(RcppArmadillo)]]
#include <RcppArmadillo.h>

// [[Rcpp::export]]
arma::mat rcpp_identity(arma::mat X) {
  return X;
}

// [[Rcpp::export]]
arma::mat rcpp_identity_copy(arma::mat X) {
  arma::mat copy(X);
  return copy;
}
