// Which symmetric matrices count as graded, and their root where they are
// not positive definite.
//
// A covariance of variables in different units has a diagonal that spans
// many orders of magnitude. A matrix symmetric in its rows' scale
// (symmetry_decision.h: a covariance as R builds it, symmetric to
// rounding, passes) of order 2 or more, not diagonal, whose positive
// diagonal spans a factor of 16 or more, is graded. Its root is taken by
// Cholesky and one-sided Jacobi (cholesky_jacobi.h), from the upper
// triangle; the span of 16 keeps every other covariance on sqrtmat()'s
// symmetric route, within 10 n eps in each variable's units below it.
//
// Where the matrix is not positive definite (a covariance of fewer
// observations than variables, whose stored form has eigenvalues at or
// just below zero, a pairwise-complete covariance, or an indefinite
// matrix), the matrix as stored has a principal root, complex where an
// eigenvalue is negative; `D H D` has the inertia of `H` (Sylvester), so
// a negative eigenvalue of the correlations is one of the matrix, however
// small beside its largest. A symmetric eigensolver resolves eigenvalues
// only normwise: a negative one below eps times the norm comes back
// positive, and V sqrt(L) V' is then a real root of another matrix, off by
// O(1) in the small variables' units. The Schur route on the diagonal in
// descending order keeps the small variables (its reduction starts from
// the first column) and is backward stable in their units, complex where
// the matrix has a negative eigenvalue. So that is the route here, at
// every order: orders 2 and 3 on the matrix as given (both triangles, as
// the Schur route reads them there), from order 4 on the matrix that its
// upper triangle defines, the one the graded and symmetric routes read.
// Every other argument is left to the routes as it is (root_route.h).

#ifndef VELTRISAN_GRADED_ORDER_H
#define VELTRISAN_GRADED_ORDER_H

#include "Veltrisan_types.h"
#include "zero_eigenvalues.h"

namespace veltrisan {

// The least span of the diagonal that counts as graded.
constexpr double graded_span = 16.0;

// Of order 2 or more and not diagonal, with a positive diagonal whose
// largest element is at least 16 times its smallest; for X finite, square
// and symmetric in its rows' scale. A matrix whose upper triangle is zero
// is not graded: from order 4 its root would be taken from that triangle.
inline bool graded(const arma::mat& X) {
  const arma::uword n = X.n_rows;
  if (n < 2) return false;
  double smallest = X(0, 0), largest = X(0, 0);
  for (arma::uword i = 0; i < n; ++i) {
    const double d = X.at(i, i);
    if (!(d > 0.0)) return false;
    smallest = std::min(smallest, d);
    largest = std::max(largest, d);
  }
  if (!(largest >= graded_span * smallest)) return false;
  for (arma::uword j = 1; j < n; ++j) {
    for (arma::uword i = 0; i < j; ++i) {
      if (X.at(i, j) != 0.0) return true;
    }
  }
  return false;
}

// The inverse of the permutation p: inverse(p(i)) = i.
inline arma::uvec inverse_permutation(const arma::uvec& p) {
  arma::uvec inverse(p.n_elem);
  inverse(p) = arma::regspace<arma::uvec>(0, p.n_elem - 1);
  return inverse;
}

// The Schur route's root of X(order, order) (zero_eigenvalues.h), permuted
// back.
inline arma::cx_mat permuted_schur_root(const arma::mat& X, const arma::uvec& order) {
  const arma::uvec back = inverse_permutation(order);
  arma::cx_mat root = schur_root(X(order, order));
  if (!root.is_empty()) root = root(back, back);
  return root;
}

// The root of a graded() argument that cholesky_jacobi_root() does not
// answer: the Schur route on the diagonal in descending order. From order 4
// X's lower triangle is overwritten by its upper one.
inline arma::cx_mat ordered_root(arma::mat& X) {
  if (X.n_rows >= 4) X = arma::symmatu(X);
  return permuted_schur_root(X, arma::reverse(arma::stable_sort_index(X.diag(), "ascend")));
}

} // namespace veltrisan

#endif
