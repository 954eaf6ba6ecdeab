// The BLAS held at one thread while the Jacobi pairs run in several.
//
// Each pair calls the BLAS on small blocks; a threaded BLAS would start its
// own threads inside every one of the pairs' threads (measured: nine times
// slower with OpenBLAS at five threads) and could give other bits. The
// BLAS that R has loaded is asked by name: OpenBLAS, MKL and BLIS have a
// call that sets their threads, restored when the guard ends. A BLAS
// without one is single-threaded where it is the reference BLAS, ATLAS's
// serial one or BLIS built without its thread calls exported and left at
// one thread; any other may run threads of its own, and the pairs then run
// in one thread.

#ifndef VELTRISAN_BLAS_THREADS_H
#define VELTRISAN_BLAS_THREADS_H

#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string>
#if !defined(_WIN32)
#include <dlfcn.h>
#include <limits.h>
#include <stdlib.h>
#endif

namespace veltrisan {

class BlasAtOneThread {
public:
  BlasAtOneThread() {
#if !defined(_WIN32)
    const char* gets[] = {"openblas_get_num_threads", "MKL_Get_Max_Threads", "bli_thread_get_num_threads"};
    const char* sets[] = {"openblas_set_num_threads", "MKL_Set_Num_Threads", "bli_thread_set_num_threads"};
    for (int i = 0; i < 3; ++i) {
      void* get = dlsym(RTLD_DEFAULT, gets[i]);
      void* set = dlsym(RTLD_DEFAULT, sets[i]);
      if (get != nullptr && set != nullptr) {
        set_ = reinterpret_cast<void (*)(int)>(set);
        before_ = reinterpret_cast<int (*)()>(get)();
        if (before_ != 1) set_(1);
        held_ = true;
        return;
      }
    }
    held_ = single_threaded_by_name();
#endif
  }
  ~BlasAtOneThread() {
    if (set_ != nullptr && before_ != 1) set_(before_);
  }
  BlasAtOneThread(const BlasAtOneThread&) = delete;
  BlasAtOneThread& operator=(const BlasAtOneThread&) = delete;

  // Whether the BLAS runs in the calling thread only while the guard lives.
  bool held() const { return held_; }

private:
#if !defined(_WIN32)
  static bool single_threaded_by_name() {
    Dl_info info;
    void* dgemm = dlsym(RTLD_DEFAULT, "dgemm_");
    if (dgemm == nullptr || dladdr(dgemm, &info) == 0 || info.dli_fname == nullptr) return false;
    // The file itself, not the name it was loaded by (Debian's
    // alternatives link libblas.so.3 to the BLAS chosen).
    char* real = realpath(info.dli_fname, nullptr);
    if (real == nullptr) return false;
    const std::string file(real);
    std::free(real);
    const auto has = [&file](const char* part) { return file.find(part) != std::string::npos; };
    if (has("libRblas") || has("/blas/libblas.so") || has("/atlas/libblas.so")) return true;
    if (has("blis")) {
      for (const char* name : {"BLIS_NUM_THREADS", "OMP_NUM_THREADS"}) {
        const char* count = std::getenv(name);
        if (count != nullptr && *count != '\0') return std::strcmp(count, "1") == 0;
      }
      return true;
    }
    return false;
  }
#endif

  void (*set_)(int) = nullptr;
  int before_ = 1;
  bool held_ = false;
};

} // namespace veltrisan

#endif
