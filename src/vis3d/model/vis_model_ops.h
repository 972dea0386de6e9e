// Operations of the 3-D model over the application object: the load steps of the colour maps
// and the instance names, the colour-map designer (its reactions, storing, export, import), and
// the one entry that rebuilds the axis labels of all 18 slots.
#pragma once

#include <filesystem>

namespace trevant {

class App;

// Plugs the model's load and set-up steps into the main loop, registers the designer's control
// caches and connects its buttons. Once per App; later calls do nothing.
void install_vis_model(App& app);
// Places the "3-D view" page: the plots' colour maps and the older 3-D switches.
void place_3d_view_page(App& app);

// The bank and the definitions, made when first needed and kept from load to load (the maps
// stored in a session keep their definitions while their names stay in the lists).
void ensure_colourmap_arrays(App& app);
// Rebuilds the bank from the definitions and the designer's list.
void colourmap_generate_main_array(App& app);
// The colour maps that exist: the built-in maps and the stored designer maps (0 ... n - 1).
int colourmaps_in_bank(const App& app);
// Redraws the page's preview, rebuilds the working map and every instance that follows it, and
// the older pages' dynamic colours.
void redraw_colourmap_bands_assign_to_colourmap(App& app);
// The designer takes the map selected in `opengl_colourmap_combo`.
void colourmap_adjust_sliders_to_selected_colourmap(App& app);
// Holds the five position sliders to 1 <= track 1 < ... < track 5 <= 998.
void hold_colourmap_positions(App& app);

// "Store current map": the designer's settings become the next map of the bank (up to 50).
void opengl_colourmap_add_new_actual(App& app);
// "Export map": the designed maps to a colour-map CSV named by the output rule.
void opengl_colourmap_export_actual(App& app);
std::filesystem::path colourmap_export_path(const App& app);
// "Import map": a colour-map CSV replaces the designed maps; a refused file changes nothing.
void opengl_colourmap_import_actual(App& app);

// The six label rebuilds over all 18 slots with the differential channels' view list; the
// label counts follow (held to the labels stored). Run when the instance system is switched on
// and after every differential processing run.
void reconstruct_all_axes_labels_new_vis(App& app);

// `visualisation_names`, set when an analysis starts.
void visualisation_names_setup(App& app);

// The 2-D strip's load step: the group names as glyph strings, groups 0-4 and 19 enabled.
void create_3d_2d_smoothing_channels(App& app);
// The strip's set-up step at the start of the analysis: 1,000 zeros and the 21 start records
// (`initialise_3d_2d_amp_offs_sliders`), the values table's names and show flags, the trace flags.
void initialise_3d_2d_strip_state(App& app);

}  // namespace trevant
