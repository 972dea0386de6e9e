// The size of a split. One split holds the whole file when the file is shorter than the chosen
// split. Otherwise the split of a structure-coded card is rounded down to whole sectors, to a
// multiple of twice the samples per sector (37 for RWL), so that every split and half split
// starts on a sector boundary; a split shorter than one such unit becomes one unit, never 0.
// The program's own .raw files load whole.
#pragma once

#include <cstdint>

namespace trevant {

struct CardFormat;
class App;

struct SplitSize {
  std::int64_t events_per_split = 0;  // 0: nothing to load
  int file_sector_divisor = 54;       // samples per sector of the layout
};

// events_in_file: `textBox4`; events_per_split: `eventsperfile` as the analysis reads it
// (positive); divisor: the current `file_sector_divisor`.
SplitSize split_size(std::int64_t events_in_file, std::int64_t events_per_split, const CardFormat& format,
                     int divisor);

// Applies split_size to the application object: `eventsperfile` shows the split size and
// `file_sector_divisor` takes the layout's samples per sector. Returns the split size (0 when the
// file holds no events).
std::int64_t set_split_size(App& app);

// The split size the next load will use (what set_split_size would give), changing nothing.
std::int64_t next_split_size(const App& app);

}  // namespace trevant
