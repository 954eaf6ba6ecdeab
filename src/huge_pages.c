/* Memory of Armadillo's matrices on Linux (see huge_pages.h).
 *
 * A large inverse or square root touches three matrices' worth of fresh
 * pages per call (the converted argument, Armadillo's result, R's result);
 * on 4 KiB pages their minor faults cost up to a tenth of the call's time
 * with a fast multi-threaded BLAS.  An allocation of HUGE_MIN_BYTES or more is
 * therefore aligned to a 2 MiB huge page, rounded up to whole huge pages,
 * and advised with MADV_HUGEPAGE: where the kernel's transparent huge pages
 * are in "madvise" or "always" mode it backs it with huge pages, and in
 * "never" mode, or without huge-page support, it ignores the advice and the
 * memory is ordinary.  The library reads no setting at run time.
 *
 * Smaller allocations get Armadillo's own alignment (16 bytes, 32 from
 * 1 KiB on).  Every block comes from posix_memalign(), so free() releases
 * both kinds, and a failure is a null pointer, which Armadillo reports as
 * std::bad_alloc. */

#include "huge_pages.h"

#ifdef VELTRISAN_HUGE_PAGES

#include <stdint.h>
#include <stdlib.h>

#define HUGE_PAGE ((size_t) 2 << 20)
/* The smallest allocation that goes on huge pages: one huge page, a
 * 512 x 512 double matrix. A smaller one cannot fill a huge page, and
 * rounding it up would cost more memory than it holds. (Measured effects:
 * bench/perf-guard-faults.csv, bench/results/huge-pages/.) */
#define HUGE_MIN_BYTES HUGE_PAGE

void* veltrisan_alloc(size_t n_bytes)
{
    void* ptr = NULL;
    if (n_bytes < HUGE_MIN_BYTES) {
        size_t alignment = n_bytes >= 1024 ? 32 : 16;
        return posix_memalign(&ptr, alignment, n_bytes) == 0 ? ptr : NULL;
    }
    if (n_bytes > SIZE_MAX - HUGE_PAGE) return NULL;
    size_t rounded = (n_bytes + HUGE_PAGE - 1) & ~(HUGE_PAGE - 1);
    if (posix_memalign(&ptr, HUGE_PAGE, rounded) != 0) return NULL;
    /* Advice only: a kernel that cannot follow it leaves ordinary pages. */
    (void) madvise(ptr, rounded, MADV_HUGEPAGE);
    return ptr;
}

void veltrisan_free(void* ptr)
{
    free(ptr);
}

#else
/* Armadillo allocates on its own here; ISO C wants a declaration. */
typedef int veltrisan_default_allocation;
#endif
