// The rebuild sweep's dispatch: which builder an instance of a type is rebuilt by, in each
// variant of the sweep and in or out of the day and time-of-day mode (`quillan`).
#pragma once

#include <string_view>

namespace trevant {

enum class SweepVariant {
  Standard,      // after smoothing, filters, VeDBA, heading, analogue smoothing, TDO load, categories
  NoDayMode,     // rotations, heading smoothing, resync: the day-mode builders are not used
  NoRose,        // differential channels, PAM: no type 7, no day-mode builders
  ColourBands,   // colour-map bands: no type 7; the pie statistics run inside the sweep
  MarkedEvents,  // new marked events: no types 5, 7, 9 unless the instance keeps only marked events;
                 // the pie statistics before and inside
  TypeTwoOnly,   // quaternion rotation: type 2 alone
  ViewChange,    // the view moved: ranges follow it, type 16 rebuilt, pie statistics per instance
  Load,          // after a load: type 5 first through its facet count, then the standard sweep
};

// The builder's name, or empty when the sweep leaves the type alone.
std::string_view sweep_builder(int type, bool quillan, SweepVariant variant);

// Names of every builder the sweep can call (for the builder table and its tests).
inline constexpr std::string_view kSweepBuilderNames[] = {
    "opengl_1d2d_dotplot_arrays_new_vis_quillan", "opengl_1d2d3d_dotplot_arrays_new_vis_quillan",
    "create_1d2d_hist_new_vis_quillan", "determine_3d_hist_graph_arrays_new_vis_quillan",
    "opengl_1d2d_dotplot_arrays_new_vis", "opengl_1d2d3d_dotplot_arrays_new_vis",
    "calculate_opengl_ball_array_new_vis", "create_1d2d_hist_new_vis",
    "sky_scraper_adjust_range_actual_function_new_vis", "create_osphere_arrays_new_vis", "create_rose_plot_new_vis",
    "determine_3d_hist_graph_arrays_new_vis", "create_gps_graph_arrays_new_vis", "create_dead_reckoned_arrays_new_vis",
    "create_node_to_node_new_vis", "create_parallel_coords", "calculate_dubai_new_vis"};

}  // namespace trevant
