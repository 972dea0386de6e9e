// The small rules of the 3-D frame, apart from the application object: how its boxes are read,
// the scene's coordinates, the split start label's event, and the captured image's pixels.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace trevant {

// ---- boxes ----
inline constexpr int kDefaultPollingIntervalMs = 50;
inline constexpr int kDesignerPollingIntervalMs = 1000;
// The frame timer: a whole number of 5 to 1000 ms, else 50.
int polling_interval_ms(std::string_view text);
// An auto-spin rate: a number, else 0.2.
double autospin_rate(std::string_view text);
// The 2-D histogram opacity: a whole percent 0 to 100 as 0 to 1, else 1.
double histogram_opacity(std::string_view text);
// A GL size box on the first show: a whole number of 1 to kMaxGlSide, else the fallback.
inline constexpr int kMaxGlSide = 16384;
int gl_side(std::string_view text, int fallback);
// A box with no fallback (urchin ranges, sweep settings, the auto-spin frame limit): its whole
// number, or the value it had.
int int_or_keep(std::string_view text, int previous);

// ---- scene coordinates ----
// Half the scene's width in scene units: 1.5 x width / height (a height of 0 is 1).
double scene_half_width(int width, int height);
// The scene point under pixel (px, py) of a width x height window.
struct ScenePoint {
  double x = 0, y = 0;
};
ScenePoint pixel_to_scene(double px, double py, int width, int height);

// ---- split arithmetic ----
// The first whole-file event of split `sel` counted from 0: (sel / 2) x P, plus P / 2 when sel
// is odd, with P the events per split of the file.
std::int64_t split_first_event(std::int64_t sel, std::int64_t events_per_split);

// ---- captured pixels ----
inline constexpr std::size_t kPixelsBytes = 75'000'000;
// Bytes of a read-back of a width x height window (RGB, no padding); nullopt when the size is
// not positive or the read-back would not fit in `capacity` bytes.
std::optional<std::size_t> read_back_bytes(int width, int height, std::size_t capacity);
// The read-back (RGB, rows from the bottom) as an image of blue-green-red rows from the top.
// Both spans hold width x height x 3 bytes.
void flip_rgb_to_bgr_top_down(std::span<const std::uint8_t> rgb_bottom_up, int width, int height,
                              std::span<std::uint8_t> bgr_top_down);
// Inverts every pixel (B, G, R) to (255 - B, 255 - G, 255 - R) except pure red, green and blue.
void invert_except_primaries(std::span<std::uint8_t> bgr);
// The largest channel value of an image.
std::uint8_t max_channel_value(std::span<const std::uint8_t> pixels);

}  // namespace trevant
