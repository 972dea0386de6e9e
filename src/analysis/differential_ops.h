// Operations of the differential channels on the application object: adding and clearing
// selections, processing the rows, the refresh that keeps the ticks of the view list, editing one
// differential's display settings, the turning points and their conversion to marked events.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace trevant {

class App;
struct DataStore;

// The values of a source over the loaded split in its own units: a channel divided by `divisor`,
// the length of a vector (codes 200-203; `mag_offsets` subtracted from the magnetometer, code 202)
// divided by it, or, for code 1000 + k, differential row k (only rows below `rows_ready`; others
// give 0). `out` has target_events entries.
void source_values(const App& app, int code, double divisor, std::span<double> out, int rows_ready,
                   bool mag_offsets = false);
// The same from split event `first` on: out[i] is the value at event first + i (0 beyond the split).
void source_values_from(const App& app, int code, double divisor, std::int64_t first, std::span<double> out,
                        int rows_ready, bool mag_offsets = false);

// Row k of the differential store (empty when it does not exist).
std::span<const double> differential_row_of(const App& app, int k);

void differentials_clear_all_selected_channels(App& app);
void differential_channels_channels_add_to_selected_button_actual_fn(App& app);
void differential_channels_process_actual(App& app);
// The refresh after a source channel changed: saves the view list's ticks, processes when
// `calc_differentials` is set, restores the ticks. Nothing while the view list is empty.
void refresh_differentials_keeping_ticks(App& app);
// For the behaviour builder's loaders: saves the per-differential display settings, clears the
// selections, adds each (source list position, range) in order, processes, and restores the
// settings. Positions outside the source list are passed over.
struct DifferentialSource {
  int position = 0;
  int range = 5;
};
void differentials_reload_keeping_display(App& app, const std::vector<DifferentialSource>& sources);

void differentials_turning_points_find(App& app);

// Handlers.
void differential_channels_coeffs_button_Click(App& app);
void differential_channels_smoothing_set_button_Click(App& app);
void differentials_live_range_set_button_Click(App& app);
void turning_points_width_tb_set_button_Click(App& app);
void turning_points_broaden_tb_set_button_Click(App& app);
void turning_points_hist_bins_set_button_Click(App& app);
void turning_points_convert_to_marked_events_button_Click(App& app);

// Connects the page's buttons, registers the cache rows and plugs the post-load steps. Called once
// by the application object's constructor.
void connect_differential_handlers(App& app);

}  // namespace trevant
