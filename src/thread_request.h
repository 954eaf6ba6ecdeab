// How many threads the graded route's Jacobi pairs may use in this call.
//
// The library starts no thread unless the caller asks:
// options(Veltrisan.threads = k), read once per call on R's main thread.
// Unset (NULL), the route is the one-thread sweeps of jacobi_sweeps.h. Set
// to k, the sweeps are pair_sweeps.h's, in up to k threads, and give the
// same bits at every k; so the count is only ever lowered here, never the
// method changed:
// - to 1 in a forked child (parallel::mclapply): GNU OpenMP's threads do
//   not survive a fork, and a parallel region there after the parent has
//   run one waits for ever;
// - to OpenMP's thread limit (OMP_THREAD_LIMIT);
// - to 2 under R CMD check's limit on cores (_R_CHECK_LIMIT_CORES_);
// A build without OpenMP (R's Windows build here) ignores the option: the
// route is the one-thread sweeps, as where the BLAS cannot be held at one
// thread (cholesky_jacobi.h).

#ifndef VELTRISAN_THREAD_REQUEST_H
#define VELTRISAN_THREAD_REQUEST_H

#include "Veltrisan_types.h"
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <stdexcept>
#ifdef _OPENMP
#include <omp.h>
#endif
#if !defined(_WIN32)
#include <pthread.h>
#endif

namespace veltrisan {

inline bool& forked_child() {
  static bool forked = false;
  return forked;
}

// Registered once, at the first request for threads.
inline void note_forks() {
#if !defined(_WIN32)
  static const bool registered = [] {
    pthread_atfork(nullptr, nullptr, [] { forked_child() = true; });
    return true;
  }();
  (void) registered;
#endif
}

// 0 where the option is unset or the build has no OpenMP; otherwise the
// threads the pairs may use.
inline int requested_threads() {
  SEXP value = Rcpp::unwindProtect([] { return Rf_GetOption1(Rf_install("Veltrisan.threads")); });
  if (Rf_isNull(value)) return 0;
  const char* message = "option Veltrisan.threads must be NULL or one whole number of 1 or more";
  if ((!Rf_isReal(value) && !Rf_isInteger(value)) || Rf_xlength(value) != 1) throw std::invalid_argument(message);
  const double k = Rf_isReal(value) ? REAL(value)[0] : (INTEGER(value)[0] == NA_INTEGER ? NAN : INTEGER(value)[0]);
  if (!(k >= 1) || k != std::floor(k)) throw std::invalid_argument(message);
  int threads = k > 1024 ? 1024 : int(k);
#ifdef _OPENMP
  note_forks();
  if (forked_child()) threads = 1;
  threads = std::min(threads, omp_get_thread_limit());
#else
  threads = 0;
#endif
  const char* limit = std::getenv("_R_CHECK_LIMIT_CORES_");
  if (limit != nullptr && *limit != '\0' && strcasecmp(limit, "false") != 0) {
    threads = std::min(threads, 2);
  }
  return threads;
}

} // namespace veltrisan

#endif
