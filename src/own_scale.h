// Route decisions at the argument's own scale.
//
// The symmetric routes of inv() (from 100 rows) and sqrtmat() (from order 4)
// are chosen by comparing each element below the diagonal with its mirror:
// a pair passes when the two differ by at most 100 eps, or by at most 100 eps
// of the larger magnitude. The absolute half of that test takes no account of
// the matrix's scale: once every element is small enough, every pair passes,
// and a matrix far from symmetric is inverted or rooted from one triangle.
//
// So the argument is scaled by a power of two before it reaches Armadillo,
// and the result is scaled back. Multiplying by a power of two is exact away
// from overflow and subnormal results, and so is every rounded operation of
// the routes applied to the scaled matrix: a matrix whose route stays what
// it was gets the same bits.
// - The inverse scales an argument all of whose elements are below 1 in
//   magnitude up, until its largest magnitude is 1 or more, and leaves any
//   other alone: its symmetry test keeps the absolute half of 100 eps at
//   the scale given for a matrix with an element of 1 or more.
// - The root brings every argument to one scale, its largest magnitude into
//   [1, 4) by an even power, up or down (root_exponent() in root_route.h):
//   X and 4^k X take the same route and give the same bits, k for k, and a
//   matrix whose largest element is already there is not touched.
// An argument with a NaN or an infinity anywhere, or with every element
// zero, is left alone.

#ifndef VELTRISAN_OWN_SCALE_H
#define VELTRISAN_OWN_SCALE_H

#include "Veltrisan_types.h"
#include <cmath>
#include <limits>

namespace veltrisan {

// The smallest e with 2^e times the largest magnitude of X at least 1, when
// every element of X is below 1 in magnitude and one is not zero; else 0.
inline int unit_exponent(const arma::mat& X) {
  const double* x = X.memptr();
  double largest = 0.0;
  for (arma::uword i = 0; i < X.n_elem; ++i) {
    const double a = std::abs(x[i]);
    if (!(a < 1.0)) return 0;
    if (a > largest) largest = a;
  }
  if (largest == 0.0) return 0;
  int e;
  std::frexp(largest, &e); // largest = f 2^e, f in [0.5, 1)
  return 1 - e;
}

// Multiplies each of the n doubles at x by 2^e, rounded once, for e from
// -2100 to 2100. 2^e need not be a double (2^1074 scales the smallest
// subnormal to 1), so a larger e is applied as 2^1023 times the rest: the
// first product is exact or overflows, as the whole would, and the second is
// rounded once, as std::ldexp() rounds. Below 2^-1022, itself the least
// normal power, std::ldexp() does it.
inline void scale(double* x, arma::uword n, int e) {
  if (e < -1022) {
    for (arma::uword i = 0; i < n; ++i) x[i] = std::ldexp(x[i], e);
    return;
  }
  const int first = e > 1023 ? 1023 : e;
  const double by_first = std::ldexp(1.0, first);
  const double by_rest = std::ldexp(1.0, e - first);
  for (arma::uword i = 0; i < n; ++i) x[i] = x[i] * by_first * by_rest;
}

inline void scale(arma::mat& X, int e) { scale(X.memptr(), X.n_elem, e); }

// Real and imaginary parts alike: a complex product with (2^e, 0) could
// turn an infinite part into NaN and change the sign of a zero.
inline void scale(arma::cx_mat& X, int e) {
  scale(reinterpret_cast<double*>(X.memptr()), 2 * X.n_elem, e);
}

} // namespace veltrisan

#endif
