/* What a first touch of fresh memory costs on this machine: maps SIZE MiB
 * of anonymous memory three times in a row (with MADV_HUGEPAGE when asked),
 * writes one byte per 4 KiB page, and prints the time per 4 KiB. The first
 * touch of memory the machine has not used before can cost many times the
 * later ones; a routine that allocates its working matrices afresh on every
 * call pays the price the machine asks at that moment.
 * Build and run: cc -O2 -o page-touch bench/page-touch.c && ./page-touch 4096 [huge] */
#include <stdio.h>
#include <stdlib.h>
#include <time.h>
#include <sys/mman.h>

static double now(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec + t.tv_nsec * 1e-9;
}

int main(int argc, char **argv) {
  if (argc < 2) {
    fprintf(stderr, "usage: page-touch SIZE_MIB [huge]\n");
    return 2;
  }
  const size_t bytes = (size_t) atoi(argv[1]) << 20;
  const int huge = argc > 2;
  for (int round = 1; round <= 3; round++) {
    char *p = mmap(NULL, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) {
      perror("mmap");
      return 1;
    }
    if (huge) (void) madvise(p, bytes, MADV_HUGEPAGE);
    const double t0 = now();
    for (size_t i = 0; i < bytes; i += 4096) p[i] = 1;
    const double took = now() - t0;
    printf("round %d, %zu MiB%s: %.3f s, %.2f us per 4 KiB\n", round, bytes >> 20,
           huge ? " on huge pages" : "", took, took / (bytes / 4096) * 1e6);
    munmap(p, bytes);
  }
  return 0;
}
