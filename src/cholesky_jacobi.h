// The square root of a graded positive definite matrix by its Cholesky
// factor and one-sided Jacobi, accurate in each variable's own units.
//
// A covariance of variables in different units is S = D H D, with D the
// standard deviations and H the correlations. An eigen-decomposition of S
// by an orthogonal reduction (dsyevd, dsyev, zgees) is accurate normwise
// only: the small variables keep as many digits as the grading and the
// order of the variables happen to leave them. One-sided Jacobi is
// accurate whatever D is (Demmel and Veselic, 1992): the Cholesky factor
// of S is R = R_H D, the factor of H with its columns scaled, and Jacobi
// rotations of the columns of R find its singular value decomposition
// R = U Sigma V' with an error governed by the condition of H, not of S.
// Then S = R'R = V Sigma^2 V', and the root is V Sigma V' = W W' with
// W = V Sigma^(1/2): exactly symmetric and real.
//
// The sweeps are preconditioned as LAPACK's dgejsv (Drmac and Veselic,
// 2008) does for JOBA = "C" (accuracy independent of the column scaling)
// when only V is wanted: R P = Q1 R1 by a column pivoted QR, R1 = L Q,
// L = Q2 R2, and one-sided Jacobi on F = R2' finds F = U Sigma W'. Then
// R'R = P Q' U Sigma^2 U' Q P', so V = P Q' U, and the rotations need not be
// kept. The three factorisations leave the sweeps little to do; on
// OpenBLAS they run on blocked BLAS. dgejsv was measured against dgesvj on
// the triangular factor, the sweeps without the preconditioner: as accurate
// in units on AR(1), MA(1), spatial, compound symmetry and factor
// covariances over 8 and 12 decades, and several times faster on OpenBLAS
// (bench/graded-steps.R).
//
// Here each step is a loop of the package's own over LAPACK's kernels
// (interruptible_steps.h, jacobi_sweeps.h), which checks for a user
// interrupt every few milliseconds: dgejsv is one call, which a Ctrl-C
// cannot stop for minutes at a few thousand rows. The arguments are at
// their own scale and positive definite to dpotrf, so dgejsv's scaling, its
// rank decisions and its shortcut for nearly orthogonal columns have
// nothing to do here and are not taken.
//
// dpotrf reads the upper triangle only, the one sqrtmat()'s symmetric
// route reads. Where it finds the matrix not positive definite, or the
// Jacobi sweeps do not converge, there is no root here and the caller
// takes another route.

#ifndef VELTRISAN_CHOLESKY_JACOBI_H
#define VELTRISAN_CHOLESKY_JACOBI_H

#include "Veltrisan_types.h"
#include "interrupt_poll.h"
#include "interruptible_steps.h"
#include "jacobi_sweeps.h"
#include "blas_threads.h"
#include "pair_sweeps.h"
#include <cmath>
#include <memory>

namespace veltrisan {

// The root of the positive definite matrix that X's upper triangle
// defines, into `root`; false, with `root` untouched, where X is not
// positive definite to dpotrf or the Jacobi sweeps do not converge. With
// `threads` (1 or more, thread_request.h) the sweeps are over pairs of
// column blocks, up to that many at a time (pair_sweeps.h), and the QRs'
// trailing updates, Q' F and W W' run in fixed panels across the threads
// (interruptible_steps.h): the same bits at every thread count.
inline bool cholesky_jacobi_root(const arma::mat& X, arma::cx_mat& root, int threads = 0) {
  const arma::uword n = X.n_rows;
  arma::mat R = arma::trimatu(X);
  InterruptPoll poll;
  if (!blocked_cholesky(R, poll)) return false;

  arma::podarray<int> pivots;
  arma::vec tau;
  R = arma::trimatu(R);
  pivoted_qr(R, pivots, tau, poll);
  R = arma::trimatu(R);
  // The Cholesky factor and the pivoted QR run in this thread alone, in
  // the BLAS's own threads where it has them. With threads, the BLAS at one
  // thread from here to the end of the call; where it cannot be held so,
  // the one-thread sweeps.
  std::unique_ptr<BlasAtOneThread> blas;
  if (threads > 0) {
    blas.reset(new BlasAtOneThread);
    if (!blas->held()) threads = 0;
  }
  blocked_qr(R, tau, true, poll, threads);
  arma::mat F = arma::trimatl(R);
  arma::vec tau2;
  blocked_qr(F, tau2, false, poll, threads);
  F = arma::trimatu(F).t();
  if (threads > 0) {
    PairSweeps pairs(F, poll, threads);
    if (!pairs.run()) return false;
    // F's columns are U Sigma: U Sigma^(1/2) is W = P Q' U.
    for (arma::uword k = 0; k < n; ++k) F.col(k) /= std::sqrt(arma::norm(F.col(k)));
  } else {
    JacobiSweeps sweeps(F, poll);
    if (!sweeps.run()) return false;
    // F's columns are U Sigma as F diag(d): U Sigma^(1/2) is W = P Q' U.
    for (arma::uword k = 0; k < n; ++k) F.col(k) *= sweeps.d()[k] / std::sqrt(sweeps.sigma()[k]);
  }
  apply_lq_transposed(R, tau, F, poll, threads);
  R.set_size(n, n);
  for (arma::uword i = 0; i < n; ++i) R.row(pivots[i] - 1) = F.row(i);
  F.reset();
  const arma::mat Y = blocked_gram(R, poll, threads);
  R.reset();
  if (!Y.is_finite()) return false;
  root = arma::conv_to<arma::cx_mat>::from(Y);
  return true;
}

} // namespace veltrisan

#endif
