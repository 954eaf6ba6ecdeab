// The graded route's steps one LAPACK call at a time, with the Jacobi sweeps
// either by dgesvj or by a loop of our own that checks for an interrupt, as
// measured in bench/row-cyclic-jacobi.R. Not part of the package.
//
// The steps are those dgejsv takes for the package's arguments (JOBA = "C",
// only V): the Cholesky factor R of X (dpotrf); R P = Q1 R1 (dgeqp3);
// R1 = L Q (dgelqf); L = Q2 R2 (dgeqrf); one-sided Jacobi on the columns of
// F = R2', F W = U Sigma; then V = P Q' U (dormlq) and the root V Sigma V'.
// Unlike dgejsv, no scaling, no rank truncation and no shortcut for nearly
// orthogonal columns: the arguments here are positive definite covariances
// at their own scale.
//
// The loop of our own is row-cyclic in tiles of `tile` columns with de
// Rijk's pivoting (the largest remaining norm first), rotations by drot,
// the norms updated by formula and taken anew by dnrm2 where one falls below
// a quarter of itself, and each column's first non-zero row followed, so
// that the first sweep works on the triangle only. It stops after a sweep
// without a rotation (no cosine above sqrt(n) eps). Every `check_every`
// elements of work it calls Rcpp::checkUserInterrupt(), which ends the call
// in R's interrupt condition.

// [[Rcpp::depends(RcppArmadillo)]]
#include <RcppArmadillo.h>
#include <R_ext/BLAS.h>
#include <R_ext/RS.h>
#include <chrono>

using arma::blas_int;
extern "C" void F77_NAME(dgeqp3)(const blas_int* m, const blas_int* n, double* a, const blas_int* lda, blas_int* jpvt,
                                 double* tau, double* work, const blas_int* lwork, blas_int* info);
extern "C" void F77_NAME(dgesvj)(const char* joba, const char* jobu, const char* jobv, const blas_int* m,
                                 const blas_int* n, double* a, const blas_int* lda, double* sva, const blas_int* mv,
                                 double* v, const blas_int* ldv, double* work, const blas_int* lwork, blas_int* info,
                                 size_t, size_t, size_t);
extern "C" void F77_NAME(dgelqf)(const blas_int* m, const blas_int* n, double* a, const blas_int* lda, double* tau,
                                 double* work, const blas_int* lwork, blas_int* info);
extern "C" void F77_NAME(dormlq)(const char* side, const char* trans, const blas_int* m, const blas_int* n,
                                 const blas_int* k, const double* a, const blas_int* lda, const double* tau, double* c,
                                 const blas_int* ldc, double* work, const blas_int* lwork, blas_int* info, size_t,
                                 size_t);

namespace {

double column_norm(const arma::mat& F, arma::uword j, arma::uword from) {
  const blas_int len = blas_int(F.n_rows - from), one = 1;
  return F77_CALL(dnrm2)(&len, F.colptr(j) + from, &one);
}

// Orthogonalises F's columns in place, their norms into sva; the sweeps
// taken, or -1 after 30 without convergence.
int own_sweeps(arma::mat& F, arma::vec& sva, arma::uword tile, double check_every, double& rotations) {
  const arma::uword n = F.n_cols, m = F.n_rows;
  const blas_int one = 1;
  const double tol = std::sqrt(double(m)) * std::numeric_limits<double>::epsilon();
  std::vector<arma::uword> top(n);
  for (arma::uword j = 0; j < n; ++j) top[j] = j;
  sva.set_size(n);
  double work = 0;
  for (int sweep = 1; sweep <= 30; ++sweep) {
    for (arma::uword j = 0; j < n; ++j) sva[j] = column_norm(F, j, top[j]);
    bool rotated = false;
    for (arma::uword p0 = 0; p0 < n; p0 += tile) {
      const arma::uword p1 = std::min(p0 + tile, n);
      for (arma::uword p = p0; p < p1; ++p) {
        const arma::uword q = p + sva.tail(n - p).index_max();
        if (q == p) continue;
        F.swap_cols(p, q);
        std::swap(sva[p], sva[q]);
        std::swap(top[p], top[q]);
      }
      for (arma::uword q0 = p0; q0 < n; q0 += tile) {
        const arma::uword q1 = std::min(q0 + tile, n);
        for (arma::uword p = p0; p < p1; ++p) {
          for (arma::uword q = std::max(q0, p + 1); q < q1; ++q) {
            const double ap = sva[p], aq = sva[q];
            if (ap == 0.0 || aq == 0.0) continue;
            const arma::uword lo = std::max(top[p], top[q]), hi = std::min(top[p], top[q]);
            const blas_int len = blas_int(m - lo);
            const double cosine = F77_CALL(ddot)(&len, F.colptr(p) + lo, &one, F.colptr(q) + lo, &one) / ap / aq;
            work += double(len);
            if (!(std::abs(cosine) > tol)) continue;
            rotated = true;
            rotations += 1;
            // t, the smaller root of t^2 + 2 zeta t - 1 = 0, makes
            // c p - s q and s p + c q orthogonal.
            const double aqoap = aq / ap, apoaq = ap / aq;
            const double zeta = (aqoap - apoaq) / (2.0 * cosine);
            const double t = (zeta >= 0 ? 1.0 : -1.0) / (std::abs(zeta) + std::sqrt(1.0 + zeta * zeta));
            double c = 1.0 / std::sqrt(1.0 + t * t), minus_s = -t * c;
            const blas_int rl = blas_int(m - hi);
            F77_CALL(drot)(&rl, F.colptr(p) + hi, &one, F.colptr(q) + hi, &one, &c, &minus_s);
            top[p] = top[q] = hi;
            work += 3.0 * double(rl);
            const double fp = 1.0 - t * aqoap * cosine, fq = 1.0 + t * apoaq * cosine;
            sva[p] = fp < 0.25 ? column_norm(F, p, hi) : ap * std::sqrt(fp);
            sva[q] = fq < 0.25 ? column_norm(F, q, hi) : aq * std::sqrt(fq);
          }
          if (work > check_every) {
            work = 0;
            Rcpp::checkUserInterrupt();
          }
        }
      }
    }
    if (!rotated) {
      for (arma::uword j = 0; j < n; ++j) sva[j] = column_norm(F, j, top[j]);
      return sweep;
    }
  }
  return -1;
}

} // namespace

// The root of the positive definite X by the steps above, the seconds each
// took, and the sweeps: by dgesvj where `own` is false (its sweep count as
// it reports it), else by the loop above with blocks of `tile` columns.
// [[Rcpp::export]]
Rcpp::List row_cyclic_root(arma::mat X, bool own, int tile = 8, double check_every = 5e6) {
  using namespace arma;
  std::vector<double> seconds;
  auto clock = std::chrono::steady_clock::now();
  auto lap = [&]() {
    const auto now = std::chrono::steady_clock::now();
    seconds.push_back(std::chrono::duration<double>(now - clock).count());
    clock = now;
  };
  const uword n = X.n_rows;
  blas_int bn = blas_int(n), info = 0;
  mat R = trimatu(X);
  char upper = 'U';
  lapack::potrf(&upper, &bn, R.memptr(), &bn, &info);
  if (info != 0) Rcpp::stop("not positive definite to dpotrf");
  R = trimatu(R);
  lap();
  podarray<blas_int> pivots(n);
  pivots.zeros();
  vec tau(n), tau2(n);
  blas_int lwork = blas_int(3 * n + (n + 1) * 64);
  podarray<double> work(lwork);
  F77_NAME(dgeqp3)(&bn, &bn, R.memptr(), &bn, pivots.memptr(), tau.memptr(), work.memptr(), &lwork, &info);
  R = trimatu(R);
  lap();
  F77_NAME(dgelqf)(&bn, &bn, R.memptr(), &bn, tau.memptr(), work.memptr(), &lwork, &info);
  lap();
  mat F = trimatl(R);
  lapack::geqrf(&bn, &bn, F.memptr(), &bn, tau2.memptr(), work.memptr(), &lwork, &info);
  F = trimatu(F).t();
  lap();
  vec sva;
  double sweeps = 0, rotations = NA_REAL;
  if (own) {
    rotations = 0;
    sweeps = own_sweeps(F, sva, uword(tile), check_every, rotations);
  } else {
    // dgesvj's left vectors are F's columns normalised: scaled back here.
    sva.set_size(n);
    blas_int lw = std::max<blas_int>(6, 2 * bn), none = 0;
    podarray<double> w(lw);
    double unused = 0;
    F77_NAME(dgesvj)("L", "U", "N", &bn, &bn, F.memptr(), &bn, sva.memptr(), &none, &unused, &bn, w.memptr(), &lw,
                     &info, 1, 1, 1);
    if (info != 0) Rcpp::stop("dgesvj: info %d", int(info));
    sva *= w[0];
    for (uword k = 0; k < n; ++k) F.col(k) *= sva[k];
    sweeps = w[3];
  }
  lap();
  for (uword k = 0; k < n; ++k) F.col(k) *= std::sqrt(sva[k]) / sva[k];
  F77_NAME(dormlq)("L", "T", &bn, &bn, &bn, R.memptr(), &bn, tau.memptr(), F.memptr(), &bn, work.memptr(), &lwork,
                   &info, 1, 1);
  lap();
  mat W(n, n);
  for (uword i = 0; i < n; ++i) W.row(pivots[i] - 1) = F.row(i);
  mat Y = W * W.t();
  lap();
  Rcpp::NumericVector phases(seconds.begin(), seconds.end());
  phases.attr("names") = Rcpp::CharacterVector::create("dpotrf", "dgeqp3", "dgelqf", "dgeqrf", "jacobi", "dormlq", "product");
  return Rcpp::List::create(Rcpp::Named("root") = Y, Rcpp::Named("seconds") = phases,
                            Rcpp::Named("sweeps") = sweeps, Rcpp::Named("rotations") = rotations);
}
