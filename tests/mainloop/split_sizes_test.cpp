#include "mainloop/split_sizes.h"

#include <gtest/gtest.h>

#include <string>

#include "input/card_format.h"

namespace trevant {
namespace {

CardFormat format_of(const char* layout) {
  CardFormat f;
  const std::string l = layout;
  if (l == "RWL") f.calc_pressure_on_load = true;
  else if (l == "SWL") f.calc_pressure_mag_on_load = true;
  else if (l == "PWA") f.calc_mini_pressure_on_load = true;
  else if (l == "TWA") f.tivet_acc_mag_temp_pressure_40130404 = true;
  else if (l == "SQA") f.graphene_bendy_sensor = true;
  else if (l == "SPA") f.acc_mag_32gb = true;
  else if (l == "SAU") f.structure_type_SAU = true;
  else if (l == "WPK") f.velkor = true;
  else if (l == "raw") f.raw = true;
  else if (l == "brs") f.brs_file = true;
  return f;
}

TEST(SplitSizes, RoundingTable) {
  struct Case {
    const char* layout;
    std::int64_t file, asked;
    std::int64_t split;
    int divisor;
  };
  const Case cases[] = {
      // The file is shorter than the split: one split holds it, unrounded.
      {"SWL", 500, 1000000, 500, 54},
      {"Generic", 500, 1000000, 500, 54},
      // Rounded down to twice the samples per sector.
      {"SWL", 5000000, 1000000, 999972, 54},
      {"PWA", 5000000, 1000000, 999972, 54},
      {"TWA", 5000000, 1000000, 999972, 54},
      {"SPA", 5000000, 1000000, 999932, 38},
      {"SAU", 5000000, 1000000, 999972, 47},
      {"WPK", 5000000, 1000000, 999922, 43},
      {"RWL", 5000000, 1000000, 999999, 37},  // a multiple of 37
      // .brs blocks of 30 samples: whole blocks and half splits on block boundaries.
      {"brs", 5000000, 1000010, 999960, 30},
      // SQA rounds to its sectors but keeps the divisor.
      {"SQA", 5000000, 1000000, 999960, 54},
      // Already whole sectors, or equal to the file: unchanged.
      {"SWL", 5000000, 108000, 108000, 54},
      {"SWL", 1000000, 1000000, 1000000, 54},
      // A split smaller than one rounding unit becomes one unit, never 0 events.
      {"SWL", 5000, 50, 108, 54},
      {"RWL", 5000, 10, 37, 37},
      // Generic records are not rounded.
      {"Generic", 5000000, 1000001, 1000001, 54},
      // The program's own files load whole.
      {"raw", 5000000, 1000000, 5000000, 54},
      // No events: nothing to load.
      {"SWL", 0, 1000000, 0, 54},
  };
  for (const Case c : cases) {
    const SplitSize s = split_size(c.file, c.asked, format_of(c.layout), 54);
    EXPECT_EQ(s.events_per_split, c.split) << c.layout << " " << c.file << " " << c.asked;
    EXPECT_EQ(s.file_sector_divisor, c.divisor) << c.layout;
  }
}

}  // namespace
}  // namespace trevant
