/*
 * Builds the 3-D model's state. The constructor registers each designer control with the registry
 * under its designer name. It gives each slider and its integer cache the same start value and
 * offers the three built-in maps in all 14 colour-map lists. Only then does it draw the page's
 * preview and place the controls. `designer_definition` packs the 26 caches, not the sliders, into
 * a map definition, so a slider change reaches the preview only once its cache is updated.
 * `set_label_counts` copies nine axis-label counts from a `LabelCounts` record.
 */
#include "vis3d/model/vis_model_state.h"

#include "vis3d/model/visualisation.h"

namespace trevant {

using namespace platform;

namespace {

// Makes one colour-stop slider with range 0-255, starting at kColourmapStopStart and using its own
// name as tool tip. For colour "red" and k = 3 the name is `opengl_colourmap_red_slider_3`.
std::unique_ptr<TrackBar> stop_slider(ControlRegistry& r, const char* colour, int k) {
  auto bar = std::make_unique<TrackBar>(r, std::string("opengl_colourmap_") + colour + "_slider_" + std::to_string(k),
                                        0, 255, kColourmapStopStart);
  bar->set_tool_tip(bar->name());
  return bar;
}

}  // namespace

VisModelState::VisModelState(ControlRegistry& r)
    : myViz(kVisualisationSlots),
      opengl_colourmap_maps_tb(r, "opengl_colourmap_maps_tb", kUserDefinedName),
      opengl_colourmap_combo(r, "opengl_colourmap_combo"),
      opengl_colourmap_add_new(r, "opengl_colourmap_add_new", "Store current map"),
      opengl_colourmap_export(r, "opengl_colourmap_export", "Export map"),
      opengl_colourmap_import(r, "opengl_colourmap_import", "Import map"),
      opengl_1d2d_dotplot_colourmap(r, "opengl_1d2d_dotplot_colourmap"),
      opengl_dubai_colourmap(r, "opengl_dubai_colourmap"),
      opengl_3d_dotplot_colourmap(r, "opengl_3d_dotplot_colourmap"),
      opengl_ball_colourmap(r, "opengl_ball_colourmap"),
      opengl_osphere_col_map_combo(r, "opengl_osphere_col_map_combo"),
      opengl_2dhist_colourmap_select(r, "opengl_2dhist_colourmap_select"),
      opengl_3dhist_colourmap_select(r, "opengl_3dhist_colourmap_select"),
      opengl_dubai_toppad_colourmap(r, "opengl_dubai_toppad_colourmap"),
      opengl_gps_colourmap(r, "opengl_gps_colourmap"),
      opengl_gps_elevation_colourmap_combo(r, "opengl_gps_elevation_colourmap_combo"),
      gps_environ_col_combo(r, "gps_environ_col_combo"),
      opengl_tort_colourmap(r, "opengl_tort_colourmap"),
      opengl_urchin_colourmap_select(r, "opengl_urchin_colourmap_select"),
      colourmap_preview_panel(r, "colourmap_preview_panel"),
      older(r) {
  // Names are 1-based (k + 1) while the array index is 0-based, so array slot 0 holds `_slider_1`.
  for (int k = 0; k < kColourmapStops; ++k) {
    opengl_colourmap_red_slider[static_cast<std::size_t>(k)] = stop_slider(r, "red", k + 1);
    opengl_colourmap_green_slider[static_cast<std::size_t>(k)] = stop_slider(r, "green", k + 1);
    opengl_colourmap_blue_slider[static_cast<std::size_t>(k)] = stop_slider(r, "blue", k + 1);
  }
  // The position sliders run 0-999 and start at 166, 333, 500, 666 and 833. These already keep the
  // rising order 1 <= track 1 < ... < track 5 <= 998 that the position hold enforces.
  for (int k = 0; k < kColourmapPositions; ++k) {
    auto bar = std::make_unique<TrackBar>(r, "opengl_colourmap_horiz_track" + std::to_string(k + 1), 0, 999,
                                          kColourmapPositionStarts[k]);
    bar->set_tool_tip(bar->name());
    opengl_colourmap_horiz_track[static_cast<std::size_t>(k)] = std::move(bar);
  }
  // The caches start equal to the sliders' start values, so the first preview, drawn from the
  // caches, matches what the page shows.
  opengl_colourmap_red_slider_val.fill(kColourmapStopStart);
  opengl_colourmap_green_slider_val.fill(kColourmapStopStart);
  opengl_colourmap_blue_slider_val.fill(kColourmapStopStart);
  for (int k = 0; k < kColourmapPositions; ++k)
    opengl_colourmap_horiz_track_val[static_cast<std::size_t>(k)] = kColourmapPositionStarts[k];

  // Every list offers the three built-in maps, so a list's index is the map's bank position.
  for (ComboBox* c : colourmap_lists()) {
    c->set_tool_tip(c->name());
    c->set_items({kBuiltInColourmapNames[0], kBuiltInColourmapNames[1], kBuiltInColourmapNames[2]});
    c->set_selected_index(0);
  }
  for (Control* c : {static_cast<Control*>(&opengl_colourmap_maps_tb), static_cast<Control*>(&opengl_colourmap_add_new),
                     static_cast<Control*>(&opengl_colourmap_export), static_cast<Control*>(&opengl_colourmap_import)})
    c->set_tool_tip(c->name());
  // This must follow the cache fills: designer_definition reads the caches, and before them it
  // would read zeros.
  colourmap_preview_lines = colourmap_preview(designer_definition());
  place_controls();
}

// These are pointers into this object, usable only while it lives; copying is deleted, so a copy
// can't hold stale pointers. The designer's list comes first.
std::array<ComboBox*, 14> VisModelState::colourmap_lists() {
  return {&opengl_colourmap_combo,         &opengl_1d2d_dotplot_colourmap,     &opengl_dubai_colourmap,
          &opengl_3d_dotplot_colourmap,    &opengl_ball_colourmap,             &opengl_osphere_col_map_combo,
          &opengl_2dhist_colourmap_select, &opengl_3dhist_colourmap_select,    &opengl_dubai_toppad_colourmap,
          &opengl_gps_colourmap,           &opengl_gps_elevation_colourmap_combo, &gps_environ_col_combo,
          &opengl_tort_colourmap,          &opengl_urchin_colourmap_select};
}

// The layout is seven stops of interleaved red, green and blue in cells 0-20, then the five
// positions in cells 21-25. For example, the green of stop 3 (k = 2) goes to d[7], and position 2
// (k = 1) goes to d[22].
ColourmapDefinition VisModelState::designer_definition() const {
  ColourmapDefinition d{};
  for (std::size_t k = 0; k < kColourmapStops; ++k) {
    d[3 * k] = opengl_colourmap_red_slider_val[k];
    d[3 * k + 1] = opengl_colourmap_green_slider_val[k];
    d[3 * k + 2] = opengl_colourmap_blue_slider_val[k];
  }
  for (std::size_t k = 0; k < kColourmapPositions; ++k) d[21 + k] = opengl_colourmap_horiz_track_val[k];
  return d;
}

// Nine counts are copied. Fields the record doesn't name keep their values.
void VisModelState::set_label_counts(const LabelCounts& c) {
  opengl_1d2d_hist_x_labels = c.opengl_1d2d_hist_x_labels;
  opengl_1d2d_hist_y_labels = c.opengl_1d2d_hist_y_labels;
  opengl_3d_hist_xyz_labels = c.opengl_3d_hist_xyz_labels;
  opengl_3d_dot_x_labels = c.opengl_3d_dot_x_labels;
  opengl_3d_dot_y_labels = c.opengl_3d_dot_y_labels;
  opengl_3d_dot_z_labels = c.opengl_3d_dot_z_labels;
  opengl_3d_dotplot_colour_labels = c.opengl_3d_dotplot_colour_labels;
  opengl_3d_ball_colour_labels = c.opengl_3d_ball_colour_labels;
  opengl_1d2d_dotplot_colour_labels = c.opengl_1d2d_dotplot_colour_labels;
}

VisModelState::~VisModelState() = default;

}  // namespace trevant
