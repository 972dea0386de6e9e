// Inverse tangents of whole blocks of values, two at a time in the processor's vector registers,
// for the per-event attitude: a rational approximation after reduction to |t| <= 0.66, accurate
// to a few units in the last place of a double (within 1e-15 radians of the math library).
#pragma once

#include <cstddef>

namespace trevant {

// out[i] = atan2(y[i], x[i]) for i below n, in [-pi, pi], with the math library's signs: a
// negative x gives +-pi for y = +-0, x = +-0 gives +-pi/2 for y != 0; x = y = 0 gives 0.
// Non-finite arguments give unspecified values. out may alias y or x.
void atan2_block(const double* y, const double* x, double* out, std::size_t n);

}  // namespace trevant
