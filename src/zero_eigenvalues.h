// The Schur root of a matrix with zero eigenvalues: zero over zero is zero.
//
// sqrtmat()'s Schur route roots the triangular factor T by the column
// recurrence of Bjorck and Hammarling: element (i, j) of the root R is the
// remainder T(i, j) - sum R(i, k) R(k, j) over R(i, i) + R(j, j). Where two
// eigenvalues are exactly zero, as zgees finds them for the matrix of ones,
// a block-constant matrix or an outer product, that is 0 / 0, and the NaN
// spreads through the products U R U^H to every element; where zgees finds
// them a rounding away from zero, as some BLAS make it, the quotient of
// two roundings is finite and gives another root than the principal one,
// or one far off. Where the two zeros are neighbours in T, or only zeros
// lie between them, the equation that element solves,
// R(i, i) x + x R(j, j) = 0, is solved in the principal root by x = 0: the
// same recurrence with that rule gives such a matrix its root. Where a
// non-zero eigenvalue lies between them, the zero eigenvalues are first
// moved together (zero_block.h), and the rule then holds there too.
//
// One eigenvalue zero to rounding needs the rule too: a computed 1e-17 in
// place of a zero is rooted as 3e-9, and that error stands in every element
// of the root (the Laplacian of a graph, a covariance of two perfectly
// correlated variables, a centred covariance). The rule roots it as zero.
// The same holds for the eigenvalues of the symmetric route
// (sqrtmat_zero_aware()).
//
// So the Schur route (schur_root(), for the Schur and sqrtmat() routes of
// root_route.h) takes the rule's root where T has one or more eigenvalues
// zero to rounding and that root squares back to X element by element, and
// also where the plain root is not finite and the rule's squares back
// normwise. Where the rule does not give a root (a non-zero remainder over
// a zero divisor: a matrix with a nilpotent part, which has no root, or is
// within rounding of one), the plain result stands. Every other argument
// gets sqrtmat()'s Schur root, bit for bit.

#ifndef VELTRISAN_ZERO_EIGENVALUES_H
#define VELTRISAN_ZERO_EIGENVALUES_H

#include "Veltrisan_types.h"
#include "zero_block.h"
#include <algorithm>
#include <limits>
#include <vector>

namespace veltrisan {

// The recurrence in place on the upper triangular T, column by column, as
// sqrtmat() runs it, with a remainder over a zero divisor taken as zero
// where it is zero to rounding: within n eps of `largest`, T's largest
// magnitude, and of the magnitudes it was computed from, |T(i, j)| +
// sum |R(i, k) R(k, j)|. zgees finds some zero eigenvalues exactly and
// others a rounding away from zero, and the elements of T beside them are
// then rounding errors of a zero, not zero; so the eigenvalues marked in
// `zero` (zero_marks()) are taken as zero. The root is then that of a matrix
// within n eps of the argument, as the Schur route's roots are; a remainder
// beyond rounding over a zero divisor (a nilpotent part) stays infinite or
// NaN.
inline void triangular_root_zero_rule(arma::cx_mat& T, const std::vector<bool>& zero, double largest) {
  const arma::uword n = T.n_rows;
  const double tolerance = n * std::numeric_limits<double>::epsilon();
  const arma::cx_double zero_value(0.0, 0.0);
  arma::vec magnitude(n);
  for (arma::uword j = 0; j < n; ++j) {
    arma::cx_double* t_j = T.colptr(j);
    for (arma::uword k = 0; k < j; ++k) magnitude(k) = std::abs(t_j[k]);
    t_j[j] = zero[j] ? zero_value : std::sqrt(t_j[j]);
    for (arma::uword ii = 0; ii < j; ++ii) {
      const arma::uword i = j - 1 - ii;
      const arma::cx_double* t_i = T.colptr(i);
      const arma::cx_double divisor = t_i[i] + t_j[j];
      if (divisor == zero_value && std::abs(t_j[i]) <= tolerance * (largest + magnitude(i))) {
        t_j[i] = zero_value;
      } else {
        t_j[i] /= divisor;
      }
      const double by = std::abs(t_j[i]);
      for (arma::uword k = 0; k < i; ++k) {
        t_j[k] -= t_i[k] * t_j[i];
        magnitude(k) += std::abs(t_i[k]) * by;
      }
    }
  }
}

// Zero to rounding: a magnitude within n eps of `largest`, the test that
// both routes take an eigenvalue as zero by.
inline bool zero_to_rounding(double magnitude, arma::uword n, double largest) {
  return magnitude <= n * std::numeric_limits<double>::epsilon() * largest;
}

// The eigenvalues of the upper triangular T taken as zero: within n eps of
// `largest`, T's largest magnitude.
inline std::vector<bool> zero_marks(const arma::cx_mat& T, double largest) {
  const arma::uword n = T.n_rows;
  std::vector<bool> zero(n);
  for (arma::uword i = 0; i < n; ++i) zero[i] = zero_to_rounding(std::abs(T.at(i, i)), n, largest);
  return zero;
}

// The largest magnitude of the upper triangular T, read from its upper
// triangle without forming it.
inline double largest_magnitude(const arma::cx_mat& T) {
  double largest = 0.0;
  for (arma::uword j = 0; j < T.n_cols; ++j) {
    const arma::cx_double* t = T.colptr(j);
    for (arma::uword i = 0; i <= j; ++i) largest = std::max(largest, std::abs(t[i]));
  }
  return largest;
}

// Squares back to X to within 100 n eps of X's largest magnitude.
inline bool squares_back(const arma::cx_mat& Y, const arma::mat& X) {
  const double bound = 100.0 * X.n_rows * std::numeric_limits<double>::epsilon() * arma::abs(X).max();
  const arma::cx_mat residual = Y * Y - arma::conv_to<arma::cx_mat>::from(X);
  return arma::abs(residual).max() <= bound;
}

// How far Y squares back to X element by element: the largest |Y Y - X|
// over |Y| |Y|, the rounding of the product itself (0 where both are 0,
// infinite where only the residual is not).
inline double elementwise_residual(const arma::cx_mat& Y, const arma::mat& X) {
  const arma::mat magnitude = arma::abs(Y);
  const arma::mat bound = magnitude * magnitude;
  const arma::mat residual = arma::abs(Y * Y - arma::conv_to<arma::cx_mat>::from(X));
  double worst = 0.0;
  for (arma::uword k = 0; k < residual.n_elem; ++k) {
    if (residual[k] > 0.0) {
      worst = std::max(worst, bound[k] > 0.0 ? residual[k] / bound[k] : std::numeric_limits<double>::infinity());
    }
  }
  return worst;
}

// Whether the rule's root `mended` is kept: where it squares back to X
// element by element within 100 n eps, or within 10 times as well as the
// root `plain` that the same decomposition gives without the rule. A root
// that is right only normwise, one that lost a small but meaningful part of
// X, does neither; where X's own small elements are rounding errors of the
// decomposition (the far elements of a Laplacian's root), both roots square
// back alike and the rule's, exact at the zero eigenvalue, is kept.
inline bool mended_root_kept(const arma::cx_mat& mended, const arma::mat& X, const arma::cx_mat* plain) {
  const double residual = elementwise_residual(mended, X);
  if (residual <= 100.0 * X.n_rows * std::numeric_limits<double>::epsilon()) return true;
  return plain != nullptr && plain->is_finite() && residual <= 10.0 * elementwise_residual(*plain, X);
}

// The root of the Schur form U T U^H by the rule, the eigenvalues marked in
// `zero` moved together first where they are apart; empty where ztrsen
// fails.
inline arma::cx_mat rule_root(arma::cx_mat U, arma::cx_mat T, std::vector<bool> zero, double largest) {
  if (!zero_eigenvalues_together(U, T, zero)) return arma::cx_mat();
  triangular_root_zero_rule(T, zero, largest);
  const arma::cx_mat UT = U * T;
  return UT * U.t();
}

// The Schur route's root of the finite X: zgees on the complex copy, the
// recurrence, (U R) U^H, as sqrtmat() takes it, or the rule's root as the
// header says. Where T has an eigenvalue zero to rounding (zero_marks()),
// the rule's root is kept where mended_root_kept() says, which a small but
// meaningful eigenvalue taken as zero would not pass.
// Where the plain root is not finite, the rule's is kept where it squares
// back normwise; the decomposition is then taken again, the plain
// recurrence having overwritten T. An empty matrix where zgees fails, as
// in sqrtmat().
inline arma::cx_mat schur_root(const arma::mat& X) {
  arma::cx_mat U;
  arma::cx_mat S = arma::conv_to<arma::cx_mat>::from(X);
  if (!arma::auxlib::schur(U, S)) return arma::cx_mat();
  double largest = largest_magnitude(S);
  std::vector<bool> zero = zero_marks(S, largest);
  arma::cx_mat mended;
  const bool tried = std::find(zero.begin(), zero.end(), true) != zero.end();
  if (tried) {
    mended = rule_root(U, S, zero, largest);
    if (!mended.is_empty() && mended.is_finite() && mended_root_kept(mended, X, nullptr)) return mended;
  }
  arma::op_sqrtmat_cx::helper(S);
  const arma::cx_mat US = U * S;
  S.reset();
  arma::cx_mat root = US * U.t();
  if (tried && !mended.is_empty() && mended.is_finite() && mended_root_kept(mended, X, &root)) return mended;
  if (root.is_finite()) return root;
  if (!tried) {
    S = arma::conv_to<arma::cx_mat>::from(X);
    if (!arma::auxlib::schur(U, S)) return root;
    largest = largest_magnitude(S);
    mended = rule_root(U, S, zero_marks(S, largest), largest);
  }
  if (!mended.is_empty() && mended.is_finite() && squares_back(mended, X)) root.swap(mended);
  return root;
}

// V diag(sqrt(L)) V', as sqrtmat()'s symmetric route forms it.
inline arma::cx_mat symmetric_root(const arma::mat& V, const arma::vec& L) {
  const arma::vec roots = arma::sqrt(L);
  return arma::conv_to<arma::cx_mat>::from(V * arma::diagmat(roots) * V.t());
}

// The symmetric route's root from the positive eigenvalues L of X, with
// eigenvectors V: those within n eps of the largest taken as zero where
// mended_root_kept() keeps that root (the Schur route's rule); else, and
// where none is that small, sqrtmat()'s.
inline arma::cx_mat symmetric_root_zero_rule(const arma::mat& V, const arma::vec& L, const arma::mat& X) {
  const double largest = L.max();
  arma::vec ruled = L;
  bool any_zero = false;
  for (double& l : ruled) {
    if (zero_to_rounding(l, L.n_elem, largest)) {
      l = 0.0;
      any_zero = true;
    }
  }
  if (!any_zero) return symmetric_root(V, L);
  arma::cx_mat mended = symmetric_root(V, ruled);
  if (mended_root_kept(mended, X, nullptr)) return mended;
  arma::cx_mat root = symmetric_root(V, L);
  if (mended_root_kept(mended, X, &root)) return mended;
  return root;
}

// sqrtmat() on the finite, non-diagonal X of order 2 or more, with the very
// calls it makes: its symmetric route where its positive definite guess
// passes and every eigenvalue is positive, else its Schur route; both with
// eigenvalues zero to rounding taken as zero (symmetric_root_zero_rule(),
// schur_root()).
inline arma::cx_mat sqrtmat_zero_aware(const arma::mat& X) {
  if (arma::sym_helper::guess_sympd(X)) {
    arma::vec eigval;
    arma::mat eigvec;
    if (arma::eig_sym_helper(eigval, eigvec, X, 'd', "sqrtmat()") && arma::all(eigval > 0.0)) {
      return symmetric_root_zero_rule(eigvec, eigval, X);
    }
  }
  return schur_root(X);
}

} // namespace veltrisan

#endif
