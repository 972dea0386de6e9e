// Counters and flags of the live links and the sound export that hold from start-up.
#pragma once

#include <cstdint>

namespace trevant {

struct LinksState {
  int sound_export_counter = 0;                   // number of the next sound dump file
  int realtime_average_position_counter = 0;      // ring position of the realtime averages
  std::int64_t realtime_calibration_index = 0;    // next event of the realtime capture
  bool realtime_calibration_running = false;
};

}  // namespace trevant
