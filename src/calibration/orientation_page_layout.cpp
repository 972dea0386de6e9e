// Where the tag orientation controls sit: the orientation page's choice, the heading's axis lists
// and sign buttons on the offsets and orientation page; the "Set" buttons of the pitch and roll
// offsets beside their boxes on the derived-channels page. Every control gets its designer name
// as its tooltip.
#include <string>
#include <vector>

#include "analysis/heading_state.h"
#include "app/app.h"
#include "calibration/calibration_state.h"
#include "calibration/orientation.h"
#include "calibration/orientation_controls.h"

namespace trevant {

void place_orientation_controls(App& app) {
  TagOrientationControls& o = app.calibration.orientation;
  auto place = [](const char* page, const std::vector<platform::PageRow>& rows) {
    for (const auto& r : rows)
      if (r.control) r.control->set_tool_tip(r.control->name());
    platform::place_rows(page, rows);
  };
  const char* ov = "Tag orientation";
  const char* ax = "Heading axes and signs";
  place("tab_offsets", {
                           {&o.orientation_scene_open_groupbox, "", ov, 0},
                           {&o.orientation_scene_ORV_orient, "Turn about Z:", ov, 1},
                           {&o.orientation_scene_ORV_flip1_cb, "", ov, 2},
                           {&o.orientation_scene_ORV_flip2_cb, "", ov, 2},
                           {&o.orientation_scene_ORV_flip3_cb, "", ov, 2},
                           {&o.orientation_scene_apply_button, "", ov, 3},
                           {&o.mag_heading_combo1, "Compass axis 1:", ax, 0},
                           {&o.mag_heading_combo2, "Compass axis 2:", ax, 0},
                           {&o.mag_heading_combo3, "Compass axis 3:", ax, 0},
                           {&o.mag_heading_pitch_combo, "Pitch from:", ax, 1},
                           {&o.mag_heading_roll_combo, "Roll from:", ax, 1},
                           {o.compass_neg_button[0].get(), "Sign of compass axis 1:", ax, 2},
                           {o.compass_neg_button[1].get(), "axis 2:", ax, 2},
                           {o.compass_neg_button[2].get(), "axis 3:", ax, 2},
                           {o.compass_neg_button[3].get(), "pitch:", ax, 2},
                           {o.compass_neg_button[4].get(), "roll:", ax, 2},
                           {&o.compass_6_neg_button, "third axis:", ax, 2},
                       });
  const char* heading = "Heading";
  // Each "Set" right after the box it sets.
  place("tab_derived_channels", {
                                    {&app.heading.compass_heading_pitch_offset_tb, "Pitch offset (degrees):", heading, 1},
                                    {&o.CB1_pitch_offset_button, "", heading, 1},
                                    {&app.heading.compass_heading_roll_offset_tb, "Roll offset (degrees):", heading, 1},
                                    {&o.CB1_roll_offset_button, "", heading, 1},
                                });
}

}  // namespace trevant
