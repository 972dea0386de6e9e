// The acceleration family: accelerometer offsets, static and dynamic acceleration, VeDBA, ODBA,
// VeSBA and VeSBA+, their smoothed copies and squared deviations, activity, velocity per VeDBA,
// the acceleration vector sums and the smoothed magnetometer; the handlers of their settings and
// the main loop's reactions to their sliders.
//
// Every operation rewrites channels of `graph_data` over the whole loaded split from the cached
// settings in app.analysis. Operations on an empty or unallocated split do nothing. The window
// sums are sliding sums (analysis/running_mean.h); `how` selects the re-summing reference forms
// for tests and benchmarks.
#pragma once

#include <cstdint>

#include "analysis/running_mean.h"

namespace trevant {

class App;

// The whole acceleration family, in order: offsets, static acceleration, the dynamic block, the
// smoothed magnetometer, the vector sums, then the hooks of the GPS and the heading.
void recalc_vedba(App& app, WindowSums how = WindowSums::Sliding);

// Channels 0-2 over events start to stop - 1: the raw acceleration less the offsets in the
// boxes, truncated per event.
void acc_from_raw(App& app, std::int64_t start, std::int64_t stop);

// Smoothed copies (integer running means).
void calc_smooth_vedba(App& app, WindowSums how = WindowSums::Sliding);           // 9 -> 111
void calc_smooth_odba(App& app, WindowSums how = WindowSums::Sliding);            // 57 -> 128
void calculate_vesba_smoothing(App& app, WindowSums how = WindowSums::Sliding);   // 28 -> 65
void calculate_animal_g_smoothing(App& app, WindowSums how = WindowSums::Sliding);  // 47 -> 66

// Smoothed magnetometer 108-110 from 134-136, less the magnetometer offsets (then the heading), or
// without offsets and heading.
void reset_ch108(App& app, WindowSums how = WindowSums::Sliding);
void reset_ch108_no_offsets(App& app, WindowSums how = WindowSums::Sliding);

// `CH_ACC_NORM`: length of the static acceleration vector.
void normalise_acc_data(App& app);

// `CH_ACTIVITY`: the sum of VeDBA over consecutive blocks of `activity_tb` seconds.
void calculate_activity(App& app);

// The activity block in events: `activity_tb` seconds (60 when it does not parse, at least 1)
// times the whole part of `freq_det_val` (at least 1). Never below 1.
std::int64_t activity_block_events(const App& app);

// Accelerometer offset in g shown in its box for a slider position: (slider - 250) / 1000.
double acc_offset_g(int slider);

// Settings handlers.
void vedba_smoothing_actual_set_button_Click(App& app);
void vedba_smooth_set_Click(App& app);
void odba_smooth_set_Click(App& app);
void vesba_smoothing_set_Click(App& app);
void animal_g_smoothing_set_Click(App& app);
void vec_sum_smooth_set_button_Click(App& app);
void activity_set_button_Click(App& app);
void button6_Click(App& app);
void magnetometer_smoothing_set_button_Click(App& app);

// Connects the buttons and axis check boxes to their handlers and registers the `_val` caches of
// the sliders and of `set_vedba_level_cb` with their reactions; plugs `recalc_vedba` into the
// post-load pipeline. Called once by the application object's constructor.
void connect_analysis_handlers(App& app);

}  // namespace trevant
