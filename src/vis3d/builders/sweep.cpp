/*
 * Chooses, by name, the builder the rebuild sweep runs for an instance type. The variant's
 * exclusions are checked first. Then the day-mode table is used when quillan is set and the
 * variant allows it; otherwise the standard table is used. Under the day-mode table only types 1,
 * 2, 4 and 8 have a builder, so, for example, type 9 with quillan in Standard gets nothing, while
 * in NoDayMode it gets create_gps_graph_arrays_new_vis.
 */
#include "vis3d/builders/sweep.h"

namespace trevant {
namespace {

// NoDayMode and NoRose are missing here, so those variants use the standard table even with
// quillan set.
bool day_mode_allowed(SweepVariant v) {
  return v == SweepVariant::Standard || v == SweepVariant::ColourBands || v == SweepVariant::MarkedEvents ||
         v == SweepVariant::TypeTwoOnly || v == SweepVariant::ViewChange || v == SweepVariant::Load;
}

bool excluded(int type, SweepVariant v) {
  switch (v) {
    case SweepVariant::NoRose:
    case SweepVariant::ColourBands:
      return type == 7;
    case SweepVariant::MarkedEvents:
      // Types 5, 7 and 9 are left out of the marked-events sweep.
      return type == 5 || type == 7 || type == 9;
    case SweepVariant::TypeTwoOnly:
      return type != 2;
    default:
      return false;
  }
}

}  // namespace

std::string_view sweep_builder(int type, bool quillan, SweepVariant variant) {
  if (excluded(type, variant)) return {};
  if (quillan && day_mode_allowed(variant)) {
    switch (type) {
      case 1: return "opengl_1d2d_dotplot_arrays_new_vis_quillan";
      case 2: return "opengl_1d2d3d_dotplot_arrays_new_vis_quillan";
      case 4: return "create_1d2d_hist_new_vis_quillan";
      case 8: return "determine_3d_hist_graph_arrays_new_vis_quillan";
      default: return {};
    }
  }
  switch (type) {
    case 1: return "opengl_1d2d_dotplot_arrays_new_vis";
    case 2:
    // Types 2 and 12 share one builder.
    case 12: return "opengl_1d2d3d_dotplot_arrays_new_vis";
    case 3: return "calculate_opengl_ball_array_new_vis";
    case 4: return "create_1d2d_hist_new_vis";
    case 5: return "sky_scraper_adjust_range_actual_function_new_vis";
    case 6: return "create_osphere_arrays_new_vis";
    case 7: return "create_rose_plot_new_vis";
    case 8: return "determine_3d_hist_graph_arrays_new_vis";
    case 9: return "create_gps_graph_arrays_new_vis";
    case 11: return "create_dead_reckoned_arrays_new_vis";
    // Type 16 is rebuilt only when the view changes; every other variant leaves it alone.
    case 16: return variant == SweepVariant::ViewChange ? "create_parallel_coords" : std::string_view{};
    case 50: return "create_node_to_node_new_vis";
    default: return {};
  }
}

}  // namespace trevant
