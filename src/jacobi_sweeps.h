// One-sided Jacobi sweeps over the columns of a square lower triangular
// factor F, in a loop of the package's own that checks for a user interrupt
// as it goes (interrupt_poll.h).
//
// The method is LAPACK's dgesvj for a lower triangular argument whose left
// singular vectors are wanted (Drmac and Veselic, 2008), kept so that its
// cost and its convergence are dgesvj's:
// - a first pass over the quarters of the triangle by dgsvj0 and dgsvj1,
//   the block steps dgesvj itself takes on a lower triangle: their rotations
//   work on the short columns of the trailing blocks;
// - then row-cyclic sweeps over the pairs p < q in tiles of 8 columns,
//   each tile of rows followed by the next diagonal tile (a look-ahead), de
//   Rijk's pivoting (the largest remaining norm first), fast scaled
//   rotations (F = A diag(d): a rotation is two axpys or one drotm on A and
//   a scaling of d), the column norms carried by formula and taken anew
//   once a sweep, or where the formula has lost half the digits;
// - in the first three sweeps a row of a tile whose pairs go unrotated
//   five times running is left for the next sweep, as is the rest of a row
//   of tiles after a whole tile without a rotation;
// - convergence where no cosine exceeds sqrt(n) eps, or where a sweep after
//   the banded ones has every cosine below sqrt(n) times that and n times
//   the largest cosine times the largest sine below it: the next sweep
//   would change nothing at working precision.
// The arguments here are Cholesky factors of matrices at their own scale
// (root_route.h): every column norm lies within [2^-481, 2^2], so the
// products and quotients below neither overflow nor underflow, every pair
// can be rotated (dgesvj's modified Gram-Schmidt step, for norms more than
// 1e290 apart, is never needed) and dnrm2 is safe.

#ifndef VELTRISAN_JACOBI_SWEEPS_H
#define VELTRISAN_JACOBI_SWEEPS_H

#include "Veltrisan_types.h"
#include "interrupt_poll.h"
#include <R_ext/RS.h>
#include <algorithm>
#include <cmath>
#include <limits>

extern "C" {
void F77_NAME(daxpy)(const int* n, const double* a, const double* x, const int* incx, double* y, const int* incy);
void F77_NAME(drotm)(const int* n, double* x, const int* incx, double* y, const int* incy, const double* h);
void F77_NAME(dgsvj0)(const char* jobv, const int* m, const int* n, double* a, const int* lda, double* d,
                      double* sva, const int* mv, double* v, const int* ldv, const double* eps, const double* sfmin,
                      const double* tol, const int* nsweep, double* work, const int* lwork, int* info
#ifdef ARMA_USE_FORTRAN_HIDDEN_ARGS
                      , arma::blas_len
#endif
);
void F77_NAME(dgsvj1)(const char* jobv, const int* m, const int* n, const int* n1, double* a, const int* lda,
                      double* d, double* sva, const int* mv, double* v, const int* ldv, const double* eps,
                      const double* sfmin, const double* tol, const int* nsweep, double* work, const int* lwork,
                      int* info
#ifdef ARMA_USE_FORTRAN_HIDDEN_ARGS
                      , arma::blas_len
#endif
);
}

namespace veltrisan {

class JacobiSweeps {
public:
  // F's columns orthogonal on return: F = U Sigma, the singular values in
  // sigma() and F's columns U Sigma as A diag(d). False where 30 sweeps
  // did not converge.
  JacobiSweeps(arma::mat& A, InterruptPoll& poll)
      : A_(A), n_(A.n_cols), m_(int(A.n_rows)), d_(A.n_cols, arma::fill::ones), sva_(A.n_cols), poll_(poll) {
    tol_ = std::sqrt(double(m_)) * eps_;
  }

  bool run() {
    for (arma::uword p = 0; p < n_; ++p) sva_[p] = arma::norm(A_.col(p).tail(n_ - p));
    if (n_ > 64) quarters();
    for (sweeps_ = 1; sweeps_ <= 30; ++sweeps_) {
      if (one_sweep(sweeps_)) return true;
    }
    return false;
  }

  int sweeps() const { return sweeps_; }

  const arma::vec& sigma() const { return sva_; }
  const arma::vec& d() const { return d_; }

private:
  static constexpr arma::uword tile_ = 8;

  // dgesvj's first pass on a lower triangle: the trailing quarter and half
  // alone, then the leading ones, by LAPACK's block steps (without V).
  void quarters() {
    const int n = int(n_), n4 = n / 4, n2 = n / 2, n34 = 3 * n4;
    const double sfmin = std::numeric_limits<double>::min();
    const int lwork = m_, one = 1, two = 2;
    arma::podarray<double> work(n_);
    double unused = 0.0;
    int info = 0;
    auto block0 = [&](int from, int cols, int sweeps) {
      const int rows = m_ - from;
      F77_NAME(dgsvj0)("N", &rows, &cols, A_.colptr(from) + from, &m_, d_.memptr() + from, sva_.memptr() + from,
                       &one, &unused, &one, &eps_, &sfmin, &tol_, &sweeps, work.memptr(), &lwork, &info
#ifdef ARMA_USE_FORTRAN_HIDDEN_ARGS
                       , 1
#endif
      );
      poll_.check();
    };
    auto block1 = [&](int from, int cols, int split) {
      const int rows = m_ - from;
      F77_NAME(dgsvj1)("N", &rows, &cols, &split, A_.colptr(from) + from, &m_, d_.memptr() + from,
                       sva_.memptr() + from, &one, &unused, &one, &eps_, &sfmin, &tol_, &one, work.memptr(), &lwork,
                       &info
#ifdef ARMA_USE_FORTRAN_HIDDEN_ARGS
                       , 1
#endif
      );
      poll_.check();
    };
    block0(n34, n - n34, two);
    block0(n2, n34 - n2, two);
    block1(n2, n - n2, n4);
    block0(n4, n2 - n4, one);
    block0(0, n4, one);
    block1(0, n2, n4);
  }

  double norm(arma::uword p) const {
    const int one = 1;
    return arma::arma_fortran(arma_dnrm2)(&m_, A_.colptr(p), &one) * d_[p];
  }

  // Rotates the pair (p, q) where its cosine exceeds the tolerance; app is
  // p's norm, carried by the caller. Column p grows in a diagonal tile,
  // where pivoting has put the largest norm first; the larger of the two
  // in a tile off the diagonal.
  bool pair(arma::uword p, arma::uword q, double& app, bool off) {
    const double aqq = sva_[q];
    if (!(aqq > 0.0)) return false;
    const int one = 1;
    double* x = A_.colptr(p);
    double* y = A_.colptr(q);
    const double app0 = app;
    const double apq = (arma::arma_fortran(arma_ddot)(&m_, x, &one, y, &one) * d_[p] * d_[q] / aqq) / app;
    poll_.add(m_);
    mx_cos_ = std::max(mx_cos_, std::abs(apq));
    if (!(std::abs(apq) > tol_)) return false;
    const double aqoap = aqq / app, apoaq = app / aqq;
    const bool flip = off && aqq > app0;
    double theta = -0.5 * std::abs(aqoap - apoaq) / apq;
    if (flip) theta = -theta;
    double t, cs = 1.0;
    if (std::abs(theta) > 1.0 / root_eps_) {
      t = 0.5 / theta;
      mx_sin_ = std::max(mx_sin_, std::abs(t));
    } else {
      const double sign = (apq > 0.0 ? -1.0 : 1.0) * (flip ? -1.0 : 1.0);
      t = 1.0 / (theta + sign * std::sqrt(1.0 + theta * theta));
      cs = std::sqrt(1.0 / (1.0 + t * t));
      mx_sin_ = std::max(mx_sin_, std::abs(t * cs));
    }
    sva_[q] = aqq * std::sqrt(std::max(0.0, 1.0 + t * apoaq * apq));
    app = app * std::sqrt(std::max(0.0, 1.0 - t * aqoap * apq));
    rotate(p, q, t, cs);
    poll_.add(2 * m_);
    if ((sva_[q] / aqq) * (sva_[q] / aqq) <= root_eps_) sva_[q] = norm(q);
    if ((app / app0) * (app / app0) <= root_eps_) {
      app = norm(p);
      sva_[p] = app;
    }
    return true;
  }

  // x' = cs (x - t y), y' = cs (y + t x) on the columns A d: in one drotm
  // where neither scale is below one (or cs is one), else by two axpys,
  // the second on the first's result, with the scales moved so that they
  // stay near one.
  void rotate(arma::uword p, arma::uword q, double t, double cs) {
    const int one = 1;
    double* x = A_.colptr(p);
    double* y = A_.colptr(q);
    double& dp = d_[p];
    double& dq = d_[q];
    if (cs == 1.0 || (dp >= 1.0 && dq >= 1.0)) {
      const double h[5] = {0.0, 0.0, t * dp / dq, -t * dq / dp, 0.0};
      F77_NAME(drotm)(&m_, x, &one, y, &one, h);
      dp *= cs;
      dq *= cs;
      return;
    }
    const double sn = t * cs;
    if (dp >= dq) {
      const double a = -t * dq / dp, b = cs * sn * dp / dq;
      F77_NAME(daxpy)(&m_, &a, y, &one, x, &one);
      F77_NAME(daxpy)(&m_, &b, x, &one, y, &one);
      dp *= cs;
      dq /= cs;
    } else {
      const double a = t * dp / dq, b = -cs * sn * dq / dp;
      F77_NAME(daxpy)(&m_, &a, x, &one, y, &one);
      F77_NAME(daxpy)(&m_, &b, y, &one, x, &one);
      dp /= cs;
      dq *= cs;
    }
  }

  void swap(arma::uword p, arma::uword q) {
    A_.swap_cols(p, q);
    std::swap(sva_[p], sva_[q]);
    std::swap(d_[p], d_[q]);
  }

  // One sweep; true where it converged.
  bool one_sweep(int sweep) {
    mx_cos_ = 0.0;
    mx_sin_ = 0.0;
    arma::uword rotations = 0, unrotated = 0;
    const bool banded = sweep <= band_;
    const arma::uword blocks = (n_ + tile_ - 1) / tile_, row_skip = 5, block_skip = tile_ * tile_;
    for (arma::uword b = 0; b < blocks; ++b) {
      // The diagonal tile b, then b + 1 ahead of its turn.
      for (arma::uword ahead = 0; ahead <= std::min<arma::uword>(1, blocks - 1 - b); ++ahead) {
        const arma::uword g = (b + ahead) * tile_, g1 = std::min(g + tile_, n_);
        const bool first = ahead == 0;
        for (arma::uword p = g; p < std::min(g1, n_ - 1); ++p) {
          const arma::uword q = p + sva_.tail(n_ - p).index_max();
          if (q != p) swap(p, q);
          if (first) sva_[p] = norm(p);
          double app = sva_[p];
          if (!(app > 0.0)) continue;
          arma::uword skipped = 0;
          for (arma::uword q = p + 1; q < g1; ++q) {
            const bool rotated = pair(p, q, app, false);
            if (rotated && first) {
              ++rotations;
              unrotated = 0;
              skipped = 0;
            } else if (!rotated) {
              if (first) ++unrotated;
              ++skipped;
            }
            if (banded && skipped > row_skip) {
              if (first) app = -app;
              unrotated = 0;
              break;
            }
          }
          sva_[p] = app;
        }
      }
      // The tiles right of the diagonal, rows of tile b.
      const arma::uword g = b * tile_, g1 = std::min(g + tile_, n_);
      for (arma::uword c = b + 1; c < blocks; ++c) {
        const arma::uword h = c * tile_, h1 = std::min(h + tile_, n_);
        arma::uword block_skipped = 0;
        bool leave_row = false;
        for (arma::uword p = g; p < g1 && !leave_row; ++p) {
          double app = sva_[p];
          if (!(app > 0.0)) {
            if (app < 0.0) unrotated = 0;
            continue;
          }
          arma::uword skipped = 0;
          for (arma::uword q = h; q < h1; ++q) {
            const bool rotated = pair(p, q, app, true);
            if (rotated) {
              ++rotations;
              unrotated = 0;
              skipped = 0;
            } else {
              ++unrotated;
              ++skipped;
              ++block_skipped;
            }
            if (banded && block_skipped >= block_skip) {
              leave_row = true;
              unrotated = 0;
              break;
            }
            if (banded && skipped > row_skip) {
              app = -app;
              unrotated = 0;
              break;
            }
          }
          sva_[p] = app;
        }
        if (leave_row) break;
      }
      for (arma::uword p = g; p < g1; ++p) sva_[p] = std::abs(sva_[p]);
    }
    sva_[n_ - 1] = norm(n_ - 1);
    if (sweep < band_ && (mx_cos_ <= std::sqrt(tol_) || rotations <= n_)) band_ = sweep;
    if (sweep > band_ + 1 && mx_cos_ < std::sqrt(double(n_)) * tol_ && double(n_) * mx_cos_ * mx_sin_ < tol_) {
      return true;
    }
    return unrotated >= n_ * (n_ - 1) / 2;
  }

  arma::mat& A_;
  const arma::uword n_;
  const int m_;
  arma::vec d_, sva_;
  InterruptPoll& poll_;
  double eps_ = std::numeric_limits<double>::epsilon() / 2;
  double root_eps_ = std::sqrt(std::numeric_limits<double>::epsilon() / 2);
  double tol_;
  double mx_cos_ = 0.0, mx_sin_ = 0.0;
  int band_ = 3;
  int sweeps_ = 0;
};

} // namespace veltrisan

#endif
