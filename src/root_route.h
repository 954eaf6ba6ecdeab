// Which route the square root takes, and the steps before and after it.
//
// sqrtmat() roots a diagonal argument element by element; from order 4 it
// tries its symmetric route, which reads the upper triangle, on a matrix
// that passes its positive definite guess, a symmetry test at the
// matrix's own scale among its clauses; everything else takes its Schur
// route. Here the symmetry is decided once, on the argument at its own
// scale and in each row's own scale (symmetry_decision.h):
// - a NaN or an infinity anywhere, a diagonal argument, or order 1:
//   sqrtmat() as it is;
// - symmetric in its rows' scale: the graded route where the diagonal is
//   graded (graded_order.h): the Cholesky factor of the matrix that the
//   upper triangle defines and one-sided Jacobi (cholesky_jacobi.h), or,
//   where that matrix is not positive definite, the ordered routes of
//   graded_order.h; sqrtmat() as it is where the diagonal is not graded;
// - not symmetric in its rows' scale: balanced and ordered where that pays
//   (graded_balance.h) and, if a step was taken, decided again on the
//   result (a similarity D S D^-1 of a symmetric S balances back to it);
//   still not symmetric, the Schur route as sqrtmat() takes it, but without
//   its positive definite guess, which would send a matrix symmetric only
//   at its own scale to the symmetric route and read one triangle.
// Then, from order 2, the argument is scaled to its own scale by an even
// power of two (own_scale.h): sqrt(4^k X) is 2^k sqrt(X), and X and 4^k X
// take one route to one result, k for k. A graded matrix is scaled on from
// there where its smallest variance would leave the normal range
// (graded_exponent()). A root that is
// not all finite for a finite argument is computed again with zero over
// zero taken as zero (zero_eigenvalues.h). Zero rows and columns are set
// aside before all this (zero_rows.h, in sqrtMatrix()).

#ifndef VELTRISAN_ROOT_ROUTE_H
#define VELTRISAN_ROOT_ROUTE_H

#include "Veltrisan_types.h"
#include "cholesky_jacobi.h"
#include "graded_balance.h"
#include "graded_order.h"
#include "own_scale.h"
#include "schur_root.h"
#include "symmetry_decision.h"
#include "zero_eigenvalues.h"
#include <cmath>
#include <vector>

namespace veltrisan {

enum class RootRoute { sqrtmat, graded, schur };

// own_scale.h's exponent, up or down, made even by rounding up: 4^-k X has
// the exponent of X plus 2k, for every k.
inline int root_exponent(const arma::mat& X) {
  const int e = unit_exponent(X, false);
  return e % 2 == 0 ? e : e + 1;
}

// The route of X, whose own scale is 2^-e.
inline RootRoute root_route(const arma::mat& X, int e) {
  const arma::uword n = X.n_rows;
  if (n < 2 || X.n_cols != n || !X.is_finite() || X.is_diagmat()) return RootRoute::sqrtmat;
  std::vector<int> rows;
  if (symmetry(X, std::ldexp(symmetry_tolerance, -e), rows) != Symmetry::rows_scale) {
    return RootRoute::schur;
  }
  return graded(X) ? RootRoute::graded : RootRoute::sqrtmat;
}

// The even exponent of a graded X, at its own scale 2^-e, that keeps the
// Cholesky factor's squares in the normal range: a variance below 2^-500
// there (a standard deviation below 2^-250 beside one near 1) is raised
// by 4^k, with the diagonal's range centred on 1. Elsewhere e itself.
inline int graded_exponent(const arma::mat& X, int e) {
  const double smallest = std::ldexp(arma::min(X.diag()), e);
  if (!(smallest < std::ldexp(1.0, -500))) return e;
  int low, high;
  std::frexp(smallest, &low);
  std::frexp(std::ldexp(arma::max(X.diag()), e), &high);
  const int centre = -(low + high) / 4;
  return e + 2 * std::max(centre, 0);
}

// The steps around the route, for one argument.
class RootSteps {
public:
  // Decides the route of X and takes the steps before it on X, in place.
  explicit RootSteps(arma::mat& X) {
    int e = root_exponent(X);
    route_ = root_route(X, e);
    if (route_ == RootRoute::schur && balance_.apply(X)) {
      e = root_exponent(X);
      route_ = root_route(X, e);
    }
    if (route_ == RootRoute::graded) e = graded_exponent(X, e);
    if (X.n_rows >= 2 && e != 0) {
      exponent_ = e;
      scale(X, e);
    }
  }

  // The root of the X that the constructor left: the route's, with zero
  // over zero taken as zero where it is not finite (zero_eigenvalues.h).
  arma::cx_mat root(arma::mat& X) const {
    arma::cx_mat root = route_root(X);
    mend_zero_over_zero(X, root);
    return root;
  }

  // The root of the argument from the root of X.
  void undo(arma::cx_mat& root) const {
    if (exponent_ != 0) scale(root, -exponent_ / 2);
    balance_.undo(root);
  }

private:
  arma::cx_mat route_root(arma::mat& X) const {
    switch (route_) {
    case RootRoute::graded: {
      arma::cx_mat root;
      if (cholesky_jacobi_root(X, root)) return root;
      return ordered_root(X);
    }
    case RootRoute::schur:
      return schur_root(X);
    default:
      return arma::sqrtmat(X);
    }
  }

  RootRoute route_ = RootRoute::sqrtmat;
  int exponent_ = 0;
  GradedBalance balance_;
};

} // namespace veltrisan

#endif
