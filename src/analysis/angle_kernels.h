// Inverse tangents, sines and cosines of whole blocks of values, two at a time in the processor's
// vector registers, for the per-event angle channels: polynomial and rational approximations after
// reduction to a small interval, accurate to a few units in the last place of a double.
#pragma once

#include <cstddef>

namespace trevant {

// out[i] = atan2(y[i], x[i]) for i below n, in [-pi, pi], with the math library's signs: a
// negative x gives +-pi for y = +-0, x = +-0 gives +-pi/2 for y != 0; x = y = 0 gives 0.
// Non-finite arguments give unspecified values. out may alias y or x.
void atan2_block(const double* y, const double* x, double* out, std::size_t n);

// s[i] = sin(a[i]) and c[i] = cos(a[i]) for i below n, for |a| up to 1e6 radians (within 1e-15
// of the math library's over a turn either way; further out the reduction loses digits).
void sincos_block(const double* a, double* s, double* c, std::size_t n);

}  // namespace trevant
