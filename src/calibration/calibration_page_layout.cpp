// Where the calibration controls sit: the time offsets and the start date on the time and date
// page. Every control gets its designer name as its tooltip.
#include <vector>

#include "app/app.h"
#include "calibration/calibration_ops.h"

namespace trevant {
namespace {
void place(const char* page, const std::vector<platform::PageRow>& rows) {
  for (const auto& r : rows)
    if (r.control) r.control->set_tool_tip(std::string(r.control->name()));
  platform::place_rows(page, rows);
}
}  // namespace

void place_calibration_pages(App& app) {
  CalibrationState& c = app.calibration;
  const char* to = "Time offset";
  place("tab_time_date", {
                             {&c.hour_offset, "Hours:", to, 0},
                             {&c.minute_offset, "Minutes:", to, 0},
                             {&c.second_offset, "Seconds:", to, 0},
                             {&c.time_offset_at_whiteline_cb, "", to, 1},
                             {&c.offset_set, "", to, 2},
                             {&c.set_zero_time, "", to, 3},
                             {&c.set_start_date_button, "", "Recording date", 1},
                         });
}

}  // namespace trevant
