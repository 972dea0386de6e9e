// The GPS page's scene settings: how the track and the elevation mesh are coloured and shown in
// the 3-D scene, the depth-as-altitude and scale-down sliders that reshape the track vertices, the
// sea roughness of the mesh, and the remembered colour map of each environment column. Their
// caches are rows of the control cache table (gps_plate_ops.cpp); the values that reshape the
// track land in GpsTerrainState's plain fields, which the vertex code reads.
#pragma once

#include <array>
#include <string>

#include "gps/fix_table.h"
#include "platform/control.h"

namespace trevant {

struct GpsSceneControls {
  explicit GpsSceneControls(platform::ControlRegistry& r)
      : opengl_gps_colour_full_range(r, "opengl_gps_colour_full_range", "Colour over the whole track"),
        opengl_gps_colour_by_cb(r, "opengl_gps_colour_by_cb", "Colour the track by the list's value"),
        opengl_gps_colourmap_dyn_cb(r, "opengl_gps_colourmap_dyn_cb", "Dynamic track colour map"),
        opengl_gps_elevation_cb(r, "opengl_gps_elevation_cb", "Show the elevation mesh"),
        opengl_gps_elevation_solid_cb(r, "opengl_gps_elevation_solid_cb", "Solid"),
        opengl_gps_elevation_shaded_cb(r, "opengl_gps_elevation_shaded_cb", "Shaded"),
        opengl_gps_elevation_colourmap_dyn_cb(r, "opengl_gps_elevation_colourmap_dyn_cb", "Dynamic mesh colour map"),
        opengl_gps_elevation_black_grid_cb(r, "opengl_gps_elevation_black_grid_cb", "Black grid"),
        opengl_gps_elevation_transparent_cb(r, "opengl_gps_elevation_transparent_cb", "Transparent"),
        opengl_gps_elevation_underside_cb(r, "opengl_gps_elevation_underside_cb", "Underside"),
        opengl_gps_elevation_wireframe_cb(r, "opengl_gps_elevation_wireframe_cb", "Wireframe"),
        opengl_gps_elevation_full_shadow_cb(r, "opengl_gps_elevation_full_shadow_cb", "Full shadow"),
        opengl_gps_environ_colour_bar_cb(r, "opengl_gps_environ_colour_bar_cb", "Environment colour bar"),
        opengl_gps_elevation_grid_thinning_slider(r, "opengl_gps_elevation_grid_thinning_slider", 1, 50, 1),
        opengl_gps_rotate_x(r, "opengl_gps_rotate_x", 0, 3600, 0),
        opengl_gps_rotate_z(r, "opengl_gps_rotate_z", 0, 3600, 0),
        opengl_gps_altitude_by_depth_cb(r, "opengl_gps_altitude_by_depth_cb", "Depth as altitude"),
        opengl_gps_altitude_by_depth_and_land_cb(r, "opengl_gps_altitude_by_depth_and_land_cb",
                                                 "Keep the fixes' heights over an elevation grid"),
        opengl_gps_altitude_by_depth_slider(r, "opengl_gps_altitude_by_depth_slider", 1, 1000, 1),
        opengl_gps_elevation_scale_down_slider(r, "opengl_gps_elevation_scale_down_slider", 1, 10000, 1),
        opengl_gps_elevation_sea_roughness_slider(r, "opengl_gps_elevation_sea_roughness_slider", 0, 100, 0),
        gps_tortuosity_cb(r, "gps_tortuosity_cb", "Tortuosity"),
        gps_tortuosity_window_tb(r, "gps_tortuosity_window_tb", "10") {}
  GpsSceneControls(const GpsSceneControls&) = delete;
  GpsSceneControls& operator=(const GpsSceneControls&) = delete;

  // Track colour.
  platform::CheckBox opengl_gps_colour_full_range;
  platform::CheckBox opengl_gps_colour_by_cb;  // colour by the entry of opengl_gps_colour
  platform::CheckBox opengl_gps_colourmap_dyn_cb;
  // Elevation mesh.
  platform::CheckBox opengl_gps_elevation_cb;
  platform::CheckBox opengl_gps_elevation_solid_cb;
  platform::CheckBox opengl_gps_elevation_shaded_cb;
  platform::CheckBox opengl_gps_elevation_colourmap_dyn_cb;
  platform::CheckBox opengl_gps_elevation_black_grid_cb;
  platform::CheckBox opengl_gps_elevation_transparent_cb;
  platform::CheckBox opengl_gps_elevation_underside_cb;
  platform::CheckBox opengl_gps_elevation_wireframe_cb;
  platform::CheckBox opengl_gps_elevation_full_shadow_cb;
  platform::CheckBox opengl_gps_environ_colour_bar_cb;
  platform::TrackBar opengl_gps_elevation_grid_thinning_slider;  // every n-th grid line
  platform::TrackBar opengl_gps_rotate_x, opengl_gps_rotate_z;   // tenths of a degree
  // Track heights.
  platform::CheckBox opengl_gps_altitude_by_depth_cb;
  platform::CheckBox opengl_gps_altitude_by_depth_and_land_cb;
  platform::TrackBar opengl_gps_altitude_by_depth_slider;     // depth (m) per scene unit
  platform::TrackBar opengl_gps_elevation_scale_down_slider;  // height (m) per scene unit
  platform::TrackBar opengl_gps_elevation_sea_roughness_slider;
  // Tortuosity.
  platform::CheckBox gps_tortuosity_cb;
  platform::TextBox gps_tortuosity_window_tb;  // fixes

  // Caches of the settings that only the drawing reads (the reshaping ones are GpsTerrainState's).
  bool opengl_gps_colour_full_range_val = false, opengl_gps_colour_by_cb_val = false,
       opengl_gps_colourmap_dyn_cb_val = false, opengl_gps_elevation_cb_val = false,
       opengl_gps_elevation_solid_cb_val = false, opengl_gps_elevation_shaded_cb_val = false,
       opengl_gps_elevation_colourmap_dyn_cb_val = false, opengl_gps_elevation_black_grid_cb_val = false,
       opengl_gps_elevation_transparent_cb_val = false, opengl_gps_elevation_underside_cb_val = false,
       opengl_gps_elevation_wireframe_cb_val = false, opengl_gps_elevation_full_shadow_cb_val = false,
       opengl_gps_environ_colour_bar_cb_val = false, gps_tortuosity_cb_val = false;
  int opengl_gps_elevation_grid_thinning_slider_val = 1;
  int opengl_gps_rotate_x_val = 0, opengl_gps_rotate_z_val = 0;
  int opengl_gps_colour_val = -1, opengl_gps_colourmap_val = -1, opengl_gps_elevation_colourmap_combo_val = -1;
  std::string gps_tortuosity_window_tb_val = "10";

  // The environment columns: the column chosen in gps_environ_combo, and per column the colour map
  // (an index of gps_environ_col_combo, -1 none) and the dynamic flag, cleared at each GPS load.
  int gps_environ_combo_val = -1;
  int gps_environ_col_combo_val = -1;
  bool gps_environ_col_dyn_cb_val = false;
  std::array<int, kGpsEnvironColumns> gps_environ_colourmap{-1, -1, -1, -1, -1, -1};
  std::array<bool, kGpsEnvironColumns> gps_environ_dyn{};
};

}  // namespace trevant
