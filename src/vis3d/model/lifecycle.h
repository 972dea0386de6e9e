// The instance lifecycle as kernels over the record and plain arrays: the set-up of a new
// instance, the grow and line-up steps, the morph between two builds, the instance menu's hover,
// hold and selection flags, the urchin's facet count and the older 2-D histogram's grid CSV.
// The operations over the application object (instance_ops.h) gather their inputs and call these.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "vis3d/model/visualisation.h"

namespace trevant {

inline constexpr int kParallelCoordinatesType = 16;
inline constexpr int kKmeansClusterNames = 200;
inline constexpr int kLineUpSteps = 25;
inline constexpr double kGrowStep = 0.05, kGrowEnd = 0.7;

// The arguments of `create_new_visualisation`.
struct CreationRequest {
  int type = 0;  // which_3d_main_menu_selected
  bool marked_events_tf = false;
  int marked_events_val = 0;
  bool assign_axes = false;
  int assign_axis_1 = 0, assign_axis_2 = 0, assign_axis_3 = 0;
  bool y_axis_enabled = true;
  bool kmeans_is_consecutive_visual = false;
  bool bearing_error_roseplot = false;
};

// What the creation reads from the scene and the main window.
struct CreationContext {
  int slot = 0;  // the new instance's slot, from 0
  std::int32_t left_extreme = 0, right_extreme = 0;  // the view range of the split
  std::int32_t last_split_event = 0;
  int scene_width = 0, scene_height = 0;  // pixels
  int click_x = 0, click_y = 0;           // the click that opened the main menu
  bool quillan = false;
  int quillan_columns = 0;  // columns of the day and time-of-day input
  bool background_mag_sphere_hovered = false;
  std::int32_t device_24_orientation = 0, device_orientation_selection = 0;
};

// Steps 2-5 and 7-10 of the creation on the record of the new slot: type, range, creation values,
// position from the click, rotation-sphere size, name, filters, axis channels and histogram axes.
void set_up_new_instance(Visualisation& v, const CreationRequest& request, const CreationContext& context);
// The rotation-sphere size a new instance of `type` takes.
float creation_sphere_size(int type);
// Pixel position of a scene position (`screen_x`, `screen_y`).
void place_on_screen(Visualisation& v, int scene_width, int scene_height);

// The scales of the grow after a creation: 0, 0.05, ... while below 0.7.
std::vector<float> grow_scales();

// Line-up targets of n instances: x, y and scale of instance i.
struct LineUpTarget {
  double pos_x = 0, pos_y = 0;
  float scale = 0;
};
std::vector<LineUpTarget> line_up_targets(int n);

// The morph weight of the origin at progress p (0-100).
double morph_weight(double p);
// shown[i] = target[i] + (origin[i] - target[i]) * w over the first n values (n held to the
// three spans' sizes). Returns the values blended.
std::size_t blend_values(std::span<double> shown, std::span<const double> origin, std::span<const double> target,
                         std::size_t n, double w);
// The same into int32 cells, rounded; returns the values blended.
std::size_t blend_cells(std::span<std::int32_t> shown, std::span<const double> origin, std::span<const double> target,
                        double w);

// ---- the instance menu's flags ----
// Every hover (`_ready`), hold (`_hold`) and selection (`_selected`) flag of the instance menu.
// The frame's menus read them, the scene's mouse handlers set them, and one reset clears them:
// a flag added here is cleared with the others.
#define TREVANT_INSTANCE_MENU_FLAGS(X)                                                                   \
  X(which_3d_reset_ready) X(which_3d_sphere_ready) X(which_3d_vector_ready) X(which_3d_cogs_ready)        \
  X(which_3d_selected_ready1) X(which_3d_selected_ready2) X(which_3d_selected_ready3)                     \
  X(which_3d_selected_ready4) X(which_3d_selected_ready5) X(which_3d_height_ready) X(which_3d_quads_ready) \
  X(which_3d_xyz_ready) X(which_3d_tracking_ready) X(which_3d_jump_to_data_ready) X(which_3d_delete_ready) \
  X(which_3d_cascade_root_ready) X(which_3d_channel_x_ready) X(which_3d_channel_y_ready)                  \
  X(which_3d_channel_z_ready) X(which_3d_channel_colour_ready) X(which_3d_orientation_correct_ready)      \
  X(which_3d_orientation_reset_ready) X(which_3d_orientation_apply_all_ready)                             \
  X(which_3d_sphist_resolution_ready) X(which_3d_axes_limits_ready) X(which_3d_colour_limits_ready)       \
  X(which_3d_full_colour_ready) X(which_3d_dynamic_colour_ready) X(which_3d_copy_ready)                   \
  X(which_3d_show_hide_label_ready) X(which_3d_link_ready) X(which_3d_clear_the_board_ready)              \
  X(which_3d_vis_selected_hold) X(which_3d_axes_limits_hold) X(which_3d_colour_limits_hold)               \
  X(which_3d_channel_x_selected) X(which_3d_channel_y_selected) X(which_3d_channel_z_selected)            \
  X(which_3d_channel_colour_selected) X(which_3d_axes_limits_selected) X(which_3d_colour_limits_selected)

struct InstanceMenuFlags {
#define TREVANT_MENU_FLAG_FIELD(name) bool name = false;
  TREVANT_INSTANCE_MENU_FLAGS(TREVANT_MENU_FLAG_FIELD)
#undef TREVANT_MENU_FLAG_FIELD

  // Every flag with its name, in the order above.
  std::vector<std::pair<const char*, bool*>> all();
  void clear();
};

// ---- the urchin's facets ----
// The urchin's directions for patches of `angle_degrees` (single precision, 3.14159 and 6.28318
// as pi and 2 pi): rows of polar angle from the pole (0, 1, 0), each with as many azimuths as fit.
// An angle of 0 or less, or not a number, gives none.
std::vector<std::array<double, 3>> gsphere_directions(float angle_degrees);
// How many: the facets of the sphere.
int gsphere_points(float angle_degrees);
// The facet choices of `opengl_facets_combo`: per choice the facet count, then the two
// acceptance-angle slider values (quarter degrees).
struct FacetChoices {
  std::vector<std::int32_t> facet_array;  // 3 per choice
  std::vector<std::string> names;         // the combo's items
};
FacetChoices facet_choices();

// ---- the older 2-D histogram's grid ----
struct HistogramGrid {
  double x_start = 0, x_stop = 0, y_start = 0, y_stop = 0;
  std::array<double, 4> full_norm{};  // x minimum, x maximum, y minimum, y maximum
  bool second_axis = false;
  int x_bins = 0, y_bins = 0;
  std::span<const double> counts, counts_full_norm;  // row y, column x at y * x_bins + x
};
// The CSV text of the grid; cells past the arrays read 0.
std::string histogram_grid_csv(const HistogramGrid& g);

}  // namespace trevant
