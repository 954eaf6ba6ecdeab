// The square root of a non-symmetric matrix whose rows and columns are in
// different units.
//
// The Schur route's reduction is accurate normwise, so the part of a matrix
// that is small beside its largest elements loses its digits. Two exact
// steps commute with the root and bring such a matrix to one scale first:
// - a diagonal similarity by powers of two, S^-1 X S (LAPACK's dgebal,
//   scaling only), with sqrt(S^-1 X S) = S^-1 sqrt(X) S: it evens out a
//   matrix whose rows and columns were scaled apart (D B D^-1);
// - a symmetric permutation P X P' that puts the diagonal in descending
//   order of magnitude, with sqrt(P X P') = P sqrt(X) P': the Schur route's
//   reduction starts from the first column and keeps the small parts of a
//   graded matrix (D B D) in that order.
//
// The steps are taken only where they pay, on a finite argument of order 4
// or more that is not symmetric in its rows' scale (root_route.h decides;
// a symmetric one is left to the symmetric route and graded_order.h).
// Balancing is kept where its factors span 16 or more and it lowers the
// Frobenius norm by a factor of 3 or more (measured: rnorm(), runif() and
// Markov matrices of orders 4 to 100 drop by at most 1.24, a similarity
// over 4 decades whose factors span 16 by 3.5 or more). The permutation is
// taken where, in the (balanced) matrix, the magnitudes of the diagonal and
// the off-diagonal norms sqrt(r_i c_i) (row and column 2-norms without the
// diagonal) both span 16 or more, and orders by the diagonal. A zero on the
// diagonal says nothing of its variable's scale (D B D with a zero in B's
// diagonal): there the key is the larger of each diagonal magnitude and its
// sqrt(r_i c_i), which grows with the variable's scale, so that the order
// the variables come in does not decide the accuracy. Every other argument
// is left as it is, bit for bit.

#ifndef VELTRISAN_GRADED_BALANCE_H
#define VELTRISAN_GRADED_BALANCE_H

#include "Veltrisan_types.h"
#include "graded_order.h"
#include <cmath>

namespace veltrisan {

constexpr double balance_norm_drop = 3.0;

// Positive, with the largest at least graded_span (graded_order.h) times
// the smallest.
inline bool spans(const arma::vec& v) {
  return v.min() > 0.0 && v.max() >= graded_span * v.min();
}

// The steps taken on an argument, and their undoing on its root.
struct GradedBalance {
  arma::vec scale;   // S's diagonal; empty when not balanced
  arma::uvec order;  // P: the argument's row order(i) becomes row i; empty when not permuted

  // Takes the steps that pay on X, in place; true when it took one.
  bool apply(arma::mat& X) {
    const arma::uword n = X.n_rows;
    if (n < 2) return false;

    arma::mat balanced = X;
    arma::vec factors(n);
    arma::blas_int bn = arma::blas_int(n), ilo = 0, ihi = 0, info = 0;
    const char job = 'S';
    arma::lapack::gebal(&job, &bn, balanced.memptr(), &bn, &ilo, &ihi, factors.memptr(), &info);
    if (info == 0 && spans(factors) &&
        arma::norm(X, "fro") >= balance_norm_drop * arma::norm(balanced, "fro")) {
      X.swap(balanced);
      scale.swap(factors);
    }

    arma::vec key = arma::abs(X.diag());
    const bool zero_on_diagonal = arma::any(key == 0.0);
    if (zero_on_diagonal || spans(key)) {
      const arma::vec couplings = off_diagonal_couplings(X);
      if (zero_on_diagonal) key = arma::max(key, couplings);
      if (spans(key) && spans(couplings)) {
        order = arma::stable_sort_index(key, "descend");
        X = X(order, order);
      }
    }
    return !scale.is_empty() || !order.is_empty();
  }

  // sqrt(r_i c_i), the row and column 2-norms of X without its diagonal.
  static arma::vec off_diagonal_couplings(const arma::mat& X) {
    arma::mat off = X;
    off.diag().zeros();
    const arma::vec rows = arma::sqrt(arma::sum(arma::square(off), 1));
    return arma::sqrt(rows % arma::sqrt(arma::sum(arma::square(off), 0)).t());
  }

  // The root of the argument from the root of the transformed X.
  void undo(arma::cx_mat& root) const {
    if (root.is_empty()) return;
    if (!order.is_empty()) {
      const arma::uvec back = inverse_permutation(order);
      root = root(back, back);
    }
    if (!scale.is_empty()) {
      // S sqrt(S^-1 X S) S^-1: element (i, j) times s_i / s_j, both
      // powers of two.
      for (arma::uword j = 0; j < root.n_cols; ++j) {
        for (arma::uword i = 0; i < root.n_rows; ++i) {
          const arma::cx_double y = root.at(i, j);
          root.at(i, j) = arma::cx_double(y.real() * scale(i) / scale(j), y.imag() * scale(i) / scale(j));
        }
      }
    }
  }
};

} // namespace veltrisan

#endif
