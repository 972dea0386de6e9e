// State of the GPS plate: the image window "gps" with a scrollable table of the fixes beside a
// plan view of the track, and its switch and size boxes on the GPS page. The per-fix selection
// and the rotated work copies live in GpsTerrainState (the filter recreates them); the enable
// flags are the fix table's own.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "platform/control.h"

namespace trevant {

struct GpsPlateImage;

// A public map that needs no key, with a marker on the fix.
inline constexpr const char* kDefaultGpsMapAddress =
    "https://www.openstreetmap.org/?mlat={lat}&mlon={lon}#map={zoom}/{lat}/{lon}";  // gps/gps_plate.h (the OpenCV image)

struct GpsPlateState {
  explicit GpsPlateState(platform::ControlRegistry& r)
      : gps_table(r, "gps_table", "GPS manipulation box"),
        gps_width_textbox(r, "gps_width_textbox", "1040"),
        gps_height_textbox(r, "gps_height_textbox", "560"),
        graph_gps_button(r, "graph_gps_button", "Graph GPS"),
        gps_map_button(r, "gps_map_button", "Show GPS map"),
        gps_hide_button(r, "gps_hide_button", "Hide GPS map"),
        gps_map_address_tb(r, "gps_map_address_tb", kDefaultGpsMapAddress) {}
  GpsPlateState(const GpsPlateState&) = delete;
  GpsPlateState& operator=(const GpsPlateState&) = delete;

  platform::CheckBox gps_table;  // the plate is shown while ticked (only with fixes loaded)
  platform::TextBox gps_width_textbox;
  platform::TextBox gps_height_textbox;
  platform::Button graph_gps_button;  // sets gps_graph_clicked
  // The web map: the default browser opens the address made from the template's {lat}, {lon}
  // and {zoom} at the point-to-point fix.
  platform::Button gps_map_button;
  platform::Button gps_hide_button;
  platform::TextBox gps_map_address_tb;
  bool gps_table_val = false;

  int gps_image_width = 1040;
  int gps_image_height = 560;

  std::int64_t coord_ctr = 0;        // fix of the table's first row
  int gps_plate_select_pos = 0;      // scroll position, pixels from the image top
  int line_spacing = 12;             // pixels per table row
  std::int64_t last_toggle = 0;      // fix of the last enable toggle
  bool remove_gps_points = false;    // show the enabled fixes only
  bool join_up_lines = false;
  double gps_rotation = 0;           // radians
  int gps_rot_angle = 230;
  int gps_mag = 10;                  // tenths of the plan view's scale
  int gps_x_offset = 0;
  int gps_y_offset = 0;
  std::int64_t GPS_coords_thinned = 0;
  bool draw_gps_plate_not = false;   // stop drawing the plate

  std::shared_ptr<GpsPlateImage> image;  // made at the first drawing
  // Shows an image in the window "gps" (set where the window is made).
  std::function<void(const GpsPlateImage&)> show;
};

}  // namespace trevant
