// State of the 3-D visualisation model: the instance table (`myViz`), the axis-label counts,
// the colour-map bank with its definitions and working map, the colour-map designer's controls
// and the map lists of the instance menus and older 3-D pages, and the 2-D strip's group records.
//
// Controls of a series (`opengl_colourmap_red_slider_1` ... `_7`, the green and blue ones, the
// position sliders `opengl_colourmap_horiz_track1` ... `5`) are held in arrays; the control names
// are the designer names.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/control.h"
#include "vis3d/model/colourmaps.h"
#include "vis3d/model/labels.h"
#include "vis3d/model/older_3d_pages.h"
#include "vis3d/model/strip_groups.h"
#include "vis3d/model/vis_table.h"

namespace trevant {

class App;

inline constexpr const char* kColourmapPage = "tab_colourmap_gen";
inline constexpr const char* kVis3dViewPage = "tab_3d_view";
inline constexpr const char* kUserDefinedName = "User defined name";
inline constexpr const char* kOverwriteColourmapQuestion = "Overwrite existing colourmap file? (";
inline constexpr const char* kColourmapImportRefused = "Colour-map file not imported: ";
inline constexpr const char* kColourmapFilterName = "Colourmap CSV files (*.csv)";
inline constexpr int kColourmapPositionStarts[kColourmapPositions] = {166, 333, 500, 666, 833};
inline constexpr int kColourmapStopStart = 128;

struct VisModelState {
  explicit VisModelState(platform::ControlRegistry& r);
  ~VisModelState();
  VisModelState(const VisModelState&) = delete;
  VisModelState& operator=(const VisModelState&) = delete;

  // ---- the instance table ----
  VisTable myViz;  // kVisualisationSlots records, all zero at start
  int myVizCreated = 0;       // slots 0 ... myVizCreated - 1 are the instances
  int which_3d_engaged = 0;   // 1-based engaged instance; 0 none
  bool opengl_new_system_enable = false;  // the instance-based 3-D system is on
  std::array<std::string, kVisualisationNames> visualisation_names{};

  // ---- axis labels: counts the scene's wheel reads ----
  int opengl_1d2d_hist_x_labels = 52;
  int opengl_1d2d_hist_y_labels = 50;
  int opengl_3d_dot_x_labels = 51;
  int opengl_3d_dot_y_labels = 51;
  int opengl_3d_dot_z_labels = 50;
  int opengl_3d_hist_xyz_labels = 48;
  int opengl_3d_dotplot_colour_labels = 51;
  int opengl_3d_ball_colour_labels = 49;
  int opengl_1d2d_dotplot_colour_labels = 50;
  void set_label_counts(const LabelCounts& c);

  // ---- colour maps ----
  std::vector<double> colourmap_bank_array;        // kColourmapBankValues, made at each load
  std::vector<double> colourmap_bank;              // the working map, kColourmapValues
  // Counts the writes of the bank and the working map: each writer makes sure of the arrays first
  // (ensure_colourmap_arrays), which counts. What was drawn from them stays only while it is unchanged.
  std::uint64_t colourmap_bank_writes = 0;
  std::vector<std::int32_t> colourmap_gen_values;  // 50 definitions, made at each load
  int colourmaps_global_count = 0;  // entries of the designer's list
  bool colourmap_name_set = false;  // a name was typed in the scene's designer
  ColourmapPreview colourmap_preview_lines;  // the page's preview, redrawn with the working map
  platform::Signal colourmap_preview_changed;

  // Designer page: 21 stop sliders (0-255) and 5 position sliders (0-999) with their caches.
  std::array<std::unique_ptr<platform::TrackBar>, kColourmapStops> opengl_colourmap_red_slider, opengl_colourmap_green_slider,
      opengl_colourmap_blue_slider;
  std::array<std::unique_ptr<platform::TrackBar>, kColourmapPositions> opengl_colourmap_horiz_track;
  std::array<int, kColourmapStops> opengl_colourmap_red_slider_val{}, opengl_colourmap_green_slider_val{},
      opengl_colourmap_blue_slider_val{};
  std::array<int, kColourmapPositions> opengl_colourmap_horiz_track_val{};
  platform::TextBox opengl_colourmap_maps_tb;
  platform::ComboBox opengl_colourmap_combo;
  int opengl_colourmap_combo_val = 0;
  platform::Button opengl_colourmap_add_new;
  platform::Button opengl_colourmap_export;
  platform::Button opengl_colourmap_import;
  // The map lists of the instance menus and older 3-D pages, by bank position.
  platform::ComboBox opengl_1d2d_dotplot_colourmap, opengl_dubai_colourmap, opengl_3d_dotplot_colourmap,
      opengl_ball_colourmap, opengl_osphere_col_map_combo, opengl_2dhist_colourmap_select,
      opengl_3dhist_colourmap_select, opengl_dubai_toppad_colourmap, opengl_gps_colourmap,
      opengl_gps_elevation_colourmap_combo, gps_environ_col_combo, opengl_tort_colourmap,
      opengl_urchin_colourmap_select;
  // Where the page shows the working map's preview (the view draws it inside this panel).
  platform::Panel colourmap_preview_panel;
  // The 14 lists, the designer's first.
  std::array<platform::ComboBox*, 14> colourmap_lists();
  // The designer's current settings as a map definition (the 26 cached values).
  ColourmapDefinition designer_definition() const;

  // ---- hooks into the builders and older pages (empty until those are built) ----
  // Rebuilds instance k by its type (the 3-D builders' sweep).
  std::function<void(App&, int)> rebuild_instance;
  // Marked-event statistics of the instances.
  std::function<void(App&)> create_marked_events_new_vis;
  // The older 3-D pages' dynamic colours, each run when its page option is on. (The older 1-D/2-D
  // dot plot has no colour builder of its own: its instance type colours itself.)
  std::function<void(App&)> opengl_1d2d3d_dotplot_colour_arrays, calculate_opengl_ball_colour_array,
      create_osphere_array_colour;
  // The page options that ask for them (set by their pages).
  bool opengl_3d_dotplot_dynamic_colourmap_cb_val = false, opengl_ball_colour_cb_val = false,
       opengl_osphere_cb_val = false;

  // ---- the 2-D strip ----
  std::vector<std::int32_t> _3d_2d_smoothing_channels;  // group names as glyph strings, 5,000
  int _3d_2d_amp_offs_sliders_fields = 31;     // entries per group record
  int which_3d_2d_graphs_controls_total = 21;  // channel groups of the 2-D strip
  std::vector<std::uint8_t> _3d_2d_channels_enabled;  // one byte per group, 5,000, made at each load
  // The values table's groups: names, shown (0 hidden, 1 shown, 2 highlighted), as integers.
  std::vector<std::string> _3d_2d_overlay_display_select_list;
  std::vector<std::int32_t> _3d_2d_overlay_display_select_list_selected;
  std::vector<std::uint8_t> _3d_2d_overlay_display_select_list_selected_integer;
  std::array<bool, kTraceFlags> _2d_trace_flags{};  // all on at the start of the analysis

  // ---- the instance lifecycle and the older 3-D pages ----
  InstanceScene scene;
  // What the last animation frame (the grow, the line-up) cost, in seconds: the next animation's
  // first guess of what its frames cost.
  double animation_frame_s = 0;
  Older3dPages older;

  // Writes the placements of the colour-map page's controls.
  void place_controls();
};

}  // namespace trevant
