// The small-card formats: `.cap` and `.cat` cards (512-byte sectors of 40 records of 12 bytes:
// acceleration X, Y, Z and a pressure or temperature value, each 24-bit little-endian) and `.brs`
// files (256-byte blocks: a header block, then data blocks of 30 samples with five magnetometer
// blocks and a battery word). Decoders of one unit each, and the analysis of each file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "app/data_store.h"
#include "app/time_table.h"
#include "input/card_format.h"

namespace trevant {

class App;

inline constexpr int kCapRecordsPerSector = 40;
inline constexpr int kCapRecordBytes = 12;
inline constexpr std::size_t kBrsBlockBytes = 256;
inline constexpr int kBrsSamplesPerBlock = 30;

// Decodes the records of one .cap (pressure) or .cat (temperature) sector held in `sector`, of
// which `valid` bytes were read (a short last sector holds fewer records), into the split events
// from store.ctr_1000000, advancing it by the records decoded. Events outside the split are not
// written. Returns the records decoded.
int translate_a_record_acc_pressure_bin_method(const std::uint8_t* sector, std::size_t valid, double scale_acc_to_use,
                                               DataStore& store);
int translate_a_record_acc_temperature_bin_method(const std::uint8_t* sector, std::size_t valid,
                                                  double scale_acc_to_use, DataStore& store);

// Decodes one 256-byte .brs data block into 30 events from store.ctr_1000000 and advances it by
// 30. The acceleration is stored as g x 4096 (the load divides it by the column scale once).
void translate_a_record_brs_file_method(const std::uint8_t* block, double g_range_coeff, DataStore& store);

// Byte of sample j (0 to 29) within a .brs data block.
int brs_sample_offset(int j);

// Events of a .cap/.cat file of `bytes` bytes: only the records present.
std::int64_t cap_cat_events(std::uint64_t bytes);

// What the analysis of a .brs file finds.
struct BrsAnalysis {
  double g_range_coeff = 0;        // 0 when the header's code is not known
  std::optional<std::string> frequency;
  std::int64_t blocks = 0;         // data blocks from block 1 that begin with '9'
  std::int64_t events = 0;
  TimeTableBuilder times;          // one entry per event
  std::string failure;             // why the file was refused (empty when it was not)
};
BrsAnalysis analyse_brs_file(const std::filesystem::path& path);

// The analysis branches of `analyse_textfile` for these files, and the load's decoding of them
// (installed on the application object).
void install_small_cards(App& app);

}  // namespace trevant
