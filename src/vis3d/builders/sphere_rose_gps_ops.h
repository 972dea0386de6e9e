// The spherical histogram, orientation sphere, rose plot and GPS track builders over the
// application object (types 5, 6, 7 and 9), and the older pages' sky-scraper, ball, orientation
// colours and vector capture with their buttons (legacy_views_ops.cpp).
#pragma once

#include <cstdint>

namespace trevant {

class App;

// Fills the builder table's entries of these types, the older pages' hooks and buttons, their
// caches and the post-load steps. Once per App (from install_vis_builders).
void install_sphere_rose_gps_builders(App& app);

// ---- instance builders (visual_val = instance slot from 0) ----
// Type 5: every event of the split given its facet (with progress; a second call while one runs
// stops it), then the layers.
void calculate_dubai_new_vis(App& app, int visual_val);
// Type 5: the 13 layers over the instance's range, normalised, with their log copies.
void sky_scraper_adjust_range_actual_function_new_vis(App& app, int visual_val);
void create_osphere_arrays_new_vis(App& app, int visual_val);
void create_osphere_array_colour_new_vis(App& app, int visual_val);
void create_rose_plot_new_vis(App& app, int visual_val);
void create_gps_graph_arrays_new_vis(App& app, int visual_val);
// Type 9 showing the whole track ("Full GPS"): a fingerprint of what its rows are built from (the
// fix table and the instance's own settings); 0 for any other instance, whose rows follow the view.
std::uint64_t whole_track_fingerprint(const App& app, int visual_val);

// ---- the older pages ----
void calculate_sky_sphere(App& app);
void sky_scraper_adjust_range_actual_function(App& app);
void sky_scraper_calculate_Click(App& app);
void sky_scraper_adjust_range_Click(App& app);
void sky_scraper_slide_Click(App& app);
void sky_scraper_slide_limits_set_Click(App& app);
void sky_scraper_slide_stop_Click(App& app);
void skyscraper_slide_pause(App& app);
// The main loop's per-pass step of the data slide: the view one step on while it runs unpaused.
void advance_data_slide(App& app);
// The "_dubai_" export of the facets. False when nothing was written.
bool sky_scraper_export_hist_rings_button_Click(App& app);
void calculate_opengl_ball_array(App& app);
void calculate_opengl_ball_colour_array(App& app);
void create_osphere_array_colour(App& app);
void osphere_col_range_copy_button_Click(App& app);
void nop_capture_Click(App& app);
void nop_set_colour(App& app);
void nop_colour_set_button_Click(App& app);
void nop_clear_Click(App& app);
void nop_export_Click(App& app);
void nop_import_Click(App& app);
// Older entry points that other parts still call; they do nothing.
void determine_3d_hist_graph_arrays(App& app);
void opengl_1d2d_dotplot_arrays_new_vis_det_sphere_percentage(App& app, int visual_val);
void create_1d2d_hist_new_vis_det_sphere_percentage(App& app, int visual_val);
void determine_3d_hist_graph_arrays_new_vis_det_sphere_percentage(App& app, int visual_val);

}  // namespace trevant
