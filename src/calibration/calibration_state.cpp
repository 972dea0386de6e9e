#include "calibration/calibration_state.h"

namespace trevant {

CalibrationState::CalibrationState(platform::ControlRegistry& r)
    : hour_offset(r, "hour_offset", "7"),
      minute_offset(r, "minute_offset", "22"),
      second_offset(r, "second_offset", "0"),
      time_offset_at_whiteline_cb(r, "time_offset_at_whiteline_cb",
                                  "Set time beginning at left white line, Change date/time before this point to match)"),
      offset_set(r, "offset_set", "Set time for ORV data set from white line"),
      set_zero_time(r, "set_zero_time", "Set time to 00:00:00 from left white line"),
      set_start_date_button(r, "set_start_date_button", "Set start date on Orvalo data") {}

}  // namespace trevant
