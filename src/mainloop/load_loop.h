// The load loop of a tag card image: the split's sectors are read in large blocks from the first
// data sector on and each is handed to the decoder the decoder table selects, with
// `ctr_1000000` the split event of the sector's first sample. The first data sector's sequence
// marker (bytes 10 and 11) is the reference: the first sector with another marker is older data
// and ends the split. The loop also ends at the end of the file and when the split is full.
//
// The loader works in steps, so that the main loop can decode a large split over several passes
// and keep the windows alive (and notice the user leaving) in between.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

#include "input/generic_records.h"
#include "input/sector_decoders.h"

namespace trevant {

class App;

struct LoadLoopResult {
  std::int64_t sectors = 0;     // sectors handed to the decoder
  bool marker_changed = false;  // `flag`: a sector with another sequence marker ended the split
  bool no_decoder = false;      // the selected decoder reads no sectors
  bool unreadable = false;      // the file could not be opened or holds no data sector
};

// Sectors per block read.
inline constexpr std::int64_t kLoadBlockSectors = 2048;
// The progress bar moves every this many sectors.
inline constexpr std::int64_t kLoadProgressStep = 5000;

class CardSplitLoader {
 public:
  CardSplitLoader();
  ~CardSplitLoader();

  // Prepares the load of split `split` (counted from 1) into the allocated store. False when
  // there is nothing to decode (see result()).
  bool begin(App& app, std::int64_t split);
  // Decodes up to `max_sectors` more sectors; true once the split is complete.
  bool step(App& app, DecodeState& state, std::int64_t max_sectors);
  // Progress in percent of the sectors the split needs.
  int percent() const;
  bool finished() const { return finished_; }
  // The fix counter of the GPS marks of a generic card's records.
  const GpsMarkCounter& gps_counter() const { return gps_counter_; }
  const LoadLoopResult& result() const { return result_; }

 private:
  struct FileCloser {
    void operator()(std::FILE* f) const;
  };
  std::unique_ptr<std::FILE, FileCloser> file_;
  std::vector<std::uint8_t> block_;
  LoadLoopResult result_;
  Decoder decoder_ = Decoder::None;
  std::uint8_t marker_ = 0, marker2_ = 0;
  std::int64_t sector_ = 0;  // next sector of the data to read
  std::int64_t needed_ = 0;  // sectors the split needs
  std::int64_t done_ = 0;
  bool finished_ = true;

  // Inputs read in units other than structure-coded sectors: generic records (sectors of
  // records from byte 1024), .cap/.cat sectors (from byte 0) and .brs blocks (from byte 256).
  bool begin_units(App& app, std::int64_t split);
  bool step_units(App& app, DecodeState& state, std::int64_t stop);
  bool units_ = false;
  bool recovery_ = false;  // a recovered card: record 7 of a sector is not held to the markers
  std::uint64_t first_offset_ = kFirstDataSectorOffset;
  std::size_t unit_bytes_ = kSectorBytes;
  int per_unit_ = 0;
  std::int64_t split_first_event_ = 0;
  std::unique_ptr<GpsMarker> gps_;
  GpsMarkCounter gps_counter_;
};

// The whole split in one go (tests and tools).
LoadLoopResult load_card_split(App& app, std::int64_t split, DecodeState& state);

}  // namespace trevant
