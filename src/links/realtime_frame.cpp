/*
 * Decodes one line of the receiver's hexadecimal text into a RealtimeFrame. Every character of the
 * frame is checked first. The helpers then build signed 16-bit fields in either byte order, and
 * the decoder scales them into acceleration and magnetic values.
 */
#include "links/realtime_frame.h"

namespace trevant {
namespace {

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Two's complement: 65535 becomes -1 and 32768 becomes -32768.
int to_signed16(unsigned v) { return v >= 32768u ? static_cast<int>(v) - 65536 : static_cast<int>(v); }

// Four digits at `at`, first byte first.
int field_in_order(std::string_view s, std::size_t at) {
  unsigned v = 0;
  // decode_realtime_frame has already checked these digits, so hex_value never yields -1 inside
  // either field helper.
  for (std::size_t k = 0; k < 4; ++k) v = v * 16u + static_cast<unsigned>(hex_value(s[at + k]));
  return to_signed16(v);
}

// Four digits at `at`, second byte first: digits 3, 4, 1, 2 make the value.
int field_swapped(std::string_view s, std::size_t at) {
  // Example: digits "3412" give low 0x34 and high 0x12, so the value is 0x1234.
  const unsigned low = static_cast<unsigned>(hex_value(s[at]) * 16 + hex_value(s[at + 1]));
  const unsigned high = static_cast<unsigned>(hex_value(s[at + 2]) * 16 + hex_value(s[at + 3]));
  return to_signed16(high * 256u + low);
}

}  // namespace

std::optional<RealtimeFrame> decode_realtime_frame(std::string_view line,
                                                   const RealtimeFrameSettings& settings) {
  const std::size_t length = realtime_frame_length(settings.corvane);
  if (line.size() < length) return std::nullopt;
  for (std::size_t k = 0; k < length; ++k)
    if (hex_value(line[k]) < 0) return std::nullopt;

  RealtimeFrame f;
  f.temperature_digit = hex_value(line[0]);
  for (int axis = 0; axis < 3; ++axis) {
    // Example: a count of 40 gives 2 steps, or 0.024 g before the offset; integer division
    // truncates toward zero, so -20 gives -1 step.
    const int v = field_swapped(line, 1 + 4 * static_cast<std::size_t>(axis));
    // The receiver's counts carry 4 bits of noise: whole steps of 16, 0.012 g each.
    f.acc[static_cast<std::size_t>(axis)] = (v / 16) * 0.012 - settings.acc_offset[static_cast<std::size_t>(axis)];
  }
  f.mag[0] = field_in_order(line, 13) / 1100.0;
  f.mag[2] = field_in_order(line, 17) / 980.0;
  f.mag[1] = field_in_order(line, 21) / 1100.0;
  // The long frame replaces both the acceleration and the magnetic values, so acc_offset has no
  // effect on it.
  if (settings.corvane) {
    for (std::size_t axis = 0; axis < 3; ++axis) {
      f.acc[axis] = field_in_order(line, 25 + 4 * axis) / 16384.0;
      f.mag[axis] = field_in_order(line, 37 + 4 * axis) / 1638.4;
    }
  }
  return f;
}

}  // namespace trevant
