// Cytometry traces on the application object: the load of a `.cyt` trace with its set-up, the
// cell count, the channel offsets and resets, the models, the match with its map, the final
// graphs, the lag export and the cross-correlation page's buttons.
#pragma once

namespace trevant {

class App;
class ImageWindows;

inline constexpr const char* kCytoHistogramWindow = "Cyto_histogram";
inline constexpr const char* kCellWidthPeakWindow = "cell_width_peak";
inline constexpr const char* kCellWidthAreaWindow = "cell_width_area";
inline constexpr const char* kCellGraphWindow = "cell_graph";
inline constexpr const char* kTooManyCells = "Too many cells detected. Adjust parameters and recount";

// Plugs everything in (once per object): the cell table's allocation, the trace's reading in the
// load's decoding step, the per-pass step "cyto_match_map", the handlers and the caches.
// `windows` shows the cytometry windows and must outlive the application object's use of it.
void install_cytometry(App& app, ImageWindows& windows);

// Reads the trace of the file in `textBox2` into channels 125-128 and the kept copies 104-107.
// A damaged trace is named in a message and leaves all eight channels 0.
void load_cyto_data_into_array(App& app);
// The load's set-up of a trace: the windows, the trace sliders, the ordinary traces off, the page.
void cyto_load_setup(App& app);
// "Count cells".
void count_cells(App& app);
// "Reset channels": the kept copies back into the working channels.
void cyto_reset_channels(App& app);
// "Set" of the channel offsets.
void set_cyto_offsets_Click(App& app);
// "Load models", "Run a match", "Graph", "Export lag", "Debug TPs".
void load_cyto_models(App& app);
void run_cyto_match(App& app);
void cyto_graph(App& app);
void cyto_export_lag(App& app);
void cyto_debug_tps(App& app);
// The match map of the chosen record into the overlay image.
void cyto_match_map(App& app);
// "Set limits", XCorr "Set", "Sweep", "Delete", "Find DC's and apply".
void cyto_set_limits(App& app);
void xcorr_set(App& app);
void xcorr_sweep(App& app);
void xcorr_delete(App& app);
void cyto_find_dcs(App& app);

}  // namespace trevant
