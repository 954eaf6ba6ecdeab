// The graded route's factorisations a block at a time, with a check for a
// user interrupt between blocks (interrupt_poll.h).
//
// Each is the blocked loop of the LAPACK driver it stands for, over the
// same LAPACK kernels with the same block size: dpotrf (upper Cholesky, 64
// columns at a time by dsyrk, dpotrf, dgemm and dtrsm), dgeqp3 (column pivoted QR,
// panels by dlaqps, the last 128 columns by dlaqp2), dgeqrf and dgelqf
// (panels by dgeqr2 and dgelq2, the trailing matrix updated by dlarft and
// dlarfb) and dormlq (one block of reflectors at a time); and the product
// W W' in blocks of 64 columns by dsyrk and dgemm, its upper triangle
// copied from the lower. One call of the
// drivers on a matrix of 1500 rows takes a second or more on the reference
// BLAS; one block here takes a few hundredths of that.

#ifndef VELTRISAN_INTERRUPTIBLE_STEPS_H
#define VELTRISAN_INTERRUPTIBLE_STEPS_H

#include "Veltrisan_types.h"
#include "interrupt_poll.h"
#include <R_ext/RS.h>
#include <algorithm>
#include <atomic>
#include <new>
#include <vector>

extern "C" {
void F77_NAME(dlaqps)(const int* m, const int* n, const int* offset, const int* nb, int* kb, double* a,
                      const int* lda, int* jpvt, double* tau, double* vn1, double* vn2, double* auxv, double* f,
                      const int* ldf);
void F77_NAME(dtrsm)(const char* side, const char* uplo, const char* transa, const char* diag, const int* m,
                     const int* n, const double* alpha, const double* a, const int* lda, double* b, const int* ldb
#ifdef ARMA_USE_FORTRAN_HIDDEN_ARGS
                     , arma::blas_len, arma::blas_len, arma::blas_len, arma::blas_len
#endif
);
void F77_NAME(dlaqp2)(const int* m, const int* n, const int* offset, double* a, const int* lda, int* jpvt,
                      double* tau, double* vn1, double* vn2, double* work);
void F77_NAME(dgeqr2)(const int* m, const int* n, double* a, const int* lda, double* tau, double* work, int* info);
void F77_NAME(dgelq2)(const int* m, const int* n, double* a, const int* lda, double* tau, double* work, int* info);
void F77_NAME(dlarft)(const char* direct, const char* storev, const int* n, const int* k, const double* v,
                      const int* ldv, const double* tau, double* t, const int* ldt
#ifdef ARMA_USE_FORTRAN_HIDDEN_ARGS
                      , arma::blas_len, arma::blas_len
#endif
);
void F77_NAME(dlarfb)(const char* side, const char* trans, const char* direct, const char* storev, const int* m,
                      const int* n, const int* k, const double* v, const int* ldv, const double* t, const int* ldt,
                      double* c, const int* ldc, double* work, const int* ldwork
#ifdef ARMA_USE_FORTRAN_HIDDEN_ARGS
                      , arma::blas_len, arma::blas_len, arma::blas_len, arma::blas_len
#endif
);
}

namespace veltrisan {

namespace steps {
constexpr int block = 32;  // ilaenv's block size for dgeqrf, dgelqf and dormlq
constexpr int unblocked = 128;  // and its crossover to unblocked code

inline void larft(const char* storev, int n, int k, const double* v, int ldv, const double* tau, double* t) {
  F77_NAME(dlarft)("F", storev, &n, &k, v, &ldv, tau, t, &k
#ifdef ARMA_USE_FORTRAN_HIDDEN_ARGS
                   , 1, 1
#endif
  );
}

inline void larfb(const char* side, const char* trans, const char* storev, int m, int n, int k, const double* v,
                  int ldv, const double* t, double* c, int ldc, double* work, int ldwork) {
  F77_NAME(dlarfb)(side, trans, "F", storev, &m, &n, &k, v, &ldv, t, &k, c, &ldc, work, &ldwork
#ifdef ARMA_USE_FORTRAN_HIDDEN_ARGS
                   , 1, 1, 1, 1
#endif
  );
}
inline void gemm(const char* ta, const char* tb, int m, int n, int k, double alpha, const double* a, int lda,
                 const double* b, int ldb, double beta, double* c, int ldc) {
  arma::arma_fortran(arma_dgemm)(ta, tb, &m, &n, &k, &alpha, a, &lda, b, &ldb, &beta, c, &ldc
#ifdef ARMA_USE_FORTRAN_HIDDEN_ARGS
                                 , 1, 1
#endif
  );
}

inline void syrk(const char* uplo, const char* trans, int n, int k, double alpha, const double* a, int lda,
                 double beta, double* c, int ldc) {
  arma::arma_fortran(arma_dsyrk)(uplo, trans, &n, &k, &alpha, a, &lda, &beta, c, &ldc
#ifdef ARMA_USE_FORTRAN_HIDDEN_ARGS
                                 , 1, 1
#endif
  );
}
// body(0), ..., body(count - 1), independent of one another, in up to
// `threads` threads (threads <= 1: in this one, in order), `per_thread` of
// them per thread between two interrupt checks on this thread. body runs
// on any thread and calls no R; what it throws (an allocation that failed)
// is thrown again here, on this thread, once the group is done.
template <class Body>
inline void in_groups(int count, int threads, int per_thread, InterruptPoll& poll, Body body) {
  const int group = std::max(1, std::max(threads, 1) * per_thread);
  std::atomic<bool> failed(false);
  for (int first = 0; first < count; first += group) {
    const int last = std::min(count, first + group);
#ifdef _OPENMP
#pragma omp parallel for num_threads(std::max(1, std::min(threads, last - first))) schedule(dynamic, 1) if (threads > 1)
#endif
    for (int i = first; i < last; ++i) {
      try {
        body(i);
      } catch (...) {
        failed = true;
      }
    }
    if (failed) throw std::bad_alloc();
    poll.check();
  }
}

// dlarfb on C in fixed panels of 128 columns (side "L") or rows ("R"),
// each with its own workspace, in up to `threads` threads: the same bits
// at every thread count.
inline void larfb_panels(const char* side, const char* trans, const char* storev, int m, int n, int k,
                         const double* v, int ldv, const double* t, double* c, int ldc, int threads,
                         InterruptPoll& poll) {
  const int panel = 128;
  const bool left = side[0] == 'L';
  const int across = left ? n : m, panels = (across + panel - 1) / panel;
  in_groups(panels, threads, 4, poll, [=](int p) {
    const int first = p * panel, width = std::min(panel, across - first);
    std::vector<double> work(std::size_t(width) * k);
    if (left) {
      larfb(side, trans, storev, m, width, k, v, ldv, t, c + std::size_t(first) * ldc, ldc, work.data(), width);
    } else {
      larfb(side, trans, storev, width, n, k, v, ldv, t, c + first, ldc, work.data(), width);
    }
  });
}
} // namespace steps

// A = R'R, R upper triangular, into A's upper triangle (dpotrf "U", its
// lower triangle untouched); false where A is not positive definite.
inline bool blocked_cholesky(arma::mat& A, InterruptPoll& poll) {
  const int n = int(A.n_rows), nb = 64;
  for (int j = 0; j < n; j += nb) {
    const int width = std::min(nb, n - j), rest = n - j - width;
    double* diagonal = A.colptr(j) + j;
    steps::syrk("U", "T", width, j, -1.0, A.colptr(j), n, 1.0, diagonal, n);
    arma::blas_int bw = width, bn = n, info = 0;
    char upper = 'U';
    arma::lapack::potrf(&upper, &bw, diagonal, &bn, &info);
    if (info != 0) return false;
    if (rest > 0) {
      steps::gemm("T", "N", width, rest, j, -1.0, A.colptr(j), n, A.colptr(j + width), n, 1.0,
                  A.colptr(j + width) + j, n);
      const double one = 1.0;
      F77_NAME(dtrsm)("L", "U", "T", "N", &width, &rest, &one, diagonal, &n, A.colptr(j + width) + j, &n
#ifdef ARMA_USE_FORTRAN_HIDDEN_ARGS
                      , 1, 1, 1, 1
#endif
      );
    }
    poll.check();
  }
  return true;
}

// W W', exactly symmetric.
inline arma::mat blocked_gram(const arma::mat& W, InterruptPoll& poll, int threads = 0) {
  const int n = int(W.n_rows), k = int(W.n_cols), nb = 64;
  arma::mat Y(W.n_rows, W.n_rows);
  if (threads > 0) {
    steps::in_groups((n + nb - 1) / nb, threads, 2, poll, [&](int b) {
      const int j = b * nb, width = std::min(nb, n - j), rest = n - j - width;
      steps::syrk("L", "N", width, k, 1.0, W.memptr() + j, n, 0.0, Y.colptr(j) + j, n);
      if (rest > 0) {
        steps::gemm("N", "T", rest, width, k, 1.0, W.memptr() + j + width, n, W.memptr() + j, n, 0.0,
                    Y.colptr(j) + j + width, n);
      }
    });
    return arma::symmatl(Y);
  }
  for (int j = 0; j < n; j += nb) {
    const int width = std::min(nb, n - j), rest = n - j - width;
    steps::syrk("L", "N", width, k, 1.0, W.memptr() + j, n, 0.0, Y.colptr(j) + j, n);
    if (rest > 0) {
      steps::gemm("N", "T", rest, width, k, 1.0, W.memptr() + j + width, n, W.memptr() + j, n, 0.0,
                  Y.colptr(j) + j + width, n);
    }
    poll.check();
  }
  return arma::symmatl(Y);
}

// A P = Q R for the square A, in place as dgeqp3 leaves it, every column
// free; pivots 1-based.
inline void pivoted_qr(arma::mat& A, arma::podarray<int>& pivots, arma::vec& tau, InterruptPoll& poll) {
  const int n = int(A.n_rows);
  pivots.set_size(A.n_rows);
  tau.set_size(A.n_rows);
  arma::vec vn1(A.n_rows), vn2(A.n_rows), auxv(steps::block);
  arma::mat f(A.n_rows, steps::block);
  for (int j = 0; j < n; ++j) {
    pivots[j] = j + 1;
    vn1[j] = vn2[j] = arma::norm(A.col(j));
  }
  int j = 0;
  const int top = n - steps::unblocked;
  if (steps::block < n && steps::unblocked < n) {
    while (j < top) {
      const int width = std::min(steps::block, top - j), cols = n - j;
      int done = 0;
      F77_NAME(dlaqps)(&n, &cols, &j, &width, &done, A.colptr(j), &n, pivots.memptr() + j, tau.memptr() + j,
                       vn1.memptr() + j, vn2.memptr() + j, auxv.memptr(), f.memptr(), &cols);
      j += done;
      poll.check();
    }
  }
  if (j < n) {
    const int cols = n - j;
    arma::vec work(A.n_rows);
    F77_NAME(dlaqp2)(&n, &cols, &j, A.colptr(j), &n, pivots.memptr() + j, tau.memptr() + j, vn1.memptr() + j,
                     vn2.memptr() + j, work.memptr());
  }
}

// A = Q R (dgeqrf) or A = L Q (dgelqf) for the square A, in place.
inline void blocked_qr(arma::mat& A, arma::vec& tau, bool lq, InterruptPoll& poll, int threads = 0) {
  const int n = int(A.n_rows), nb = steps::block;
  tau.set_size(A.n_rows);
  arma::mat t(nb, nb);
  arma::vec work(std::size_t(n) * nb);
  int info = 0, i = 0;
  if (nb < n && steps::unblocked < n) {
    for (; i < n - steps::unblocked; i += nb) {
      const int width = std::min(n - i, nb), rest = n - i - width, len = n - i;
      double* v = A.colptr(i) + i;
      if (lq) {
        F77_NAME(dgelq2)(&width, &len, v, &n, tau.memptr() + i, work.memptr(), &info);
        steps::larft("R", len, width, v, n, tau.memptr() + i, t.memptr());
        if (threads > 0) {
          steps::larfb_panels("R", "N", "R", rest, len, width, v, n, t.memptr(), v + width, n, threads, poll);
        } else {
          steps::larfb("R", "N", "R", rest, len, width, v, n, t.memptr(), v + width, n, work.memptr(), rest);
        }
      } else {
        F77_NAME(dgeqr2)(&len, &width, v, &n, tau.memptr() + i, work.memptr(), &info);
        steps::larft("C", len, width, v, n, tau.memptr() + i, t.memptr());
        if (threads > 0) {
          steps::larfb_panels("L", "T", "C", len, rest, width, v, n, t.memptr(), A.colptr(i + width) + i, n, threads,
                              poll);
        } else {
          steps::larfb("L", "T", "C", len, rest, width, v, n, t.memptr(), A.colptr(i + width) + i, n, work.memptr(),
                       rest);
        }
      }
      poll.check();
    }
  }
  if (i < n) {
    const int len = n - i;
    double* v = A.colptr(i) + i;
    if (lq) {
      F77_NAME(dgelq2)(&len, &len, v, &n, tau.memptr() + i, work.memptr(), &info);
    } else {
      F77_NAME(dgeqr2)(&len, &len, v, &n, tau.memptr() + i, work.memptr(), &info);
    }
  }
}

// C = Q' C, with Q from blocked_qr(A, tau, lq = true) (dormlq, "L", "T").
inline void apply_lq_transposed(const arma::mat& A, const arma::vec& tau, arma::mat& C, InterruptPoll& poll,
                                int threads = 0) {
  const int n = int(A.n_rows), cols = int(C.n_cols), nb = steps::block;
  arma::mat t(nb, nb);
  arma::vec work(std::size_t(cols) * nb);
  for (int i = ((n - 1) / nb) * nb; i >= 0; i -= nb) {
    const int width = std::min(nb, n - i), len = n - i;
    const double* v = A.colptr(i) + i;
    steps::larft("R", len, width, v, n, tau.memptr() + i, t.memptr());
    if (threads > 0) {
      steps::larfb_panels("L", "N", "R", len, cols, width, v, n, t.memptr(), C.colptr(0) + i, n, threads, poll);
    } else {
      steps::larfb("L", "N", "R", len, cols, width, v, n, t.memptr(), C.colptr(0) + i, n, work.memptr(), cols);
    }
    poll.check();
  }
}

} // namespace veltrisan

#endif
