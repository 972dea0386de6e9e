// The histogram builders (types 4 and 8) and the day-series builders over the application object,
// and their entries in the builder table. visual_val = instance slot from 0.
#pragma once

namespace trevant {

class App;

// The 1-D/2-D histogram: counts, heights, hull, water levels, cumulative frequency, bin
// clustering, islands and the selections asked for.
void create_1d2d_hist_new_vis(App& app, int visual_val);
// The 3-D histogram's counts.
void determine_3d_hist_graph_arrays_new_vis(App& app, int visual_val);

// ---- the day and time-of-day mode (`quillan`): axes from the day store's slots ----
void opengl_1d2d_dotplot_arrays_new_vis_quillan(App& app, int visual_val);
void opengl_1d2d_dotplot_arrays_col_new_vis_quillan(App& app, int visual_val);
void opengl_1d2d3d_dotplot_arrays_new_vis_quillan(App& app, int visual_val);
void opengl_1d2d3d_dotplot_colour_arrays_new_vis_quillan(App& app, int visual_val);
void create_1d2d_hist_new_vis_quillan(App& app, int visual_val);
void determine_3d_hist_graph_arrays_new_vis_quillan(App& app, int visual_val);

// Puts the builders above into app.builders.builder_table under their names.
void register_histogram_builders(App& app);

}  // namespace trevant
