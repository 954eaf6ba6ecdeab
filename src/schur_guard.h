// Early detection of square-root arguments whose complex Schur decomposition
// is bound to fail because of a NaN (or of infinities, which zgees's scaling
// turns into NaNs).
//
// LAPACK's zgees never converges when a NaN lies inside an unreduced block of
// the Hessenberg form it iterates on: every QR sweep over the block spreads the
// NaN through it, so the iteration runs to its limit (seconds for a 100 x 100
// matrix, growing faster than n^3) and then reports failure.  A NaN that lies
// outside every such block (in the coupling part of a reducible matrix, or on
// an isolated diagonal element) is harmless there: the decomposition succeeds
// and the root comes back with NaN elements.
//
// So, for an argument that holds a NaN and would reach the Schur route of
// sqrtmat(), redo zgees's own preliminary steps on a copy (permutation-only
// balancing, then the Hessenberg reduction with the same workspace) and look
// for a non-finite element inside an unreduced block.  That costs a fraction
// of the Schur decomposition and is only paid by non-finite arguments.  For
// NaNs alone, and for infinities alone, the test agrees with LAPACK's outcome;
// when NaNs and infinities are mixed it is conservative: an infinity on the
// diagonal can let LAPACK deflate a block that the test counts as bound to
// fail, and such an argument (whose root would be all NaN) is refused.

#ifndef VELTRISAN_SCHUR_GUARD_H
#define VELTRISAN_SCHUR_GUARD_H

#include "Veltrisan_types.h"

namespace veltrisan {

// sqrtmat()'s symmetric route answers the argument itself: the guess passes,
// the upper triangle (the only part the solvers read) is finite, and its
// eigenvalues are all positive.  The eigen-decomposition is the very call
// sqrtmat() makes, on a copy whose lower triangle mirrors the finite upper
// one, so it passes the symmetry check silently.
inline bool symmetric_route_answers(const arma::mat& X) {
  if (!arma::sym_helper::guess_sympd(X)) return false;
  const arma::mat upper = arma::symmatu(X);
  if (!upper.is_finite()) return false;
  arma::vec eigval;
  arma::mat eigvec;
  return arma::eig_sym(eigval, eigvec, upper, "dc") && arma::all(eigval > 0.0);
}

inline bool unreduced_block_not_finite(const arma::mat& X) {
  typedef arma::blas_int blas_int;
  arma::cx_mat H = arma::conv_to<arma::cx_mat>::from(X);
  blas_int n = blas_int(H.n_rows), ilo = 0, ihi = 0, info = 0;
  char job = 'P';
  arma::podarray<double> scale(H.n_rows);
  arma::lapack::gebal(&job, &n, H.memptr(), &n, &ilo, &ihi, scale.memptr(), &info);
  if (info != 0) return true;

  // zgees hands zgehrd the part of Armadillo's 64 n workspace after tau.
  blas_int lwork = 63 * n;
  arma::podarray<arma::cx_double> tau(H.n_rows);
  arma::podarray<arma::cx_double> work(static_cast<arma::uword>(lwork));
  arma::lapack::gehrd(&n, &ilo, &ihi, H.memptr(), &n, tau.memptr(), work.memptr(), &lwork, &info);
  if (info != 0) return true;

  // Unreduced blocks of rows/columns ilo..ihi (1-based), split where the
  // subdiagonal is exactly zero; a 1 x 1 block needs no iteration.
  arma::uword first = arma::uword(ilo) - 1;
  for (arma::uword k = first; k < arma::uword(ihi); ++k) {
    const bool block_ends = (k + 1 == arma::uword(ihi)) || H(k + 1, k) == 0.0;
    if (!block_ends) continue;
    if (k > first && !H.submat(first, first, k, k).is_finite()) return true;
    first = k + 1;
  }
  return false;
}

// True when sqrtmat(X) would end in a failed Schur decomposition because of a
// non-finite element, decided without running that decomposition.
inline bool schur_bound_to_fail(const arma::mat& X) {
  if (!X.is_square() || X.n_rows < 2 || X.is_finite() || X.is_diagmat()) {
    return false;
  }
  if (X.has_nan()) {
    return !symmetric_route_answers(X) && unreduced_block_not_finite(X);
  }
  // Infinite elements but no NaN: the symmetric route is never tried, and
  // zgees first scales the matrix by BIGNUM / Inf = 0, which leaves a NaN
  // where each infinity was and a zero everywhere else.
  const arma::mat scaled = X * 0.0;
  return unreduced_block_not_finite(scaled);
}

} // namespace veltrisan

#endif
