// One-sided Jacobi in blocks over BLAS-3, for the graded root, as measured
// against the package's route (dpotrf, dgejsv) in bench/graded-scaling.R.
// Not part of the package: the Benchmarks article says why, from the files
// of bench/results/graded-scaling/.
//
// The preconditioning is dgejsv's, with the pivoted Cholesky factor in place
// of the column-pivoted QR of the plain one: P' S P = R'R (dpstrf, tol = 0,
// R's diagonal decreasing); R = L Q (dgelqf); L = Q3 T (dgeqrf). Then with
// F = T', F F' = T'T = L'L = Q (P' S P) Q', and F'F = T T' is three steps of
// unshifted QR iteration from S: nearly diagonal, so that Jacobi on F's
// columns needs few sweeps. Jacobi makes them orthogonal, F W = Z, and the
// root of P' S P is Q' Z diag(1/|z_k|) Z' Q: no accumulation of W.
//
// The columns come in blocks of width b; a sweep visits every pair of
// blocks once, in the round-robin (parallel) ordering. For a pair, the Gram
// matrix of its 2b columns (dsyrk) is the stopping test (no cosine above
// sqrt(n) eps: the pair is skipped) and gives the triangular factor: the
// Cholesky factor of the columns' correlations, scaled back by their norms
// (dgeqrf on the columns where that factor does not exist). dgesvj gives
// that factor's right singular vectors, accurate in the column-scaled
// sense, and one dgemm applies them to the pair's columns. Stops when a
// sweep skips every pair; -1 sweeps where none did within 30. (Right
// vectors from dgejsv, or dgesvj's left vectors of the transposed factor,
// are orthogonal only to a few eps: with them no sweep ever skips every
// pair.)

// [[Rcpp::depends(RcppArmadillo)]]
#include <RcppArmadillo.h>
#include <R_ext/RS.h>
#include <chrono>

extern "C" void F77_NAME(dgesvj)(const char* joba, const char* jobu, const char* jobv, const arma::blas_int* m,
                                 const arma::blas_int* n, double* a, const arma::blas_int* lda, double* sva,
                                 const arma::blas_int* mv, double* v, const arma::blas_int* ldv, double* work,
                                 const arma::blas_int* lwork, arma::blas_int* info, size_t, size_t, size_t);
extern "C" void F77_NAME(dgelqf)(const arma::blas_int* m, const arma::blas_int* n, double* a, const arma::blas_int* lda,
                                 double* tau, double* work, const arma::blas_int* lwork, arma::blas_int* info);
extern "C" void F77_NAME(dormlq)(const char* side, const char* trans, const arma::blas_int* m, const arma::blas_int* n,
                                 const arma::blas_int* k, const double* a, const arma::blas_int* lda, const double* tau,
                                 double* c, const arma::blas_int* ldc, double* work, const arma::blas_int* lwork,
                                 arma::blas_int* info, size_t, size_t);

namespace {
double seconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}
} // namespace

// The root of X by block Jacobi with blocks of width b, and the work it did:
// sweeps, pairs rotated per sweep, seconds in the Gram matrices, in the
// pairs' small SVDs, in applying them, and in all.
// [[Rcpp::export]]
Rcpp::List block_jacobi_root(arma::mat X, int b) {
  using namespace arma;
  const double start = seconds();
  const uword n = X.n_rows;
  blas_int bn = blas_int(n), info = 0, rank = 0;
  mat R = trimatu(X);
  podarray<blas_int> piv(n);
  podarray<double> pw(2 * n);
  const double zero = 0.0;
  lapack::pstrf("U", &bn, R.memptr(), &bn, piv.memptr(), &rank, &zero, pw.memptr(), &info);
  if (info != 0) Rcpp::stop("not positive definite to dpstrf");
  // R = L Q, then L = Q3 T: F = T'. R keeps Q's reflectors.
  R = trimatu(R);
  podarray<double> lq_tau(n), qr_tau(n), big_work(64 * n);
  blas_int big = blas_int(big_work.n_elem);
  F77_NAME(dgelqf)(&bn, &bn, R.memptr(), &bn, lq_tau.memptr(), big_work.memptr(), &big, &info);
  mat G = trimatl(R);
  lapack::geqrf(&bn, &bn, G.memptr(), &bn, qr_tau.memptr(), big_work.memptr(), &big, &info);
  G = trimatu(G).t();

  const double tol = std::sqrt(double(n)) * datum::eps;
  const uword blocks = (n + b - 1) / b, slots = blocks + blocks % 2;
  std::vector<uword> order(slots);
  for (uword i = 0; i < slots; ++i) order[i] = i;
  const uword most = 2 * uword(b);
  podarray<double> tau(most), sva(most), work(std::max<uword>(6 * most, 64 * most));
  std::vector<int> rotated_per_sweep;
  double t_gram = 0, t_svd = 0, t_apply = 0;
  int sweeps = 0;
  bool converged = false;
  mat C, M, Rc, V;
  for (; sweeps < 30 && !converged; ++sweeps) {
    int rotated = 0;
    for (uword round = 0; round + 1 < slots; ++round) {
      for (uword p = 0; p < slots / 2; ++p) {
        uword I = std::min(order[p], order[slots - 1 - p]), J = std::max(order[p], order[slots - 1 - p]);
        if (J >= blocks) continue;
        const uword i0 = I * b, wi = std::min(n, i0 + b) - i0, j0 = J * b, wj = std::min(n, j0 + b) - j0;
        const uword w = wi + wj;
        double t = seconds();
        C.set_size(n, w);
        C.head_cols(wi) = G.cols(i0, i0 + wi - 1);
        C.tail_cols(wj) = G.cols(j0, j0 + wj - 1);
        M = C.t() * C;
        const vec d = sqrt(M.diag());
        bool orthogonal = true;
        for (uword l = 0; l < w && orthogonal; ++l)
          for (uword k = l + 1; k < w && orthogonal; ++k) orthogonal = std::abs(M(k, l)) <= tol * d(k) * d(l);
        t_gram += seconds() - t;
        if (orthogonal) continue;
        ++rotated;
        t = seconds();
        blas_int bm = blas_int(n), bw = blas_int(w), lwork = blas_int(work.n_elem), none = 0;
        const mat H = M / (d * d.t());
        if (chol(Rc, H)) {
          Rc.each_row() %= d.t();
        } else {
          mat Q = C;
          lapack::geqrf(&bm, &bw, Q.memptr(), &bm, tau.memptr(), work.memptr(), &lwork, &info);
          Rc = trimatu(Q.head_rows(w));
        }
        V.set_size(w, w);
        F77_NAME(dgesvj)("U", "N", "V", &bw, &bw, Rc.memptr(), &bw, sva.memptr(), &none, V.memptr(), &bw,
                         work.memptr(), &lwork, &info, 1, 1, 1);
        if (info < 0) Rcpp::stop("dgesvj: argument %d", int(-info));
        t_svd += seconds() - t;
        t = seconds();
        C = C * V;
        G.cols(i0, i0 + wi - 1) = C.head_cols(wi);
        G.cols(j0, j0 + wj - 1) = C.tail_cols(wj);
        t_apply += seconds() - t;
      }
      const uword last = order[slots - 1];
      for (uword i = slots - 1; i > 1; --i) order[i] = order[i - 1];
      order[1] = last;
    }
    rotated_per_sweep.push_back(rotated);
    converged = rotated == 0;
  }
  for (uword k = 0; k < n; ++k) G.col(k) /= std::sqrt(norm(G.col(k)));
  F77_NAME(dormlq)("L", "T", &bn, &bn, &bn, R.memptr(), &bn, lq_tau.memptr(), G.memptr(), &bn, big_work.memptr(),
                   &big, &info, 1, 1);
  const mat Y = G * G.t();
  mat root(n, n);
  for (uword j = 0; j < n; ++j)
    for (uword i = 0; i < n; ++i) root(piv[i] - 1, piv[j] - 1) = Y(i, j);
  return Rcpp::List::create(
    Rcpp::Named("root") = root, Rcpp::Named("sweeps") = converged ? sweeps : -1,
    Rcpp::Named("rotated") = rotated_per_sweep,
    Rcpp::Named("seconds") = Rcpp::NumericVector::create(Rcpp::Named("gram") = t_gram, Rcpp::Named("svd") = t_svd,
                                                         Rcpp::Named("apply") = t_apply,
                                                         Rcpp::Named("total") = seconds() - start));
}
