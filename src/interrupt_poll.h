// A user interrupt, checked for inside the package's own long loops.
//
// R notes a Ctrl-C (SIGINT) and acts on it only where code checks for it.
// A loop here counts the work it has done, in elements touched, and every
// `every` of them asks R whether an interrupt is pending: from R's main
// thread, which is the only thread that runs this code. A pending interrupt
// becomes Rcpp's interrupt exception, which unwinds the call (every matrix
// of it is freed on the way) and ends it in R's interrupt condition at the
// registered routine's boundary; the R session goes on.

#ifndef VELTRISAN_INTERRUPT_POLL_H
#define VELTRISAN_INTERRUPT_POLL_H

#include <Rcpp.h>

namespace veltrisan {

class InterruptPoll {
public:
  // About a millisecond of work on the reference BLAS between checks.
  explicit InterruptPoll(double every = 2e6) : every_(every) {}

  void add(double elements) {
    done_ += elements;
    if (done_ >= every_) check();
  }

  void check() {
    done_ = 0.0;
    Rcpp::checkUserInterrupt();
  }

  // Whether an interrupt is pending, without unwinding, for a loop that
  // must first leave a parallel region; it then calls interrupted(). As
  // Rcpp::checkUserInterrupt() asks R, on R's main thread only.
  bool pending() { return R_ToplevelExec(ask_r, nullptr) == FALSE; }

  // Ends the call in R's interrupt condition, as check() does.
  [[noreturn]] void interrupted() { throw Rcpp::internal::InterruptedException(); }

private:
  // Jumps out where an interrupt is pending: R_ToplevelExec catches it.
  static void ask_r(void*) { R_CheckUserInterrupt(); }

  double every_;
  double done_ = 0.0;
};

} // namespace veltrisan

#endif
