/* Floors for the benchmark, compiled for it only (never part of the
 * package): the LAPACK calls alone, on a copy of the argument, through R's
 * LAPACK; the LU floor again with the two further copies that the package's
 * route makes; the positive definite, the Schur and the graded root's
 * routes done plainly; and a bare registered .Call that returns its
 * argument. */
#define USE_FC_LEN_T
#include <stdlib.h>
#include <string.h>
#include "huge_pages.h"
#include <R.h>
#include <Rinternals.h>
#include <R_ext/Complex.h>
#include <R_ext/BLAS.h>
#include <R_ext/Lapack.h>
#include <math.h>
#include <complex.h>
#include <R_ext/Rdynload.h>

/* zgees is not declared by every R's Lapack.h. */
extern void F77_NAME(zgees)(const char *jobvs, const char *sort, void *select,
                            const int *n, Rcomplex *a, const int *lda, int *sdim,
                            Rcomplex *w, Rcomplex *vs, const int *ldvs,
                            Rcomplex *work, const int *lwork, double *rwork,
                            int *bwork, int *info FCLEN FCLEN);

/* dgejsv is not declared by every R's Lapack.h either. */
extern void F77_NAME(dgejsv)(const char *joba, const char *jobu, const char *jobv, const char *jobr,
                             const char *jobt, const char *jobp, const int *m, const int *n, double *a,
                             const int *lda, double *sva, double *u, const int *ldu, double *v,
                             const int *ldv, double *work, const int *lwork, int *iwork, int *info
                             FCLEN FCLEN FCLEN FCLEN FCLEN FCLEN);

/* Nor dgesvj. */
extern void F77_NAME(dgesvj)(const char *joba, const char *jobu, const char *jobv, const int *m,
                             const int *n, double *a, const int *lda, double *sva, const int *mv,
                             double *v, const int *ldv, double *work, const int *lwork, int *info
                             FCLEN FCLEN FCLEN);

static SEXP bare_identity(SEXP x) { return x; }

/* dgetrf + dgetri, as the LU route of the inverse. */
static SEXP floor_lu_inverse(SEXP a) {
  int n = Rf_nrows(a), info = 0, lwork = -1;
  SEXP x = PROTECT(Rf_duplicate(a));
  int *ipiv = (int *) R_alloc(n, sizeof(int));
  double query;
  F77_CALL(dgetrf)(&n, &n, REAL(x), &n, ipiv, &info);
  F77_CALL(dgetri)(&n, REAL(x), &n, ipiv, &query, &lwork, &info);
  lwork = (int) query;
  double *work = (double *) R_alloc(lwork, sizeof(double));
  F77_CALL(dgetri)(&n, REAL(x), &n, ipiv, work, &lwork, &info);
  UNPROTECT(1);
  return x;
}

/* A working matrix as the package allocates one: through its allocator
 * (src/huge_pages.c, compiled in beside this file) where that is used, and
 * with malloc() where Armadillo keeps its own. */
static double *working_matrix(size_t n_bytes) {
#ifdef VELTRISAN_HUGE_PAGES
  void *ptr = veltrisan_alloc(n_bytes);
#else
  void *ptr = malloc(n_bytes);
#endif
  if (ptr == NULL) Rf_error("cannot allocate %.0f bytes", (double) n_bytes);
  return ptr;
}

static void free_working_matrix(double *ptr) {
#ifdef VELTRISAN_HUGE_PAGES
  veltrisan_free(ptr);
#else
  free(ptr);
#endif
}

/* The LU floor with the package's memory traffic: the argument copied into
 * a working matrix (the conversion), that copied into a second one (the
 * result, which starts as a copy of the argument), dgetrf + dgetri on it,
 * and the result copied into a new R matrix. */
static SEXP floor_lu_copies(SEXP a) {
  int n = Rf_nrows(a), info = 0, lwork = -1;
  size_t bytes = (size_t) XLENGTH(a) * sizeof(double);
  double *argument = working_matrix(bytes);
  memcpy(argument, REAL(a), bytes);
  double *x = working_matrix(bytes);
  memcpy(x, argument, bytes);
  int *ipiv = (int *) R_alloc(n, sizeof(int));
  double query;
  F77_CALL(dgetrf)(&n, &n, x, &n, ipiv, &info);
  F77_CALL(dgetri)(&n, x, &n, ipiv, &query, &lwork, &info);
  lwork = (int) query;
  double *work = (double *) R_alloc(lwork, sizeof(double));
  F77_CALL(dgetri)(&n, x, &n, ipiv, work, &lwork, &info);
  SEXP y = PROTECT(Rf_allocMatrix(REALSXP, n, n));
  memcpy(REAL(y), x, bytes);
  free_working_matrix(x);
  free_working_matrix(argument);
  UNPROTECT(1);
  return y;
}

/* dsytrf + dsytri, as the symmetric route of the inverse. */
static SEXP floor_sym_inverse(SEXP a) {
  int n = Rf_nrows(a), info = 0, lwork = -1;
  SEXP x = PROTECT(Rf_duplicate(a));
  int *ipiv = (int *) R_alloc(n, sizeof(int));
  double query;
  F77_CALL(dsytrf)("L", &n, REAL(x), &n, ipiv, &query, &lwork, &info FCONE);
  lwork = (int) query;
  double *work = (double *) R_alloc(lwork > n ? lwork : n, sizeof(double));
  F77_CALL(dsytrf)("L", &n, REAL(x), &n, ipiv, work, &lwork, &info FCONE);
  F77_CALL(dsytri)("L", &n, REAL(x), &n, ipiv, work, &info FCONE);
  UNPROTECT(1);
  return x;
}

/* The complex Schur decomposition alone, with the workspace Armadillo gives. */
static SEXP floor_schur(SEXP a) {
  int n = Rf_nrows(a), info = 0, sdim = 0, lwork = 64 * n;
  R_xlen_t len = XLENGTH(a);
  SEXP t = PROTECT(Rf_allocMatrix(CPLXSXP, n, n));
  SEXP u = PROTECT(Rf_allocMatrix(CPLXSXP, n, n));
  for (R_xlen_t i = 0; i < len; i++) {
    COMPLEX(t)[i].r = REAL(a)[i];
    COMPLEX(t)[i].i = 0;
  }
  Rcomplex *w = (Rcomplex *) R_alloc(n, sizeof(Rcomplex));
  Rcomplex *work = (Rcomplex *) R_alloc(lwork, sizeof(Rcomplex));
  double *rwork = (double *) R_alloc(n, sizeof(double));
  F77_CALL(zgees)("V", "N", NULL, &n, COMPLEX(t), &n, &sdim, w, COMPLEX(u), &n,
                  work, &lwork, rwork, NULL, &info FCONE FCONE);
  UNPROTECT(2);
  return t;
}

/* The symmetric divide-and-conquer eigen-decomposition alone. */
static SEXP floor_eigen(SEXP a) {
  int n = Rf_nrows(a), info = 0, lwork = -1, liwork = -1, iquery = 0;
  double query;
  SEXP v = PROTECT(Rf_duplicate(a));
  double *w = (double *) R_alloc(n, sizeof(double));
  F77_CALL(dsyevd)("V", "U", &n, REAL(v), &n, w, &query, &lwork, &iquery, &liwork, &info FCONE FCONE);
  lwork = (int) query;
  liwork = iquery;
  double *work = (double *) R_alloc(lwork, sizeof(double));
  int *iwork = (int *) R_alloc(liwork, sizeof(int));
  F77_CALL(dsyevd)("V", "U", &n, REAL(v), &n, w, work, &lwork, iwork, &liwork, &info FCONE FCONE);
  UNPROTECT(1);
  return v;
}

/* The positive definite root's own floor, done plainly: a copy, dsyevd
 * ("V", "U"), the eigenvectors' columns scaled by the square roots of the
 * eigenvalues, one dgemm of that with the eigenvectors' transpose, and the
 * product copied into a new complex R matrix. */
static SEXP floor_eigen_root(SEXP a) {
  int n = Rf_nrows(a), info = 0, lwork = -1, liwork = -1, iquery = 0;
  double query, one = 1.0, zero = 0.0;
  R_xlen_t len = XLENGTH(a);
  double *v = (double *) R_alloc(len, sizeof(double));
  memcpy(v, REAL(a), len * sizeof(double));
  double *w = (double *) R_alloc(n, sizeof(double));
  F77_CALL(dsyevd)("V", "U", &n, v, &n, w, &query, &lwork, &iquery, &liwork, &info FCONE FCONE);
  lwork = (int) query;
  liwork = iquery;
  double *work = (double *) R_alloc(lwork, sizeof(double));
  int *iwork = (int *) R_alloc(liwork, sizeof(int));
  F77_CALL(dsyevd)("V", "U", &n, v, &n, w, work, &lwork, iwork, &liwork, &info FCONE FCONE);
  double *scaled = (double *) R_alloc(len, sizeof(double));
  for (int j = 0; j < n; j++) {
    const double root = sqrt(w[j]);
    for (int i = 0; i < n; i++) scaled[i + (R_xlen_t) j * n] = v[i + (R_xlen_t) j * n] * root;
  }
  double *product = (double *) R_alloc(len, sizeof(double));
  F77_CALL(dgemm)("N", "T", &n, &n, &n, &one, scaled, &n, v, &n, &zero, product, &n FCONE FCONE);
  SEXP y = PROTECT(Rf_allocMatrix(CPLXSXP, n, n));
  for (R_xlen_t i = 0; i < len; i++) {
    COMPLEX(y)[i].r = product[i];
    COMPLEX(y)[i].i = 0;
  }
  UNPROTECT(1);
  return y;
}

/* The Schur root's own floor, done plainly: the complex copy, zgees with
 * Schur vectors (Armadillo's workspace), the root of the triangular factor
 * by the column recurrence of Bjorck and Hammarling in plain loops, U R by
 * one zgemm and (U R) U^H by another, straight into the complex result. The
 * same operations in the same order as the route, so the same bits. */
static SEXP floor_schur_root(SEXP a) {
  int n = Rf_nrows(a), info = 0, sdim = 0, lwork = 64 * n;
  R_xlen_t len = XLENGTH(a);
  double complex *t = (double complex *) R_alloc(len, sizeof(double complex));
  double complex *u = (double complex *) R_alloc(len, sizeof(double complex));
  for (R_xlen_t i = 0; i < len; i++) t[i] = REAL(a)[i];
  Rcomplex *w = (Rcomplex *) R_alloc(n, sizeof(Rcomplex));
  Rcomplex *work = (Rcomplex *) R_alloc(lwork, sizeof(Rcomplex));
  double *rwork = (double *) R_alloc(n, sizeof(double));
  F77_CALL(zgees)("V", "N", NULL, &n, (Rcomplex *) t, &n, &sdim, w, (Rcomplex *) u, &n,
                  work, &lwork, rwork, NULL, &info FCONE FCONE);
  if (info != 0) Rf_error("zgees failed: info = %d", info);
  for (int j = 0; j < n; j++) {
    double complex *tj = t + (R_xlen_t) j * n;
    tj[j] = csqrt(tj[j]);
    for (int i = j - 1; i >= 0; i--) {
      const double complex *ti = t + (R_xlen_t) i * n;
      tj[i] /= ti[i] + tj[j];
      for (int k = 0; k < i; k++) tj[k] -= ti[k] * tj[i];
    }
  }
  double complex *ur = (double complex *) R_alloc(len, sizeof(double complex));
  const Rcomplex one = {.r = 1.0, .i = 0.0}, zero = {.r = 0.0, .i = 0.0};
  F77_CALL(zgemm)("N", "N", &n, &n, &n, &one, (Rcomplex *) u, &n, (Rcomplex *) t, &n, &zero,
                  (Rcomplex *) ur, &n FCONE FCONE);
  SEXP y = PROTECT(Rf_allocMatrix(CPLXSXP, n, n));
  F77_CALL(zgemm)("N", "C", &n, &n, &n, &one, (Rcomplex *) ur, &n, (Rcomplex *) u, &n, &zero,
                  COMPLEX(y), &n FCONE FCONE);
  UNPROTECT(1);
  return y;
}

/* The graded root's own floor, done plainly: the upper triangle copied
 * into a working matrix with zeros below, dpotrf ("U"), dgejsv ("C", "N",
 * "V", "R", "N", "N") on the factor with the route's workspace, the right
 * singular vectors' columns scaled by the square roots of the singular
 * values, dsyrk ("U", "N") of that, and the upper triangle mirrored into a
 * new complex R matrix. The same operations in the same order as the
 * route, so the same bits. */
static SEXP floor_graded_root(SEXP a) {
  int n = Rf_nrows(a), info = 0, one = 1;
  R_xlen_t len = XLENGTH(a);
  const double *x = REAL(a);
  double *r = (double *) R_alloc(len, sizeof(double));
  for (int j = 0; j < n; j++) {
    for (int i = 0; i < n; i++) r[i + (R_xlen_t) j * n] = i <= j ? x[i + (R_xlen_t) j * n] : 0.0;
  }
  F77_CALL(dpotrf)("U", &n, r, &n, &info FCONE);
  if (info != 0) Rf_error("dpotrf failed: info = %d", info);
  int lwork = 3 * n + (n + 1) * 64;
  if (lwork < 7) lwork = 7;
  double *work = (double *) R_alloc(lwork, sizeof(double));
  int *iwork = (int *) R_alloc(4 * (size_t) n, sizeof(int));
  double *sigma = (double *) R_alloc(n, sizeof(double));
  double *v = (double *) R_alloc(len, sizeof(double));
  double unused = 0.0;
  F77_CALL(dgejsv)("C", "N", "V", "R", "N", "N", &n, &n, r, &n, sigma, &unused, &one, v, &n, work, &lwork,
                   iwork, &info FCONE FCONE FCONE FCONE FCONE FCONE);
  if (info != 0) Rf_error("dgejsv failed: info = %d", info);
  const double by = sqrt(work[0] / work[1]);
  for (int k = 0; k < n; k++) {
    const double scale = by * sqrt(sigma[k]);
    for (int i = 0; i < n; i++) v[i + (R_xlen_t) k * n] *= scale;
  }
  double *product = (double *) R_alloc(len, sizeof(double));
  const double alpha = 1.0, beta = 0.0;
  F77_CALL(dsyrk)("U", "N", &n, &n, &alpha, v, &n, &beta, product, &n FCONE FCONE);
  SEXP y = PROTECT(Rf_allocMatrix(CPLXSXP, n, n));
  Rcomplex *out = COMPLEX(y);
  for (int j = 0; j < n; j++) {
    for (int i = 0; i < n; i++) {
      out[i + (R_xlen_t) j * n].r = i <= j ? product[i + (R_xlen_t) j * n] : product[j + (R_xlen_t) i * n];
      out[i + (R_xlen_t) j * n].i = 0;
    }
  }
  UNPROTECT(1);
  return y;
}

/* The graded floor's steps one at a time, for bench/graded-steps.R: the
 * Cholesky factor of the upper triangle; dgejsv on a factor with JOBA and
 * JOBT given, returning V's columns scaled as the route scales them; and
 * dsyrk of that into the upper triangle. */
static SEXP graded_step_cholesky(SEXP a) {
  int n = Rf_nrows(a), info = 0;
  SEXP r = PROTECT(Rf_allocMatrix(REALSXP, n, n));
  const double *x = REAL(a);
  for (int j = 0; j < n; j++) {
    for (int i = 0; i < n; i++) REAL(r)[i + (R_xlen_t) j * n] = i <= j ? x[i + (R_xlen_t) j * n] : 0.0;
  }
  F77_CALL(dpotrf)("U", &n, REAL(r), &n, &info FCONE);
  if (info != 0) Rf_error("dpotrf failed: info = %d", info);
  UNPROTECT(1);
  return r;
}

static SEXP graded_step_jacobi(SEXP factor, SEXP joba, SEXP jobt) {
  int n = Rf_nrows(factor), info = 0, one = 1;
  R_xlen_t len = XLENGTH(factor);
  double *r = (double *) R_alloc(len, sizeof(double));
  memcpy(r, REAL(factor), len * sizeof(double));
  int lwork = 6 * n + 2 * n * n;
  double *work = (double *) R_alloc(lwork, sizeof(double));
  int *iwork = (int *) R_alloc(4 * (size_t) n, sizeof(int));
  double *sigma = (double *) R_alloc(n, sizeof(double));
  double *u = (double *) R_alloc(len, sizeof(double));
  SEXP v = PROTECT(Rf_allocMatrix(REALSXP, n, n));
  const char *jt = CHAR(STRING_ELT(jobt, 0));
  /* A transposed factor needs U as workspace. */
  const char *ju = jt[0] == 'T' ? "W" : "N";
  F77_CALL(dgejsv)(CHAR(STRING_ELT(joba, 0)), ju, "V", "R", jt, "N", &n, &n, r, &n, sigma, u,
                   jt[0] == 'T' ? &n : &one, REAL(v), &n, work, &lwork, iwork, &info
                   FCONE FCONE FCONE FCONE FCONE FCONE);
  if (info != 0) Rf_error("dgejsv failed: info = %d", info);
  const double by = sqrt(work[0] / work[1]);
  for (int k = 0; k < n; k++) {
    const double scale = by * sqrt(sigma[k]);
    for (int i = 0; i < n; i++) REAL(v)[i + (R_xlen_t) k * n] *= scale;
  }
  UNPROTECT(1);
  return v;
}

/* LAPACK's tiled one-sided Jacobi (dgesvj, sweeps over blocks of column
 * pairs by dgsvj0 and dgsvj1) on the triangular factor, without dgejsv's
 * QR preconditioner, returning V's columns scaled as the route scales
 * them. */
static SEXP graded_step_tiled(SEXP factor) {
  int n = Rf_nrows(factor), info = 0;
  R_xlen_t len = XLENGTH(factor);
  double *r = (double *) R_alloc(len, sizeof(double));
  memcpy(r, REAL(factor), len * sizeof(double));
  int lwork = 2 * n < 6 ? 6 : 2 * n;
  double *work = (double *) R_alloc(lwork, sizeof(double));
  double *sva = (double *) R_alloc(n, sizeof(double));
  SEXP v = PROTECT(Rf_allocMatrix(REALSXP, n, n));
  int mv = 0;
  F77_CALL(dgesvj)("U", "N", "V", &n, &n, r, &n, sva, &mv, REAL(v), &n, work, &lwork, &info
                   FCONE FCONE FCONE);
  if (info != 0) Rf_error("dgesvj failed: info = %d", info);
  /* The singular values are work[0] * sva. */
  for (int k = 0; k < n; k++) {
    const double scale = sqrt(work[0] * sva[k]);
    for (int i = 0; i < n; i++) REAL(v)[i + (R_xlen_t) k * n] *= scale;
  }
  UNPROTECT(1);
  return v;
}

static SEXP graded_step_product(SEXP w) {
  int n = Rf_nrows(w);
  const double alpha = 1.0, beta = 0.0;
  SEXP y = PROTECT(Rf_allocMatrix(REALSXP, n, n));
  F77_CALL(dsyrk)("U", "N", &n, &n, &alpha, REAL(w), &n, &beta, REAL(y), &n FCONE FCONE);
  UNPROTECT(1);
  return y;
}

static const R_CallMethodDef calls[] = {
  {"bare_identity", (DL_FUNC) &bare_identity, 1},
  {"floor_lu_inverse", (DL_FUNC) &floor_lu_inverse, 1},
  {"floor_lu_copies", (DL_FUNC) &floor_lu_copies, 1},
  {"floor_sym_inverse", (DL_FUNC) &floor_sym_inverse, 1},
  {"floor_schur", (DL_FUNC) &floor_schur, 1},
  {"floor_schur_root", (DL_FUNC) &floor_schur_root, 1},
  {"floor_eigen", (DL_FUNC) &floor_eigen, 1},
  {"floor_eigen_root", (DL_FUNC) &floor_eigen_root, 1},
  {"floor_graded_root", (DL_FUNC) &floor_graded_root, 1},
  {"graded_step_cholesky", (DL_FUNC) &graded_step_cholesky, 1},
  {"graded_step_jacobi", (DL_FUNC) &graded_step_jacobi, 3},
  {"graded_step_tiled", (DL_FUNC) &graded_step_tiled, 1},
  {"graded_step_product", (DL_FUNC) &graded_step_product, 1},
  {NULL, NULL, 0}
};

void R_init_floors(DllInfo *dll) {
  R_registerRoutines(dll, NULL, calls, NULL, NULL);
  R_useDynamicSymbols(dll, FALSE);
}
