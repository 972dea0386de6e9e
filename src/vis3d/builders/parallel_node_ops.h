// Parallel coordinates (type 16) and node-to-node sequences (type 50) over the application object.
#pragma once

namespace trevant {

class App;

// ---- instance builders (visual_val = instance slot from 0) ----
// The lines of the instance's range into app.builders.parallel, then the colours from its bands.
void create_parallel_coords(App& app, int visual_val);
// Recolours the lines after a band, the selected axis or the alpha changed.
void parallel_coordinates_intensity_adjust(App& app, int visual_val);
// The paths of the marked-event channel from the start node, grouped, with the console report.
void create_node_to_node_new_vis(App& app, int visual_val);

// Puts the builders above into app.builders.builder_table under their names.
void register_parallel_node_builders(App& app);

}  // namespace trevant
