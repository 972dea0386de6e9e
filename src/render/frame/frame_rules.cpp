#include "render/frame/frame_rules.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/text.h"

namespace trevant {

int polling_interval_ms(std::string_view text) {
  const auto v = platform::parse_int(text);
  return v && *v >= 5 && *v <= 1000 ? *v : kDefaultPollingIntervalMs;
}

double autospin_rate(std::string_view text) {
  const auto v = platform::parse_double(text);
  return v && std::isfinite(*v) ? *v : 0.2;
}

double histogram_opacity(std::string_view text) {
  const auto v = platform::parse_int(text);
  return (v && *v >= 0 && *v <= 100 ? *v : 100) / 100.0;
}

int gl_side(std::string_view text, int fallback) {
  const auto v = platform::parse_int(text);
  return v && *v >= 1 && *v <= kMaxGlSide ? *v : fallback;
}

int int_or_keep(std::string_view text, int previous) { return platform::parse_int(text).value_or(previous); }

double scene_half_width(int width, int height) {
  if (height == 0) height = 1;
  return 1.5 * static_cast<double>(width) / height;
}

ScenePoint pixel_to_scene(double px, double py, int width, int height) {
  if (height == 0) height = 1;
  if (width == 0) width = 1;
  return {(px - width / 2.0) / width * (static_cast<double>(width) / height) * 3.0, -(py - height / 2.0) / height * 3.0};
}

std::int64_t split_first_event(std::int64_t sel, std::int64_t p) {
  if (sel < 0 || p <= 0) return 0;
  return (sel / 2) * p + (sel % 2 == 1 ? p / 2 : 0);
}

std::optional<std::size_t> read_back_bytes(int width, int height, std::size_t capacity) {
  if (width <= 0 || height <= 0) return std::nullopt;
  const std::size_t n = static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3;
  if (n > capacity) return std::nullopt;
  return n;
}

void flip_rgb_to_bgr_top_down(std::span<const std::uint8_t> src, int width, int height, std::span<std::uint8_t> dst) {
  const std::size_t row = static_cast<std::size_t>(width) * 3;
  if (width <= 0 || height <= 0 || src.size() < row * height || dst.size() < row * height) return;
  for (int r = 0; r < height; ++r) {
    const std::uint8_t* s = src.data() + static_cast<std::size_t>(height - 1 - r) * row;
    std::uint8_t* d = dst.data() + static_cast<std::size_t>(r) * row;
    for (std::size_t i = 0; i < row; i += 3) {
      d[i] = s[i + 2];
      d[i + 1] = s[i + 1];
      d[i + 2] = s[i];
    }
  }
}

void invert_except_primaries(std::span<std::uint8_t> bgr) {
  for (std::size_t i = 0; i + 2 < bgr.size(); i += 3) {
    const std::uint8_t b = bgr[i], g = bgr[i + 1], r = bgr[i + 2];
    // Pure primaries have two channels 0 and one 255.
    const bool primary = (b == 0 && g == 0 && r == 255) || (b == 0 && g == 255 && r == 0) || (b == 255 && g == 0 && r == 0);
    if (primary) continue;
    bgr[i] = static_cast<std::uint8_t>(255 - b);
    bgr[i + 1] = static_cast<std::uint8_t>(255 - g);
    bgr[i + 2] = static_cast<std::uint8_t>(255 - r);
  }
}

std::uint8_t max_channel_value(std::span<const std::uint8_t> pixels) {
  std::uint8_t m = 0;
  for (const std::uint8_t v : pixels) m = std::max(m, v);
  return m;
}

}  // namespace trevant
