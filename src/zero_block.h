// The zero eigenvalues of a Schur form, moved together.
//
// The recurrence for the triangular root (zero_eigenvalues.h) meets zero
// over zero at element (i, j) where T(i, i) and T(j, j) are both zero.
// Where no non-zero eigenvalue lies between them, the remainder is that of
// zero eigenvalues alone, and zero is its value in the principal root. Where
// one does, the principal root needs another value there, and zero gives a
// root that is not the principal one: the idempotent matrix with rows
// (0, 1, 1), (0, 1, 1), (0, 0, 0) gets one at distance 1 from itself, and a
// transition matrix with equal rows one whose rows differ.
//
// So where the zero eigenvalues are not already together, the Schur form
// U T U^H is reordered by LAPACK's ztrsen (unitary swaps of neighbouring
// eigenvalues, Schur vectors updated) to put them first. Then T's leading
// block is the matrix restricted to its null space's invariant part: zero to
// rounding where the zero eigenvalue is semisimple, and the rule roots it as
// zero; between that block and the rest the divisors are the roots of the
// non-zero eigenvalues. A form whose zero eigenvalues are together is left
// as it is, bit for bit.

#ifndef VELTRISAN_ZERO_BLOCK_H
#define VELTRISAN_ZERO_BLOCK_H

#include "Veltrisan_types.h"
#include <R_ext/RS.h>
#include <algorithm>
#include <vector>

extern "C" void F77_NAME(ztrsen)(const char* job, const char* compq, const arma::blas_int* select,
                                 const arma::blas_int* n, arma::cx_double* t, const arma::blas_int* ldt,
                                 arma::cx_double* q, const arma::blas_int* ldq, arma::cx_double* w,
                                 arma::blas_int* m, double* s, double* sep, arma::cx_double* work,
                                 const arma::blas_int* lwork, arma::blas_int* info
#ifdef ARMA_USE_FORTRAN_HIDDEN_ARGS
                                 , arma::blas_len, arma::blas_len
#endif
);

namespace veltrisan {

// Moves the eigenvalues of the upper triangular T marked in `zero` to its
// leading positions, T, U and the marks updated together, where they are
// not contiguous already; false where ztrsen fails (T and U are then not to
// be used).
inline bool zero_eigenvalues_together(arma::cx_mat& U, arma::cx_mat& T, std::vector<bool>& zero) {
  const arma::uword n = T.n_rows;
  arma::uword first = n, last = 0, count = 0;
  for (arma::uword i = 0; i < n; ++i) {
    if (!zero[i]) continue;
    first = std::min(first, i);
    last = i;
    ++count;
  }
  if (count < 2 || last - first + 1 == count) return true;

  std::vector<arma::blas_int> select(n);
  for (arma::uword i = 0; i < n; ++i) select[i] = zero[i] ? 1 : 0;
  const arma::blas_int bn = arma::blas_int(n), lwork = 1;
  arma::blas_int m = 0, info = 0;
  arma::cx_vec w(n);
  arma::cx_double work(0.0, 0.0);
  double s = 0.0, sep = 0.0;
  F77_NAME(ztrsen)("N", "V", select.data(), &bn, T.memptr(), &bn, U.memptr(), &bn, w.memptr(), &m, &s, &sep,
                   &work, &lwork, &info
#ifdef ARMA_USE_FORTRAN_HIDDEN_ARGS
                   , 1, 1
#endif
  );
  if (info != 0) return false;
  for (arma::uword i = 0; i < n; ++i) zero[i] = i < count;
  return true;
}

} // namespace veltrisan

#endif
