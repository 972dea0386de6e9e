// State of the 3-D builders on the application object: the instances' pools, the vector store,
// the event selection of the sky-sphere cells with its two controls, the marked-event pie lists,
// the second-smoothing arrays, the undulation pattern, the 2-D strip's vertex arrays, and the
// table of builders the rebuild sweep calls by name.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "app/data_store.h"
#include "gps/dead_reckoning.h"
#include "platform/control.h"
#include "vis3d/builders/cascade.h"
#include "vis3d/builders/dotplot.h"
#include "vis3d/builders/full_mag.h"
#include "vis3d/builders/item_lists.h"
#include "vis3d/builders/kmeans.h"
#include "vis3d/builders/legacy_views.h"
#include "vis3d/builders/marked_stats.h"
#include "vis3d/builders/parallel_node.h"
#include "vis3d/builders/pools.h"
#include "vis3d/builders/urchin.h"

namespace trevant {

class App;

inline constexpr const char* kBuildersSelectionGroup = "Event selection (sky-sphere cells)";

// What the dead-reckoning builder keeps beside the instances, and the hooks of the exports.
struct DrBuilderState {
  // Each slot's integrated track, kept so that a rebuild reuses its rows.
  std::array<DeadReckonedTrack, kVisualisationSlots> tracks;
  // Rows each slot's last build wrote: a shorter build clears the rows it leaves behind.
  std::array<std::int64_t, kVisualisationSlots> rows_written{};
  // gps_dr_correction of the last build: per segment the bearing correction in -180 ... 180
  // degrees and GPS - DR chord in metres.
  std::vector<double> gps_dr_correction;
  double dr_distance = 0, gps_distance = 0;  // the last segment's chords, metres
  // The bearing and range error plot: row 2k the bearing plot, row 2k + 1 the range plot of
  // instance k; 2 values (x, y) and 4 colour values per entry.
  std::array<std::vector<double>, 2 * kVisualisationSlots> dr_bearing_range_error_data;
  std::array<std::vector<float>, 2 * kVisualisationSlots> dr_bearing_range_error_data_colour;
  // Correction hairs of the last build with hairs on: 6 floats (start, end) and 8 colour floats each.
  std::vector<float> dr_correction_hairs_3d, dr_correction_hairs_3d_colour;
  std::int32_t dr_correction_hairs_count = 0;

  // Set by the continuous export: while it runs the split number is not kept (the instance keeps
  // the split the export started from); while it runs across splits an inheriting start takes the
  // end position it stored on the engaged instance.
  bool dr_continuous_export_running = false;
  bool dr_continuous_export_across_splits = false;
  int dr_engaged_instance = -1;  // the export's instance; -1: the instance being built
  // The exports' and bookmark labels' steps after a build (instance slot from 0); empty: none.
  std::function<void(App&, int)> dr_show_bookmark_categs;
  std::function<void(App&, int)> dr_main_array_and_transfer_long_lat_alt;
  // The per-event export array: longitude, latitude, altitude and present flag per event of the
  // split; made at the first transfer.
  std::vector<double> new_3d_dr_array_export;
  // Exports the scene's mouse handlers ask for, run by run_dr_exports on the engaged instance.
  bool export_dr_kml_data_new_vis_go = false;
  bool export_dr_gps_correction_bearing_and_range_go = false;
  bool export_dr_total_track_go = false;
  // The continuous export: the split it started on and the last split it carries the track to.
  std::int64_t dr_continuous_last_split = 0;
  // Hover flags of the dead-reckoning menu's rows (`which_3d_dr_<item>_ready`), by item; the
  // scene mouse sets them, the menu lights the row.
  std::map<std::string, bool, std::less<>> which_3d_dr_ready;
  // Deferred on mouse-down, run on mouse-up for the engaged instance: the track's CSV and the
  // continuous export.
  bool which_3d_dr_export_go = false;
  bool continuous_calc_and_export_to_split_x_dr_go = false;
  // The drift control is selected (a click on its small circle; a right click ends it).
  bool which_3d_dr_wind_control_selected = false;
  // A drag of the engaged view: the press pixel and the view angles then.
  int dr_drag_x0 = 0, dr_drag_y0 = 0;
  float dr_drag_view_angle_x0 = 0, dr_drag_view_angle_z0 = 0;
};

struct BuildersState {
  explicit BuildersState(platform::ControlRegistry& r);
  BuildersState(const BuildersState&) = delete;
  BuildersState& operator=(const BuildersState&) = delete;

  // ---- per-instance pools ----
  BuilderPools pools;
  // An instance whose pools could not be had is refused until its next creation or load.
  std::array<bool, kVisualisationSlots> pools_refused{};
  // How long each instance's last build took (ms; 0 before its first): a build after one that took
  // long draws a frame with the scene's "Building ..." sign first.
  std::array<double, kVisualisationSlots> last_build_ms{};
  // For tests: a pool whose allocation fails as if the system refused it.
  std::string fail_pool_for_tests;

  // ---- event selection ----
  std::vector<std::uint8_t> sky_sphere_selected = std::vector<std::uint8_t>(kSkySphereCells, 1);
  platform::Button opengl_even_select_reset;          // "Reset selection"
  platform::CheckBox opengl_even_invert_select_pads_cb;
  bool opengl_even_invert_select_pads_cb_val = false;

  // ---- dot plots ----
  std::vector<double> opengl_3d_dotplot_array_radius;  // per point: the radius of the heading circle

  // ---- k-means ----
  std::array<float, 4 * kKmeansNodes> kmeans_node_colour = kmeans_node_colours();
  // Random seeds: a fresh source each run (tests inject a fixed one).
  RandomSourceMaker kmeans_random = default_random_source;
  // The marked events as they were before k-means first wrote clusters over them, for "Restore
  // marked events"; empty when nothing is kept. Taken from split `temporary_array_split`.
  std::vector<std::int32_t> temporary_array;
  std::int64_t temporary_array_split = 0;

  // ---- the vector store and what its transfers set ----
  ZeroedArray<double> pass_data;               // 27 per event, see dotplot.h
  std::array<double, 6> wlvector_data{};       // 0, 0, 0, then the acceleration at the left white line

  // ---- marked-event pie statistics ----
  PieLists pie;
  bool first_run = true;
  bool render3d = false;  // the 3-D scene renders (set by the frame)

  // ---- second smoothing and undulation ----
  std::vector<double> opengl_3d_graph_array_new_vis_second_smoothed_acc;  // X, then Y, then Z
  std::vector<double> opengl_3d_graph_array_new_vis_second_pitch_smoothed;
  std::vector<double> opengl_3d_graph_array_new_vis_second_depth_diff;
  std::vector<double> new_3d_undulation_array;
  RandomSourceMaker undulation_random = default_random_source;

  // ---- 2-D strip in the scene ----
  bool enable_2d_trace_cb_val = false;   // the 2-D trace option
  bool which_3d_show_2d_trace = false;   // the strip is shown
  int opengl_3d_width_val = 900;         // scene width in pixels
  std::vector<float> graph_data_d, graph_data_d2, graph_data_d2c;
  std::int64_t graph_data_d2c_count = 0;
  std::vector<float> _3d_2d_amp_offs_sliders;  // the strip's group records
  int which_3d_2d_graphs_controls_locked_val = 0;  // the group the scene's strip controls are locked to
  // The marked-event band starts inside the strip, just above the bookmark band (whose top is -1.31).
  float _3d_marked_events_end1 = -1.11f, _3d_marked_events_end2 = -1.31f;

  // ---- dead reckoning ----
  DrBuilderState dr;

  // ---- the older pages' sky-scraper, ball, orientation colours and capture (and the
  // spherical histogram's main-window values) ----
  LegacyViewsState legacy;

  // ---- the urchin, the low-angle marks, the loop lengths and the distance-selection vector ----
  UrchinState urchin;
  // Shows the urchin's histograms in their image window (the main loop sets it).
  std::function<void(const cv::Mat&)> show_urchin_histograms;

  // ---- the older 3-D plots' channel lists (with the differentials after each processing) ----
  Legacy3dItemLists item_lists;

  // ---- histograms: the main window's copies of the last 1-D/2-D and 3-D histogram built ----
  std::array<double, 6> opengl_3d_graph_array_max_min{}, opengl_3d_graph_array_hist_max_min{},
      opengl_3d_graph_array_full_max_min{};

  // ---- parallel coordinates: the lines of the type-16 instance built last ----
  ParallelLines parallel;

  // ---- the behavioural cascade: roots, sphere lists and node records ----
  CascadeState cascade;

  // ---- builders by name: the sweep and the mouse handlers call through this table; the
  // builders of later types plug themselves in ----
  std::map<std::string, std::function<void(App&, int)>, std::less<>> builder_table;
  bool installed = false;

  // ---- exports and imports the instance menus ask for on mouse-down; the mouse-up runs them
  // for the engaged instance ----
  bool which_3d_roseplot_export_histogram_ready_go = false;
  bool which_3d_export_1d2d_export_1d_graph_and_cumu_freq_go = false;
  bool which_3d_1d2d_find_convex_hull_ready_export_go = false;
  bool export_3d_hist_data_new_vis_go = false;
  bool export_node_to_node_pattern_go = false;
  bool export_bh_structure_go = false;
  bool import_bh_structure_go = false;
  bool export_3d_dotplot_cluster_stats_go = false;
  bool which_3d_mouse_export_3d_point_ready_go = false;
  bool which_3d_1d2d_hist_export_ready_go = false;

  // ---- full magnetometry (type 15): the whole-file load, its spheres and tick marks ----
  FullMagState full_mag;
};

}  // namespace trevant
