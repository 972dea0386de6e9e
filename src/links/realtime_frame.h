// The realtime frame of the wireless receiver: one line of hexadecimal text.
//
//   0       temperature digit d (the temperature channel gets d x 100)
//   1-12    acceleration X, Y, Z: four hex digits each, second byte first
//   13-24   magnetic X, Z, Y: four hex digits each, first byte first
//   25-48   Corvane head only: acceleration X, Y, Z then magnetic X, Y, Z, first byte first
//
// Every 16-bit value is signed (two's complement).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace trevant {

inline constexpr std::size_t kRealtimeFrameLength = 25;
inline constexpr std::size_t kRealtimeCorvaneFrameLength = 49;

struct RealtimeFrame {
  int temperature_digit = 0;       // the first character's value (0-15)
  std::array<double, 3> acc{};     // g, X Y Z
  std::array<double, 3> mag{};     // field units, X Y Z
};

struct RealtimeFrameSettings {
  bool corvane = false;                 // the long frame of the Corvane head
  std::array<double, 3> acc_offset{};   // g, subtracted from the short frame's acceleration
};

// The frame length the settings ask for.
inline std::size_t realtime_frame_length(bool corvane) {
  return corvane ? kRealtimeCorvaneFrameLength : kRealtimeFrameLength;
}

// Decodes one line; nullopt when it is shorter than the frame or a character of the frame is not
// a hexadecimal digit. Characters after the frame are ignored.
std::optional<RealtimeFrame> decode_realtime_frame(std::string_view line,
                                                   const RealtimeFrameSettings& settings);

}  // namespace trevant
