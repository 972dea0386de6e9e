// The global rotation correction file (.grm): binary, little-endian.
//
//   int32 E                      events of the file the per-event records belong to
//   int32 N                      stored rotations
//   N x 3 int32                  x, y, z of each stored rotation, (int)(degrees x 1,000,000)
//   N x (int32 L, L bytes)       each stored rotation's list text
//   E x (int32, int32)           each event's rotation number (from 1; 0 none) and the
//                                marked-event value (0-9) it was applied for
//
// The reader checks every count against the room it has and the size of the file before it
// reads, and refuses a file whose numbers do not fit.
#pragma once

#include <array>
#include <cstdint>
#include <iosfwd>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "app/data_store.h"

namespace trevant {

inline constexpr double kGrmAngleScale = 1000000.0;
inline constexpr std::int32_t kGrmMaxLabelBytes = 4096;
inline constexpr std::int32_t kGrmMaxMarkedEventValue = 9;

struct GrmDefinitions {
  std::int32_t events = 0;
  std::vector<std::array<std::int32_t, 3>> angles;  // degrees x 1,000,000
  std::vector<std::string> labels;
};

// (int)(degrees x 1,000,000), truncated toward zero and held to the int32 range.
std::int32_t grm_angle(double degrees);

// E, N, the angles and the labels.
std::string encode_grm_head(const GrmDefinitions& d);
// The per-event records of events [from, to) appended to `out`: the rotation number truncated to
// a whole number and the marked-event value.
void append_grm_pairs(std::string& out, std::span<const float> numbers, std::span<const std::int32_t> marks,
                      std::size_t from, std::size_t to);

// Reads the head of a file of `file_size` bytes. Refused (nullopt, `why` says what) when N is
// negative or above `max_rotations`, a label length is negative, above kGrmMaxLabelBytes or past
// the end, E is negative, or the bytes after the labels are not exactly E records.
std::optional<GrmDefinitions> decode_grm_head(std::istream& in, std::uint64_t file_size, std::int32_t max_rotations,
                                              std::string* why);
// Reads the E records that follow the head into numbers and marks (both E long). The records are
// checked first (rotation numbers within 0..rotations, marked-event values within 0..9) and only
// then written, so a refused file leaves both spans as they were.
bool decode_grm_pairs(std::istream& in, std::int32_t rotations, std::span<float> numbers,
                      std::span<std::int32_t> marks, std::string* why);
bool decode_grm_pairs(std::istream& in, std::int32_t rotations, SparseEventArray<float>& numbers,
                      SparseEventArray<std::int32_t>& marks, std::string* why);

}  // namespace trevant
