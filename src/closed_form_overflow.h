// The inverse of orders 2 and 3 where inv()'s closed form overflows.
//
// inv() inverts a 2 x 2 or 3 x 3 matrix by its adjugate over its
// determinant, once the determinant lies in [eps, 2^52]; the 3 x 3 form
// checks its candidate by one element of the product, from its first
// column. A cofactor can overflow while the determinant and that element
// do not: rows (1e155, 0, 0), (0, 0, 1e-70), (0, -1e-70, 1e155) give an
// infinite element where the inverse (1e295 there) is representable. A
// closed form whose inverse is not all finite, for a finite argument, is
// therefore treated as refused: the matrix goes on to the routes inv()
// gives a refused one below 100 rows (diagonal, triangular, then LU).
// Every other result of the closed forms stands, bit for bit.

#ifndef VELTRISAN_CLOSED_FORM_OVERFLOW_H
#define VELTRISAN_CLOSED_FORM_OVERFLOW_H

#include "Veltrisan_types.h"
#include <stdexcept>

namespace veltrisan {

// True where X, finite and of order 2 or 3, has an inverse from the closed
// form that is not finite.
inline bool closed_form_overflowed(const arma::mat& X, const arma::mat& inverse) {
  return (X.n_rows == 2 || X.n_rows == 3) && X.n_cols == X.n_rows && !inverse.is_finite() && X.is_finite();
}

// inv()'s routes after its closed forms, for fewer than 100 rows.
inline arma::mat inverse_without_closed_form(arma::mat X) {
  bool inverted = true;
  if (X.is_diagmat()) {
    for (arma::uword i = 0; i < X.n_rows; ++i) {
      inverted = inverted && X.at(i, i) != 0.0;
      X.at(i, i) = 1.0 / X.at(i, i);
    }
  } else if (X.is_trimatu() || X.is_trimatl()) {
    inverted = arma::auxlib::inv_tr(X, X.is_trimatu() ? 0 : 1);
  } else {
    inverted = arma::auxlib::inv(X);
  }
  if (!inverted) throw std::runtime_error("inv(): matrix is singular");
  return X;
}

} // namespace veltrisan

#endif
