#include "special/fly_wire.h"

#include <algorithm>
#include <cmath>

namespace trevant {

int fly_offset_slider_position(std::optional<double> g) {
  const double v = g && std::isfinite(*g) ? *g : 0.0;
  if (v < -0.25 || v > 0.25) return kFlySliderCentre;
  // The small bias takes back the representation error of decimal hundredths (-0.07 x 100 is
  // -7.000000000000001) without moving any value that lies a thousandth or more from a step.
  const int p = static_cast<int>(std::trunc(v * 100.0 + kFlySliderCentre + 1e-9));
  return std::clamp(p, 0, kFlySliderMax);
}

double fly_offset_g(int position) { return (position - kFlySliderCentre) / 100.0; }

std::int32_t fly_offset_counts(int position) { return trunc_to_i32(fly_offset_g(position) * 4096.0); }

void apply_fly_offset(std::span<const std::int32_t> copy, int position, std::span<std::int32_t> out) {
  const double d = fly_offset_g(position) * 4096.0;
  const std::size_t n = std::min(copy.size(), out.size());
  for (std::size_t i = 0; i < n; ++i) out[i] = trunc_to_i32(static_cast<double>(copy[i]) + d);
}

void smooth_fly_channels(const std::array<std::span<const std::int32_t>, kFlyChannels>& in, int w, WindowSums how,
                         const std::array<std::span<std::int32_t>, kFlyChannels>& out) {
  for (std::size_t c = 0; c < in.size(); ++c) running_mean_integer(in[c], w, how, out[c]);
}

}  // namespace trevant
