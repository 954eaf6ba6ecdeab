// The inverse's symmetry test in each row's own scale.
//
// From 100 rows inv() takes its symmetric route when every pair X(i, j),
// X(j, i) differs by at most 100 eps, or by at most 100 eps of the larger
// magnitude. Taken on the matrix as given (at its own scale, own_scale.h),
// the absolute half still passes every pair of a part whose elements are
// far smaller than the largest: a variable in metres beside others in
// micrometres, say. Inverted from one triangle, that part loses its digits.
//
// So the same test is also taken on E X E, where E is the power-of-two
// diagonal that brings each diagonal element near 1 in magnitude:
// E[i] = 2^-round(log2(sqrt(|X(i, i)|))), from the row's largest magnitude
// where X(i, i) is zero. A matrix that passes the test as given and fails
// it as E X E is inverted as E X E, which inv() sends to LU, and scaled
// back: X^-1 = E (E X E)^-1 E. Every other matrix is left to inv() as it
// is, bit for bit; the second test can only send a matrix from the
// symmetric route to LU, never the other way.
//
// The test on E X E is taken without forming it: E X E's pair differs by
// 2^(e_i + e_j) |X(i, j) - X(j, i)|, and the relative half does not depend
// on the scale. When E X E is formed, E's exponents are lowered where
// needed so that no scaled element overflows.

#ifndef VELTRISAN_ONE_SCALE_H
#define VELTRISAN_ONE_SCALE_H

#include "Veltrisan_types.h"
#include <cmath>
#include <limits>
#include <vector>

namespace veltrisan {

// The exponents of E, from the diagonal; the row's largest magnitude where
// the diagonal element is zero (0 for a zero row).
inline std::vector<int> equilibrating_exponents(const arma::mat& X) {
  const arma::uword n = X.n_rows;
  std::vector<int> e(n, 0);
  for (arma::uword i = 0; i < n; ++i) {
    double a = std::abs(X.at(i, i));
    if (a == 0.0) a = arma::abs(X.row(i)).max();
    if (a > 0.0 && std::isfinite(a)) e[i] = -static_cast<int>(std::lround(std::log2(a) / 2));
  }
  return e;
}

// inv()'s symmetry test on X and on E X E in one pass: true when X passes
// it and E X E fails it, with E's exponents in e. Where no two exponents of
// E add up to more than 0 (every diagonal element about 0.5 or more in
// magnitude), no pair of E X E differs by more than X's, and the pass is
// skipped. A diagonal or triangular X never reaches the test in inv(), and
// gives false.
inline bool symmetric_at_one_scale_only(const arma::mat& X, std::vector<int>& e) {
  const arma::uword n = X.n_rows;
  if (n < 100 || X.n_cols != n) return false;
  const double tol = 100.0 * std::numeric_limits<double>::epsilon();
  bool diagonal_below_tol = true;
  for (arma::uword i = 0; i < n; ++i) {
    const double d = X.at(i, i);
    if (!std::isfinite(d)) return false;
    if (std::abs(d) >= tol) diagonal_below_tol = false;
  }
  if (diagonal_below_tol) return false;

  e = equilibrating_exponents(X);
  int first = std::numeric_limits<int>::min(), second = first;
  for (const int k : e) {
    if (k > first) {
      second = first;
      first = k;
    } else if (k > second) {
      second = k;
    }
  }
  if (first + second <= 0) return false;

  std::vector<double> by(n);
  for (arma::uword i = 0; i < n; ++i) by[i] = std::ldexp(1.0, e[i]);
  const double* x = X.memptr();
  bool fails_scaled = false;
  for (arma::uword j = 0; j + 1 < n; ++j) {
    for (arma::uword i = j + 1; i < n; ++i) {
      const double below = x[i + j * n], above = x[j + i * n];
      const double delta = std::abs(below - above);
      const double larger = std::max(std::abs(below), std::abs(above));
      if (delta > larger * tol) {
        if (delta > tol) return false;
        if (delta * by[i] * by[j] > tol) fails_scaled = true;
      }
    }
  }
  return fails_scaled && !X.is_diagmat() && !X.is_trimatu() && !X.is_trimatl();
}

// Lowers e[i] so that no element of E X E overflows: with every element of
// row and column i below 2^m_i, 2 e_i + m_i <= 1024 keeps
// 2^(e_i + e_j) |X(i, j)| below 2^1024.
inline void clamp_exponents(const arma::mat& X, std::vector<int>& e) {
  const arma::uword n = X.n_rows;
  std::vector<int> m(n, std::numeric_limits<int>::min());
  for (arma::uword j = 0; j < n; ++j) {
    for (arma::uword i = 0; i < n; ++i) {
      const double a = X.at(i, j);
      if (a == 0.0 || !std::isfinite(a)) continue;
      int k;
      std::frexp(a, &k);
      m[i] = std::max(m[i], k);
      m[j] = std::max(m[j], k);
    }
  }
  for (arma::uword i = 0; i < n; ++i) {
    if (m[i] != std::numeric_limits<int>::min()) e[i] = std::min(e[i], (1024 - m[i]) / 2);
  }
}

// X(i, j) times 2^(e_i + e_j): E X E.
inline void equilibrate(arma::mat& X, const std::vector<int>& e) {
  const arma::uword n = X.n_rows;
  std::vector<double> by(n);
  for (arma::uword i = 0; i < n; ++i) by[i] = std::ldexp(1.0, e[i]);
  for (arma::uword j = 0; j < n; ++j) {
    for (arma::uword i = 0; i < n; ++i) X.at(i, j) *= by[i] * by[j];
  }
}

} // namespace veltrisan

#endif
