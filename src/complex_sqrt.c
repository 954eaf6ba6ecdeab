/* The C library's complex square root, for C++ code: C99's csqrt(), whose
 * conventions for real arguments (Annex G) are (sqrt(d), 0) for d >= 0,
 * (0, sqrt(-d)) for d < 0, (NaN, NaN) for NaN, (Inf, 0) for +Inf and
 * (0, Inf) for -Inf.  `z` points to the two doubles of one complex number,
 * real part first (the layout of both double complex and
 * std::complex<double>); it is overwritten by its root. */

#include <complex.h>
#include <string.h>

void veltrisan_csqrt(double *z)
{
    double complex w;
    memcpy(&w, z, sizeof w);
    w = csqrt(w);
    memcpy(z, &w, sizeof w);
}
