// `vec`: the three-component vector of the arc-ball rotation (x, y, z in single precision).
// A default-constructed vec is not initialised, as for the built-in types it stands in for.
#pragma once

#include <cmath>

namespace trevant {

struct vec {
  float x, y, z;

  vec() = default;
  constexpr vec(float ax, float ay, float az) : x(ax), y(ay), z(az) {}

  friend constexpr vec operator-(const vec& a, const vec& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
  friend constexpr vec operator*(const vec& a, float s) { return {a.x * s, a.y * s, a.z * s}; }
  // Dot product.
  friend constexpr float operator*(const vec& a, const vec& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
  // Cross product.
  friend constexpr vec operator^(const vec& a, const vec& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
  }
  // Formed in double precision.
  float length() const {
    const double X = x, Y = y, Z = z;
    return static_cast<float>(std::sqrt(X * X + Y * Y + Z * Z));
  }
  // The vector divided by its length; (0, 0, 0) when the length is 0.
  vec unit() const {
    const float l = length();
    if (l == 0.0f) return {0.0f, 0.0f, 0.0f};
    return {x / l, y / l, z / l};
  }
};

}  // namespace trevant
