#include "analysis/angle_kernels.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <numbers>

namespace trevant {
namespace {

// Two lanes: SSE2, the baseline of every x86-64 processor (other processors get the same
// arithmetic from the compiler's generic vectors).
namespace lanes2 {
constexpr int kLanes = 2;
#include "analysis/angle_kernels_lanes.inc"
}  // namespace lanes2

#if defined(__x86_64__) && defined(__GNUC__)
// Four lanes with fused multiply-adds, for the processors that have them (chosen at run time).
#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2,fma"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2,fma")
#endif
namespace lanes4 {
constexpr int kLanes = 4;
#include "analysis/angle_kernels_lanes.inc"
}  // namespace lanes4
#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif

bool four_lanes() {
  static const bool yes = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
  return yes;
}
#else
bool four_lanes() { return false; }
#endif

}  // namespace

void sincos_block(const double* a, double* s, double* c, std::size_t n) {
#if defined(__x86_64__) && defined(__GNUC__)
  if (four_lanes()) return lanes4::sincos_many(a, s, c, n);
#endif
  lanes2::sincos_many(a, s, c, n);
}

void atan2_block(const double* y, const double* x, double* out, std::size_t n) {
#if defined(__x86_64__) && defined(__GNUC__)
  if (four_lanes()) return lanes4::atan2_many(y, x, out, n);
#endif
  lanes2::atan2_many(y, x, out, n);
}

}  // namespace trevant
