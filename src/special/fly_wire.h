// Fly-wire rig kernels: the offset sliders' arithmetic, the offset channels recomputed from the
// kept copies, and the smoothing of the six fly-wire channels. No application object.
//
// Offsets are chosen per axis on a slider of 0 to 50 positions centred on 25: the offset in g is
// (position - 25) / 100, from -0.25 g to +0.25 g in steps of 0.01 g. Channels hold g x 4096.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>

#include "analysis/running_mean.h"

namespace trevant {

inline constexpr int kFlySliderCentre = 25;
inline constexpr int kFlySliderMax = 50;
inline constexpr int kFlyChannels = 6;  // sensor 1 x, y, z, sensor 2 x, y, z

// The slider position for a typed offset in g: the integer part of g x 100 + 25 when
// -0.25 <= g <= 0.25, else 25 (no offset); a box that does not parse counts as 0. A value such
// as -0.07, whose product with 100 falls a hair below -7 in binary, still gives 18.
int fly_offset_slider_position(std::optional<double> g);
// The offset of a slider position: in g, and in channel counts (g x 4096, truncated).
double fly_offset_g(int position);
std::int32_t fly_offset_counts(int position);
// out[i] = copy[i] + (position - 25) / 100 x 4096, truncated toward zero (held to int32).
void apply_fly_offset(std::span<const std::int32_t> copy, int position, std::span<std::int32_t> out);

// The running mean of the static window w over each of the six channels: with h = w / 2 (w held
// to at least 2), event i of a channel holds the sum of events i - h .. i + h - 1 divided by 2h,
// truncated toward zero, for h <= i < n - h, and 0 for the first h and last h events.
//
// WindowSums::Sliding is the form the program uses: sliding sums, a multiply in place of the
// division, the channels cut into parts that run on several threads. Any other value runs the
// reference, the re-summed window exactly as the rig's step reads: on one thread, for each
// event and each channel the 2h values added afresh and the sum divided by 2h.
void smooth_fly_channels(const std::array<std::span<const std::int32_t>, kFlyChannels>& in, int w, WindowSums how,
                         const std::array<std::span<std::int32_t>, kFlyChannels>& out);

}  // namespace trevant
