// Writes VELM files for the tests: any version from 2 to 8, with or without timing codes, marked
// events and labels, and hooks to push each field past its limits.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "support/byte_writer.h"

namespace trevant::test {

struct VelmWriter {
  int version = 8;
  std::int32_t origin = 12345;
  int combined_analogue = 0;        // written from version 6
  std::vector<std::int32_t> codes;  // n codes
  std::vector<double> timing;       // N doubles per timing code (pairs for codes 8 and 9)
  std::vector<std::int32_t> marked; // N values, written from version 3
  std::vector<std::string> labels;  // written from version 5
  std::vector<std::string> combined_labels;  // written from version 6, combined_analogue of them
  std::vector<std::vector<double>> records;  // N records of n doubles
  // Values written in place of the true counts (to make hostile files).
  std::optional<std::int32_t> events_written, channels_written, label_count_written;

  std::int64_t events() const { return static_cast<std::int64_t>(records.size()); }
  ByteWriter bytes() const;
  // Byte offset of the first record.
  std::size_t data_start() const;
};

}  // namespace trevant::test
