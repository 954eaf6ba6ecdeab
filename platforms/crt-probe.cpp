// The C-runtime results the package relies on: csqrt() (through the order-1
// and diagonal roots) and std::sqrt(std::complex<double>) (inside
// Armadillo's sqrtmat()), on the special cases of C's Annex G and on
// extremes. Prints one line per case: whether the package relies on it bit
// for bit ("exact": every real argument d + 0i, which the order-1 and
// diagonal roots take, and Annex G's special values) or only measures it
// ("measured": general complex values, which only the Schur route meets,
// where results are promised to LAPACK's accuracy), its name, and the bits
// of both parts of both results, so that two runtimes can be compared.

#include <cfloat>
#include <cmath>
#include <complex.h>
#include <complex>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>

static std::uint64_t bits(double x) {
  std::uint64_t u;
  std::memcpy(&u, &x, sizeof u);
  return u;
}

static void show(const char* kind, const char* name, double re, double im) {
  double _Complex z;
  double parts[2] = {re, im};
  std::memcpy(&z, parts, sizeof z);
  double _Complex c = csqrt(z);
  std::memcpy(parts, &c, sizeof parts);
  std::complex<double> s = std::sqrt(std::complex<double>(re, im));
  std::printf("%-8s %-22s csqrt %016llx %016llx  std::sqrt %016llx %016llx\n", kind, name,
              (unsigned long long) bits(parts[0]), (unsigned long long) bits(parts[1]),
              (unsigned long long) bits(s.real()), (unsigned long long) bits(s.imag()));
}

int main() {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double tiny = std::numeric_limits<double>::denorm_min();
  show("exact", "+0 + 0i", 0.0, 0.0);
  show("exact", "-0 + 0i", -0.0, 0.0);
  show("exact", "+0 - 0i", 0.0, -0.0);
  show("exact", "4 + 0i", 4.0, 0.0);
  show("exact", "2 + 0i", 2.0, 0.0);
  show("exact", "-4 + 0i", -4.0, 0.0);
  show("exact", "-2 + 0i", -2.0, 0.0);
  show("exact", "-2 - 0i", -2.0, -0.0);
  show("exact", "DBL_MAX + 0i", DBL_MAX, 0.0);
  show("exact", "-DBL_MAX + 0i", -DBL_MAX, 0.0);
  show("exact", "DBL_MIN + 0i", DBL_MIN, 0.0);
  show("exact", "-DBL_MIN + 0i", -DBL_MIN, 0.0);
  show("exact", "denorm_min + 0i", tiny, 0.0);
  show("exact", "-denorm_min + 0i", -tiny, 0.0);
  show("exact", "NaN + 0i", nan, 0.0);
  show("exact", "+Inf + 0i", inf, 0.0);
  show("exact", "-Inf + 0i", -inf, 0.0);
  show("exact", "-Inf + 2i", -inf, 2.0);
  show("exact", "+Inf + 2i", inf, 2.0);
  show("exact", "2 + Inf i", 2.0, inf);
  show("exact", "NaN + Inf i", nan, inf);
  show("exact", "-Inf + NaN i", -inf, nan);
  show("exact", "+Inf + NaN i", inf, nan);
  show("exact", "2 + NaN i", 2.0, nan);
  show("measured", "3 + 4i", 3.0, 4.0);
  show("measured", "-3 + 4i", -3.0, 4.0);
  show("measured", "-3 - 4i", -3.0, -4.0);
  show("measured", "1e-310 + 1e-310i", 1e-310, 1e-310);
  show("measured", "DBL_MAX + DBL_MAX i", DBL_MAX, DBL_MAX);
  return 0;
}
