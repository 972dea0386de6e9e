/*
 * Turns box text into clamped frame settings, maps window pixels to scene coordinates, finds a
 * split's first event, and prepares a captured image's bytes. read_back_bytes sizes a capture.
 * flip_rgb_to_bgr_top_down reverses the row order and swaps each pixel's first and third bytes,
 * sending each row to an SSSE3 shuffle when the CPU reports it and to a scalar loop otherwise.
 * invert_except_primaries then works in place on the BGR result, taking SSE2 blocks of sixteen
 * pixels whenever a block holds no 255 byte.
 */
#include "render/frame/frame_rules.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

#include "platform/text.h"

namespace trevant {

int polling_interval_ms(std::string_view text) {
  const auto v = platform::parse_int(text);
  // Both bounds are inclusive: "5" and "1000" stand, while "4", "1001" or a failed parse give 50.
  return v && *v >= 5 && *v <= 1000 ? *v : kDefaultPollingIntervalMs;
}

double autospin_rate(std::string_view text) {
  const auto v = platform::parse_double(text);
  // Infinite and NaN results fall back to 0.2; zero and negative rates are kept.
  return v && std::isfinite(*v) ? *v : 0.2;
}

double histogram_opacity(std::string_view text) {
  const auto v = platform::parse_int(text);
  // The percent is divided after the choice: "40" gives 0.4, and "150" or a failed parse gives
  // 1.0.
  return (v && *v >= 0 && *v <= 100 ? *v : 100) / 100.0;
}

int gl_side(std::string_view text, int fallback) {
  const auto v = platform::parse_int(text);
  return v && *v >= 1 && *v <= kMaxGlSide ? *v : fallback;
}

int int_or_keep(std::string_view text, int previous) { return platform::parse_int(text).value_or(previous); }

double scene_half_width(int width, int height) {
  if (height == 0) height = 1;
  // For an 800 x 600 window, 1.5 x 800 / 600 = 2.0, the x that pixel_to_scene gives at the right
  // edge.
  return 1.5 * static_cast<double>(width) / height;
}

ScenePoint pixel_to_scene(double px, double py, int width, int height) {
  if (height == 0) height = 1;
  if (width == 0) width = 1;
  // The height spans 3 units with y pointing up, and x uses the same scale about the centre. In
  // 800 x 600, pixel (800, 0) gives x = 400 / 800 x (800 / 600) x 3 = 2.0 and y = 1.5.
  return {(px - width / 2.0) / width * (static_cast<double>(width) / height) * 3.0, -(py - height / 2.0) / height * 3.0};
}

std::int64_t split_first_event(std::int64_t sel, std::int64_t p) {
  if (sel < 0 || p <= 0) return 0;
  // Even splits start on whole multiples of P and odd ones half a split later. Sel 3 with P 1000
  // gives 1 x 1000 + 500 = 1500; an odd P rounds the half down.
  return (sel / 2) * p + (sel % 2 == 1 ? p / 2 : 0);
}

std::optional<std::size_t> read_back_bytes(int width, int height, std::size_t capacity) {
  if (width <= 0 || height <= 0) return std::nullopt;
  // The sides are multiplied in size_t so large sides cannot overflow int: 1920 x 1080 gives
  // 6,220,800 bytes.
  const std::size_t n = static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3;
  if (n > capacity) return std::nullopt;
  return n;
}

namespace {

// One row: RGB to BGR, `pixels` pixels.
void swap_row_scalar(const std::uint8_t* s, std::uint8_t* d, std::size_t pixels) {
  for (std::size_t i = 0; i < pixels * 3; i += 3) {
    d[i] = s[i + 2];
    d[i + 1] = s[i + 1];
    d[i + 2] = s[i];
  }
}

#if defined(__x86_64__) || defined(__i386__)
// Five pixels per 16-byte shuffle; the 16th byte written is rewritten by the next step.
__attribute__((target("ssse3"))) void swap_row_ssse3(const std::uint8_t* s, std::uint8_t* d, std::size_t pixels) {
  // Reverses each group of three bytes for five pixels; byte 15, the first byte of the sixth
  // pixel, is copied unswapped.
  const __m128i order = _mm_setr_epi8(2, 1, 0, 5, 4, 3, 8, 7, 6, 11, 10, 9, 14, 13, 12, 15);
  std::size_t i = 0;
  // Requiring six pixels keeps the 16-byte load and store inside the row and makes the stray byte
  // belong to a pixel that is rewritten later. With width 11, steps run at pixels 0 and 5, then
  // the scalar tail redoes pixel 10.
  for (; i + 6 <= pixels; i += 5) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 3 * i));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d + 3 * i), _mm_shuffle_epi8(v, order));
  }
  swap_row_scalar(s + 3 * i, d + 3 * i, pixels - i);
}
bool has_ssse3() {
  // The CPU query runs once, on first use.
  static const bool yes = __builtin_cpu_supports("ssse3");
  return yes;
}
#endif

void invert_pixels_scalar(std::uint8_t* p, std::size_t pixels) {
  for (std::size_t i = 0; i < pixels * 3; i += 3) {
    // Packs the pixel with its first byte lowest, so a primary is one channel of 255 in any of the
    // three places.
    const std::uint32_t v = p[i] | (std::uint32_t{p[i + 1]} << 8) | (std::uint32_t{p[i + 2]} << 16);
    // Pure primaries (one channel 255, the others 0) keep their colour.
    const bool primary = v == 0x0000FFu || v == 0x00FF00u || v == 0xFF0000u;
    // XOR with 0xFFFFFF turns each byte b into 255 - b.
    const std::uint32_t out = primary ? v : v ^ 0xFFFFFFu;
    p[i] = static_cast<std::uint8_t>(out);
    p[i + 1] = static_cast<std::uint8_t>(out >> 8);
    p[i + 2] = static_cast<std::uint8_t>(out >> 16);
  }
}

}  // namespace

void flip_rgb_to_bgr_top_down(std::span<const std::uint8_t> src, int width, int height, std::span<std::uint8_t> dst) {
  const std::size_t row = static_cast<std::size_t>(width) * 3;
  // Writes nothing when a side is not positive or either span is too short.
  if (width <= 0 || height <= 0 || src.size() < row * height || dst.size() < row * height) return;
  for (int r = 0; r < height; ++r) {
    // Output row r reads source row height - 1 - r.
    const std::uint8_t* s = src.data() + static_cast<std::size_t>(height - 1 - r) * row;
    std::uint8_t* d = dst.data() + static_cast<std::size_t>(r) * row;
#if defined(__x86_64__) || defined(__i386__)
    if (has_ssse3()) {
      swap_row_ssse3(s, d, static_cast<std::size_t>(width));
      continue;
    }
#endif
    swap_row_scalar(s, d, static_cast<std::size_t>(width));
  }
}

void invert_except_primaries(std::span<std::uint8_t> bgr) {
  const std::size_t pixels = bgr.size() / 3;
  std::uint8_t* p = bgr.data();
  std::size_t i = 0;
#if defined(__SSE2__)
  // Sixteen pixels (three vectors) at a time. A primary holds a 255: blocks without one are
  // inverted whole; the others pixel by pixel.
  const __m128i ones = _mm_set1_epi8(static_cast<char>(0xFF));
  for (; i + 16 <= pixels; i += 16) {
    auto* v = reinterpret_cast<__m128i*>(p + 3 * i);
    const __m128i a = _mm_loadu_si128(v), b = _mm_loadu_si128(v + 1), c = _mm_loadu_si128(v + 2);
    // A primary needs a 255 byte, so any 255 among the 48 bytes sends the block to the per-pixel
    // check; otherwise XOR with all ones inverts all sixteen pixels.
    const __m128i full = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(a, ones), _mm_cmpeq_epi8(b, ones)), _mm_cmpeq_epi8(c, ones));
    if (_mm_movemask_epi8(full) != 0) {
      invert_pixels_scalar(p + 3 * i, 16);
      continue;
    }
    _mm_storeu_si128(v, _mm_xor_si128(a, ones));
    _mm_storeu_si128(v + 1, _mm_xor_si128(b, ones));
    _mm_storeu_si128(v + 2, _mm_xor_si128(c, ones));
  }
#endif
  // Handles the pixels after the last full block, or every pixel without SSE2; bytes past the last
  // whole pixel stay untouched.
  invert_pixels_scalar(p + 3 * i, pixels - i);
}

std::uint8_t max_channel_value(std::span<const std::uint8_t> pixels) {
  std::uint8_t m = 0;
  for (const std::uint8_t v : pixels) m = std::max(m, v);
  return m;
}

}  // namespace trevant
