// An Rcpp function with the signature of the package's routines that only
// returns its argument: the cost of Rcpp's frame and conversions alone.
// [[Rcpp::depends(RcppArmadillo)]]
#include <RcppArmadillo.h>

// [[Rcpp::export]]
arma::mat rcpp_identity(arma::mat X) {
  return X;
}
