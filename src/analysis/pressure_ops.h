// Operations of the smaller derived channels on the application object: smoothed pressure and
// altitude, the pressure range and units, the median filters, the analogue smoothing, the magnetic
// speed sensor, the variance channel, PPAM and its smoothing, and the events-per-second histogram.
// Each rewrites its channels over the loaded split from the settings on app.derived.
#pragma once

#include <cstdint>
#include <span>

#include "analysis/smoothed_channels.h"

namespace trevant {

class App;

void smooth_pressure(App& app);
void calculate_mean_pressure(App& app);
void pressure_smoothing_set_actual(App& app);
void pressure_geomagnetism_median_filter(App& app, MedianForm form = MedianForm::SortedWindow);
void gps_mean_velocity_median_filter_actual(App& app);
void smooth_analogue_channel(App& app);
void analogue_smoothing_button_actual(App& app);
void create_smooth_mag_speed_channel(App& app);
void variance_channel_set_button_Click(App& app);
void calculate_pam_actual(App& app);
// True when PPAM's chosen source is PPAM itself or the smoothed PPAM: each computation then reads
// the one before it, so computing it once gives other values than computing it twice.
bool ppam_reads_ppam(const App& app);
void ppam_smoothing_actual(App& app);
void generate_seconds_hist_button_Click(App& app);

// Subtracts `bar` x 100,000 from every pressure value (truncated, held to the int32 range).
void subtract_pressure(std::span<std::int32_t> pressure, double bar);
// The split's pressure less `bar`; then the smoothed pressure and its mean again, except after
// the inputs that keep their own.
void subtract_pressure_offset(App& app, double bar);

// Handlers of the pressure settings.
void pressure_subtract_set_button_Click(App& app);
void keller_depth_choice_set_button_Click(App& app);
void gps_mean_velocity_median_window_button_Click(App& app);

// Connects the buttons, registers the cache rows and plugs the post-load steps. Called once by the
// application object's constructor.
void connect_derived_handlers(App& app);

// Places the controls of the derived-channel, differential and behaviour-builder pages from their
// tables (derived_page_layout.cpp) and gives each control its tooltip.
void place_derived_pages(App& app);

}  // namespace trevant
