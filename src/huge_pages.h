/* Where Armadillo gets the memory of its matrices.
 *
 * On Linux, the working matrices of large arguments are put on transparent
 * huge pages (huge_pages.c); everywhere else Armadillo allocates as it does
 * by default.  The hooks must be seen by every source before Armadillo
 * itself, so that every matrix is allocated and freed by the same pair:
 * Veltrisan_types.h, which every source includes first, includes this. */

#ifndef VELTRISAN_HUGE_PAGES_H
#define VELTRISAN_HUGE_PAGES_H

#if defined(__linux__)
#include <sys/mman.h>
#endif

#if defined(__linux__) && defined(MADV_HUGEPAGE)
#include <stddef.h>
#ifdef __cplusplus
extern "C" {
#endif
void* veltrisan_alloc(size_t n_bytes);
void veltrisan_free(void* ptr);
#ifdef __cplusplus
}
#endif
#define VELTRISAN_HUGE_PAGES 1
#define ARMA_ALIEN_MEM_ALLOC_FUNCTION veltrisan_alloc
#define ARMA_ALIEN_MEM_FREE_FUNCTION veltrisan_free
#endif

#endif
