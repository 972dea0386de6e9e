#include "analysis/angle_kernels.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <numbers>

namespace trevant {
namespace {

// Two doubles and their bit patterns (SSE2, the baseline of every x86-64 processor; other
// processors get the same arithmetic from the compiler's generic vectors).
using V = double __attribute__((vector_size(16)));
using M = std::int64_t __attribute__((vector_size(16)));

constexpr std::int64_t kSignBit = std::int64_t{1} << 63;

inline V splat(double v) { return V{v, v}; }
inline M splat_m(std::int64_t v) { return M{v, v}; }
inline V select(M mask, V a, V b) { return (V)((mask & (M)a) | (~mask & (M)b)); }

// atan of t >= 0 (t may be +inf) as num / den with den > 0: the reduction of the classic
// three-interval method (0.66 and tan(3 pi / 8) the bounds), then P(z) / Q(z) with z = x^2.
inline V atan_nonnegative(V num, V den) {
  constexpr double kTan3PiOver8 = 2.41421356237309504880;
  constexpr double kMoreBits = 6.123233995736765886130e-17;  // pi / 2 - its double
  const V pi2 = splat(std::numbers::pi / 2), pi4 = splat(std::numbers::pi / 4);
  // t > tan(3 pi / 8): atan t = pi / 2 + atan(-1 / t); t > 0.66: pi / 4 + atan((t - 1) / (t + 1)).
  const M big = num > splat(kTan3PiOver8) * den;
  const M mid = ~big & (num > splat(0.66) * den);
  const V rn = select(big, -den, select(mid, num - den, num));
  const V rd = select(big, num, select(mid, num + den, den));
  const V x = rn / rd;
  const V base = select(big, pi2, select(mid, pi4, splat(0.0)));
  const V extra = select(big, splat(kMoreBits), select(mid, splat(0.5 * kMoreBits), splat(0.0)));
  const V z = x * x;
  const V p = (((splat(-8.750608600031904122785e-1) * z + splat(-1.615753718733365076637e1)) * z +
                splat(-7.500855792314704667340e1)) * z + splat(-1.228866684490136173410e2)) * z +
              splat(-6.485021904942025371773e1);
  const V q = ((((z + splat(2.485846490142306297962e1)) * z + splat(1.650270098316988542046e2)) * z +
                splat(4.328810604912902668951e2)) * z + splat(4.853903996359136964868e2)) * z +
              splat(1.945506571482613964425e2);
  return base + (x * (z * p / q) + x + extra);
}

inline V atan2_pair(V y, V x) {
  const M ybits = (M)y, xbits = (M)x;
  const V ay = (V)(ybits & ~splat_m(kSignBit)), ax = (V)(xbits & ~splat_m(kSignBit));
  // Both zero: num / den would be 0 / 0.
  const M zero = (ay == splat(0.0)) & (ax == splat(0.0));
  V a = atan_nonnegative(ay, select(zero, splat(1.0), ax));
  a = select(x < splat(0.0), splat(std::numbers::pi) - a, a);
  a = select(zero, splat(0.0), a);
  return (V)(((M)a & ~splat_m(kSignBit)) | (ybits & splat_m(kSignBit) & ~zero));
}

// sin and cos of a: a reduced to z in [-pi/4, pi/4] around the nearest multiple j of pi/4
// (j even, pi/4 in three parts so z keeps its digits), then the two Taylor-like polynomials.
inline void sincos_pair(V a, V& s, V& c) {
  const V x = (V)((M)a & ~splat_m(kSignBit));
  M j = __builtin_convertvector(x * splat(4.0 / std::numbers::pi), M);
  j += j & splat_m(1);  // to the even multiple
  const V y = __builtin_convertvector(j, V);
  const V z = ((x - y * splat(7.85398125648498535156e-1)) - y * splat(3.77489470793079817668e-8)) -
              y * splat(2.69515142907905952645e-15);
  const V zz = z * z;
  const V ps = z + z * zz *
                       (((((splat(1.58962301576546568060e-10) * zz + splat(-2.50507477628578072866e-8)) * zz +
                           splat(2.75573136213857245213e-6)) * zz + splat(-1.98412698295895385996e-4)) * zz +
                         splat(8.33333333332211858878e-3)) * zz + splat(-1.66666666666666307295e-1));
  const V pc = splat(1.0) - splat(0.5) * zz +
               zz * zz *
                   (((((splat(-1.13585365213876817300e-11) * zz + splat(2.08757008419747316778e-9)) * zz +
                       splat(-2.75573141792967388112e-7)) * zz + splat(2.48015872888517045348e-5)) * zz +
                     splat(-1.38888888888730564116e-3)) * zz + splat(4.16666666666665929218e-2));
  const M q = j & splat_m(7);  // 0, 2, 4 or 6: the quarter turn
  const M swap = (q == splat_m(2)) | (q == splat_m(6));
  const V sv = select(swap, pc, ps), cv = select(swap, ps, pc);
  // sin: negative for quarters 4 and 6 and for negative a; cos: negative for quarters 2 and 4.
  const M sin_neg = (q == splat_m(4)) | (q == splat_m(6));
  const M cos_neg = (q == splat_m(2)) | (q == splat_m(4));
  const M sin_sign = (sin_neg & splat_m(kSignBit)) ^ ((M)a & splat_m(kSignBit));
  s = (V)((M)sv ^ sin_sign);
  c = (V)((M)cv ^ (cos_neg & splat_m(kSignBit)));
}

}  // namespace

void sincos_block(const double* a, double* s, double* c, std::size_t n) {
  std::size_t i = 0;
  for (; i + 2 <= n; i += 2) {
    V va, vs, vc;
    std::memcpy(&va, a + i, sizeof va);
    sincos_pair(va, vs, vc);
    std::memcpy(s + i, &vs, sizeof vs);
    std::memcpy(c + i, &vc, sizeof vc);
  }
  if (i < n) {
    V vs, vc;
    sincos_pair(V{a[i], 0.0}, vs, vc);
    s[i] = vs[0];
    c[i] = vc[0];
  }
}

void atan2_block(const double* y, const double* x, double* out, std::size_t n) {
  std::size_t i = 0;
  for (; i + 2 <= n; i += 2) {
    V vy, vx;
    std::memcpy(&vy, y + i, sizeof vy);
    std::memcpy(&vx, x + i, sizeof vx);
    const V r = atan2_pair(vy, vx);
    std::memcpy(out + i, &r, sizeof r);
  }
  if (i < n) {
    const V r = atan2_pair(V{y[i], 0.0}, V{x[i], 1.0});
    out[i] = r[0];
  }
}

}  // namespace trevant
