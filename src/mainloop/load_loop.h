// The load loop of a tag card image: the split's sectors are read in large blocks from the first
// data sector on and each is handed to the decoder the decoder table selects, with
// `ctr_1000000` the split event of the sector's first sample. The first data sector's sequence
// marker (bytes 10 and 11) is the reference: the first sector with another marker is older data
// and ends the split. The loop also ends at the end of the file, when the split is full, and
// when the user leaves the program.
#pragma once

#include <cstdint>
#include <functional>

#include "input/sector_decoders.h"

namespace trevant {

class App;

struct LoadLoopResult {
  std::int64_t sectors = 0;    // sectors handed to the decoder
  bool marker_changed = false;  // `flag`: a sector with another sequence marker ended the split
  bool no_decoder = false;      // the selected decoder reads no sectors
  bool unreadable = false;      // the file could not be opened
};

// Sectors per block read.
inline constexpr std::int64_t kLoadBlockSectors = 2048;

// Loads split `split` (counted from 1) of `initial_events_per_file` events into the allocated
// store. `progress` is called every 5,000 sectors with the sectors read so far.
LoadLoopResult load_card_split(App& app, std::int64_t split, DecodeState& state,
                               const std::function<void(std::int64_t)>& progress = {});

}  // namespace trevant
