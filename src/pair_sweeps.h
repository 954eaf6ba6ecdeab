// One-sided Jacobi over pairs of column blocks, the pairs of a round in k
// threads: the graded route's sweeps where the caller asks for threads
// (options(Veltrisan.threads = k), thread_request.h).
//
// The columns of the preconditioned factor F come in blocks of 64 (the
// last one may be narrower). A sweep visits every pair of blocks once, in
// the round-robin ordering: each round pairs every block with one other,
// so that its pairs touch disjoint columns and can run in any order, on any
// thread, with the same result. For a pair, the Gram matrix G of its
// columns (dsyrk) is the stopping test: where no cosine exceeds sqrt(m) eps
// the pair is skipped. Otherwise G = D C D, C the columns' correlations;
// the Cholesky factor R of C (dpotrf; the columns' own QR by dgeqrf where C
// is not positive definite to it) scaled back, T = R D, has T'T = G; dgesvj
// gives T's right singular vectors V, accumulated rotations orthogonal to
// working precision, and one dgemm replaces the pair's columns by their
// product with V, which makes them orthogonal. The sweeps end when one
// skips every pair; false where 30 sweeps did not.
//
// A pair's work is the same sequence of single-threaded BLAS and LAPACK
// calls on the same numbers whatever thread runs it (the BLAS is held at
// one thread meanwhile, blas_threads.h). The pairs do not wait for their
// round to end, only for the pairs before them on their two blocks, so
// that k threads keep busy where a round has fewer than k pairs or not a
// multiple of k; each block still sees its rotations in the sweep's order,
// and F's bits are the same for every k. R's main thread, the only one that
// calls R, runs pairs too and checks for an interrupt between them.

#ifndef VELTRISAN_PAIR_SWEEPS_H
#define VELTRISAN_PAIR_SWEEPS_H

#include "Veltrisan_types.h"
#include "interrupt_poll.h"
#include "interruptible_steps.h"
#include <R_ext/RS.h>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <limits>
#include <memory>
#include <thread>
#include <vector>
#ifdef _OPENMP
#include <omp.h>
#endif

extern "C" void F77_NAME(dgesvj)(const char* joba, const char* jobu, const char* jobv, const int* m, const int* n,
                                 double* a, const int* lda, double* sva, const int* mv, double* v, const int* ldv,
                                 double* work, const int* lwork, int* info
#ifdef ARMA_USE_FORTRAN_HIDDEN_ARGS
                                 , arma::blas_len, arma::blas_len, arma::blas_len
#endif
);

namespace veltrisan {

class PairSweeps {
public:
  PairSweeps(arma::mat& F, InterruptPoll& poll, int threads) : F_(F), poll_(poll), threads_(std::max(threads, 1)) {
    const int n = int(F.n_cols);
    const int width = std::min(64, (n + 1) / 2);
    for (int j = 0; j < n; j += width) starts_.push_back(j);
    starts_.push_back(n);
    tol_ = std::sqrt(double(F.n_rows)) * std::numeric_limits<double>::epsilon();
  }

  // F's columns orthogonal on return, F = U Sigma; false where 30 sweeps
  // did not converge or a pair could not be rotated.
  bool run() {
    const int blocks = int(starts_.size()) - 1;
    // Round-robin: positions 0..even-1 (a last empty position where the
    // count is odd), position 0 fixed, the others turning by one a round.
    // A sweep's pairs in that order, each with the pairs before it on its
    // two blocks.
    const int even = blocks + (blocks % 2);
    std::vector<int> order(even), last(blocks, -1);
    for (int p = 0; p < even; ++p) order[p] = p;
    std::vector<Pair> pairs;
    for (int round = 0; round < even - 1; ++round) {
      for (int p = 0; p < even / 2; ++p) {
        const int a = std::min(order[p], order[even - 1 - p]), b = std::max(order[p], order[even - 1 - p]);
        if (b < blocks) {
          pairs.push_back({a, b, last[a], last[b]});
          last[a] = last[b] = int(pairs.size()) - 1;
        }
      }
      std::rotate(order.begin() + 1, order.end() - 1, order.end());
    }
    for (sweeps_ = 1; sweeps_ <= 30; ++sweeps_) {
      const int rotated = sweep(pairs);
      if (rotated < 0) return false;
      if (rotated == 0) return true;
    }
    return false;
  }

  int sweeps() const { return sweeps_; }

private:
  struct Pair {
    int a, b;            // blocks a < b
    int after_a, after_b;  // the sweep's pairs before it on a and on b, or -1
  };

  // One sweep: its pairs taken in order by up to k threads, each run once
  // the pairs before it on its blocks are done, so that every block sees
  // the same rotations in the same order at every k. R's main thread, one
  // of them, checks for an interrupt every 20 ms of its own (between its
  // pairs and while it waits); on one, the others take no more pairs and
  // the interrupt goes on from here. The number of pairs rotated, or -1
  // where one could not be.
  int sweep(const std::vector<Pair>& pairs) {
    const int count = int(pairs.size());
    std::unique_ptr<std::atomic<int>[]> outcome(new std::atomic<int>[count]);
    for (int i = 0; i < count; ++i) outcome[i].store(pending, std::memory_order_relaxed);
    std::atomic<int> next(0);
    std::atomic<bool> stop(false);
    bool interrupted = false;
    auto checked = std::chrono::steady_clock::now();
    const auto poll = [&] {
      const auto now = std::chrono::steady_clock::now();
      if (now - checked < std::chrono::milliseconds(20)) return;
      checked = now;
      if (poll_.pending()) interrupted = stop = true;
    };
    const auto ready = [&](int i) { return i < 0 || outcome[i].load(std::memory_order_acquire) != pending; };
#ifdef _OPENMP
#pragma omp parallel num_threads(threads_) if (threads_ > 1)
#endif
    {
      bool main_thread = true;
#ifdef _OPENMP
      main_thread = omp_get_thread_num() == 0;
#endif
      for (int i = next++; i < count && !stop; i = next++) {
        const Pair& pair = pairs[i];
        while (!stop && !(ready(pair.after_a) && ready(pair.after_b))) {
          if (main_thread) poll();
          std::this_thread::yield();
        }
        if (stop) break;
        const int r = rotate_pair(pair.a, pair.b);
        outcome[i].store(r, std::memory_order_release);
        if (r < 0) stop = true;
        if (main_thread) poll();
      }
    }
    if (interrupted) poll_.interrupted();
    int rotated = 0;
    for (int i = 0; i < count; ++i) {
      const int r = outcome[i].load(std::memory_order_relaxed);
      if (r < 0) return -1;
      rotated += r;
    }
    return rotated;
  }

  static constexpr int pending = 2;

  // Blocks a < b: 1 where rotated, 0 where already orthogonal, -1 where the
  // pair could not be rotated. Runs on any thread: no R, no exception out.
  int rotate_pair(int a, int b) noexcept {
    try {
      const int m = int(F_.n_rows);
      const int wa = starts_[a + 1] - starts_[a], wb = starts_[b + 1] - starts_[b], w = wa + wb;
      std::vector<double> A(size_t(m) * w);
      std::copy(F_.colptr(starts_[a]), F_.colptr(starts_[a]) + size_t(m) * wa, A.begin());
      std::copy(F_.colptr(starts_[b]), F_.colptr(starts_[b]) + size_t(m) * wb, A.begin() + size_t(m) * wa);

      std::vector<double> G(size_t(w) * w, 0.0);
      steps::syrk("U", "T", w, m, 1.0, A.data(), m, 0.0, G.data(), w);
      std::vector<double> norm(w);
      for (int p = 0; p < w; ++p) norm[p] = std::sqrt(G[size_t(p) * w + p]);
      bool orthogonal = true;
      for (int q = 1; q < w && orthogonal; ++q) {
        for (int p = 0; p < q; ++p) {
          if (std::abs(G[size_t(q) * w + p]) > tol_ * norm[p] * norm[q]) {
            orthogonal = false;
            break;
          }
        }
      }
      if (orthogonal) return 0;

      // T = R D with R'R the correlations C = D^-1 G D^-1.
      std::vector<double> T(size_t(w) * w, 0.0);
      for (int q = 0; q < w; ++q) {
        for (int p = 0; p <= q; ++p) T[size_t(q) * w + p] = G[size_t(q) * w + p] / (norm[p] * norm[q]);
      }
      arma::blas_int bw = w, info = 0;
      char upper = 'U';
      arma::lapack::potrf(&upper, &bw, T.data(), &bw, &info);
      if (info == 0) {
        for (int q = 0; q < w; ++q) {
          for (int p = 0; p <= q; ++p) T[size_t(q) * w + p] *= norm[q];
        }
      } else {
        std::vector<double> Q(A), tau(w), work(size_t(64) * w);
        arma::blas_int bm = m, lwork = arma::blas_int(work.size());
        arma::lapack::geqrf(&bm, &bw, Q.data(), &bm, tau.data(), work.data(), &lwork, &info);
        if (info != 0) return -1;
        std::fill(T.begin(), T.end(), 0.0);
        for (int q = 0; q < w; ++q) {
          for (int p = 0; p <= q; ++p) T[size_t(q) * w + p] = Q[size_t(q) * m + p];
        }
      }

      std::vector<double> V(size_t(w) * w), sva(w), work(std::max(6, 2 * w));
      int iw = w, lwork = int(work.size()), jinfo = 0;
      F77_NAME(dgesvj)("U", "N", "V", &iw, &iw, T.data(), &iw, sva.data(), &iw, V.data(), &iw, work.data(),
                       &lwork, &jinfo
#ifdef ARMA_USE_FORTRAN_HIDDEN_ARGS
                       , 1, 1, 1
#endif
      );
      if (jinfo < 0) return -1;
      std::vector<double> B(size_t(m) * w);
      steps::gemm("N", "N", m, w, w, 1.0, A.data(), m, V.data(), w, 0.0, B.data(), m);
      std::copy(B.begin(), B.begin() + size_t(m) * wa, F_.colptr(starts_[a]));
      std::copy(B.begin() + size_t(m) * wa, B.end(), F_.colptr(starts_[b]));
      return 1;
    } catch (...) {
      return -1;
    }
  }

  arma::mat& F_;
  InterruptPoll& poll_;
  int threads_;
  std::vector<int> starts_;
  double tol_;
  int sweeps_ = 0;
};

} // namespace veltrisan

#endif
