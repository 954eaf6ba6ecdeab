// sqrtmat()'s Schur route, the very calls it makes: zgees on the complex
// copy, the recurrence for the triangular root, (U R) U^H. A failed
// decomposition gives the empty matrix, as in sqrtmat(); a singular one
// goes on, as there (its warning is of a level the build leaves out).

#ifndef VELTRISAN_SCHUR_ROOT_H
#define VELTRISAN_SCHUR_ROOT_H

#include "Veltrisan_types.h"

namespace veltrisan {

// The Schur root of X, with triangular_root(U, T) rooting the factor T in
// place (and free to reorder the form U T U^H); false from it gives the
// empty matrix.
template <typename TriangularRoot>
inline arma::cx_mat schur_root(const arma::mat& X, TriangularRoot triangular_root) {
  arma::cx_mat U;
  arma::cx_mat S = arma::conv_to<arma::cx_mat>::from(X);
  if (!arma::auxlib::schur(U, S)) return arma::cx_mat();
  if (!triangular_root(U, S)) return arma::cx_mat();
  const arma::cx_mat US = U * S;
  S.reset();
  return US * U.t();
}

// With sqrtmat()'s own recurrence.
inline arma::cx_mat schur_root(const arma::mat& X) {
  return schur_root(X, [](arma::cx_mat&, arma::cx_mat& T) {
    arma::op_sqrtmat_cx::helper(T);
    return true;
  });
}

} // namespace veltrisan

#endif
