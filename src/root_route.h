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
// A diagonal argument is rooted as it is given, element by element, with no
// step before it. From order 2 any other argument is first scaled to its
// own scale by an even power of two (own_scale.h), and again after
// balancing: sqrt(4^k X) is 2^k sqrt(X), and X and 4^k X take one route to
// one result, k for k, since every step that reads the scale (the
// decisions, balancing, the norms inside LAPACK) sees the same matrix. That
// scale keeps every element in the normal range where the exponents allow
// (root_exponent()), and with a graded matrix's variances the squares of
// its Cholesky factor. The Schur route, here and inside sqrtmat()'s routes,
// takes zero over zero as zero where the matrix is singular to rounding
// (zero_eigenvalues.h). Zero rows and columns are set aside before all
// this (zero_rows.h, in sqrtMatrix()).

#ifndef VELTRISAN_ROOT_ROUTE_H
#define VELTRISAN_ROOT_ROUTE_H

#include "Veltrisan_types.h"
#include "cholesky_jacobi.h"
#include "graded_balance.h"
#include "graded_order.h"
#include "own_scale.h"
#include "symmetry_decision.h"
#include "zero_eigenvalues.h"
#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace veltrisan {

enum class RootRoute { sqrtmat, graded, schur };

// The even exponent that brings X's largest magnitude into [1, 4), up or
// down, when every element of X is finite and one is not zero; else 0.
// 4^-k X has the exponent of X plus 2k, for every k. Where X's smallest
// non-zero magnitude would fall below 2^-960 there (a similarity D B D^-1
// over 400 decades), it is raised as far as that needs and its largest
// magnitude allows, up to 2^500: the Schur route and balancing then see
// every element in the normal range, and so does a graded matrix's
// Cholesky factorisation, variances and squares. Where X's exponents span more than
// that range, the step down goes only as far as keeps the smallest
// non-zero magnitude normal (none at all where it is subnormal already):
// no element is rounded or flushed to zero by it. One pass over X.
inline int root_exponent(const arma::mat& X) {
  double largest = 0.0, smallest = std::numeric_limits<double>::infinity();
  for (const double x : X) {
    const double a = std::abs(x);
    if (!(a <= std::numeric_limits<double>::max())) return 0;
    if (a > largest) largest = a;
    if (a < smallest && a != 0.0) smallest = a;
  }
  if (largest == 0.0) return 0;
  int high, low;
  std::frexp(largest, &high); // largest = f 2^high, f in [0.5, 1)
  std::frexp(smallest, &low);
  int e = 1 - high;
  if (e % 2 != 0) ++e;
  if (low + e > -960) return e;
  const int raise = std::min(-960 - (low + e) + 1, 500 - (high + e));
  e += 2 * std::max(raise / 2, 0);
  // 2^(low - 1) is the least normal magnitude from low = -1021 on.
  if (e < 0 && low + e < -1021) {
    const int least = -1021 - low;
    e = std::max(e, std::min(0, least + (least & 1)));
  }
  return e;
}

// The route of X, at its own scale.
inline RootRoute root_route(const arma::mat& X) {
  const arma::uword n = X.n_rows;
  if (n < 2 || X.n_cols != n || !X.is_finite() || X.is_diagmat()) return RootRoute::sqrtmat;
  std::vector<int> rows;
  if (symmetry(X, symmetry_tolerance, rows) != Symmetry::rows_scale) {
    return RootRoute::schur;
  }
  return graded(X) ? RootRoute::graded : RootRoute::sqrtmat;
}

// The steps around the route, for one argument.
class RootSteps {
public:
  // Decides the route of X and takes the steps before it on X, in place.
  explicit RootSteps(arma::mat& X) {
    if (X.n_rows < 2 || X.is_diagmat()) return;
    to_own_scale(X, root_exponent(X));
    route_ = root_route(X);
    if (route_ == RootRoute::schur && balance_.apply(X)) {
      to_own_scale(X, root_exponent(X));
      route_ = root_route(X);
    }
  }

  // The root of the X that the constructor left, by its route.
  arma::cx_mat root(arma::mat& X, int threads = 0) const { return route_root(X, threads); }

  // The root of the argument from the root of X.
  void undo(arma::cx_mat& root) const {
    if (exponent_ != 0) scale(root, -exponent_ / 2);
    balance_.undo(root);
  }

private:
  // Scales X by the even power 2^e, before any step that reads its scale.
  void to_own_scale(arma::mat& X, int e) {
    if (e == 0) return;
    scale(X, e);
    exponent_ += e;
  }

  arma::cx_mat route_root(arma::mat& X, int threads) const {
    switch (route_) {
    case RootRoute::graded: {
      arma::cx_mat root;
      if (cholesky_jacobi_root(X, root, threads)) return root;
      return ordered_root(X);
    }
    case RootRoute::schur:
      return schur_root(X);
    default:
      if (X.n_rows >= 2 && X.is_square() && X.is_finite() && !X.is_diagmat()) return sqrtmat_zero_aware(X);
      return arma::sqrtmat(X);
    }
  }

  RootRoute route_ = RootRoute::sqrtmat;
  int exponent_ = 0;
  GradedBalance balance_;
};

} // namespace veltrisan

#endif
