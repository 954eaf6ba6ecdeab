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
// just below zero, or an indefinite matrix), the matrix as stored has a
// principal root, complex where an eigenvalue is negative, and the routes
// here take it, permuted symmetrically (exactly: sqrt(P X P') =
// P sqrt(X) P') to keep the small variables as far as an orthogonal
// reduction can. dsyevd's reduction to tridiagonal form starts from the
// last column and keeps the small variables when the diagonal grows down
// the matrix; above order 25 it solves the tridiagonal problem by divide
// and conquer, which loses them at strong grading whatever the order,
// where dsyev's QR iteration does not. The Schur route's reduction starts
// from the first column and prefers the opposite order. So:
// - orders 2 and 3, which take the Schur route and read both triangles:
//   the matrix as given, its diagonal in descending order;
// - from order 4, the matrix that its upper triangle defines, the one
//   sqrtmat()'s symmetric route reads: where sqrtmat()'s positive definite
//   guess passes, the symmetric route on the diagonal in ascending order,
//   with sqrtmat()'s solver dsyevd up to order 25 and dsyev (QR iteration)
//   above, the root formed as that route forms it and the eigenvectors'
//   rows permuted back before the product;
// - where the guess fails, the decomposition fails or an eigenvalue is at
//   or below zero: sqrtmat() on the diagonal in descending order, which its
//   Schur route needs (its symmetric route, tried again there, drops the
//   matrix again).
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

// Moves the rows of each column of V so that row i becomes row from[i].
inline void permute_rows(arma::mat& V, const arma::uvec& from) {
  arma::vec column(V.n_rows);
  for (arma::uword j = 0; j < V.n_cols; ++j) {
    column = V.col(j);
    for (arma::uword i = 0; i < V.n_rows; ++i) V(i, j) = column(from(i));
  }
}

// The inverse of the permutation p: inverse(p(i)) = i.
inline arma::uvec inverse_permutation(const arma::uvec& p) {
  arma::uvec inverse(p.n_elem);
  inverse(p) = arma::regspace<arma::uvec>(0, p.n_elem - 1);
  return inverse;
}

// sqrtmat() of X(order, order), near-zero eigenvalues taken as zero
// (zero_eigenvalues.h), permuted back.
inline arma::cx_mat permuted_sqrtmat(const arma::mat& X, const arma::uvec& order) {
  const arma::uvec back = inverse_permutation(order);
  arma::cx_mat root = sqrtmat_zero_aware(X(order, order));
  if (!root.is_empty()) root = root(back, back);
  return root;
}

// The root of a graded() argument that cholesky_jacobi_root() does not
// answer. From order 4 X's lower triangle is overwritten by its upper one.
inline arma::cx_mat ordered_root(arma::mat& X) {
  const arma::uword n = X.n_rows;
  if (n >= 4) X = arma::symmatu(X);
  const arma::uvec ascending = arma::stable_sort_index(X.diag(), "ascend");
  const arma::uvec descending = arma::reverse(ascending);
  if (n < 4) return permuted_sqrtmat(X, descending);

  // The symmetric route, as sqrtmat() takes it, on the ascending order.
  if (arma::sym_helper::guess_sympd(X)) {
    const bool permuted = arma::any(ascending != arma::regspace<arma::uvec>(0, n - 1));
    arma::vec eigval;
    arma::mat eigvec;
    const bool decomposed = permuted ? arma::eig_sym(eigval, eigvec, X(ascending, ascending), n > 25 ? "std" : "dc")
                                     : arma::eig_sym(eigval, eigvec, X, n > 25 ? "std" : "dc");
    if (decomposed && arma::all(eigval > 0.0)) {
      eigval = arma::sqrt(eigval);
      if (permuted) permute_rows(eigvec, inverse_permutation(ascending));
      return arma::conv_to<arma::cx_mat>::from(eigvec * arma::diagmat(eigval) * eigvec.t());
    }
  }
  // Otherwise the Schur route, which keeps the small variables in
  // descending order.
  return permuted_sqrtmat(X, descending);
}

} // namespace veltrisan

#endif
