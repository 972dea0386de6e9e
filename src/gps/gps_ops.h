// Operations of the GPS page over the application object: the loaders' buttons, the tag card's
// fixes, and the per-file colours and enable flags of several loaded files. Each begins with
// app.trace("name"); messages go through app.dialogs.
#pragma once

#include <string>
#include <vector>

#include "gps/gps_loaders.h"
#include "platform/dialogs.h"

namespace trevant {

class App;

inline constexpr platform::Colour kColourGainsboro{220, 220, 220};
inline constexpr const char* kGpsDataLoaded = "GPS data loaded";
inline constexpr const char* kDrEventsLoaded = "DR events loaded";
inline constexpr const char* kPleaseWait = "Please wait";
inline constexpr const char* kGpsPage = "tab_gps";

// The layouts each GPS load button reads, named in its tool tip and when a file gave no fix.
inline constexpr const char* kGpsFileLayouts =
    "Accepted layouts: GPS CSV (.csv), one fix a line: day/month/year, hh:mm:ss, latitude, longitude, height "
    "[, ground speed x 1000], for example 03/06/2025,22:30:00,51.621000,-3.944000,12.0; GPS environment (.bab): "
    "the same columns and up to six more, named by a header line; GPS .raw: the bytes \"GS\", a 4-byte count "
    "and 36-character fix records. Only the first line may be a header; every other line that gives no fix is "
    "counted and the first is named.";
inline constexpr const char* kDrFileLayout =
    "Accepted layout: dead-reckoning CSV (.csv), one point a line: latitude, longitude and up to three more numbers; "
    "or a first line that names the columns X (longitude) and Y (latitude), as this program's own DR export in "
    "degrees has (its export in metres from the track's start holds no positions and is not read).";
inline constexpr const char* kMultiGpsFileLayouts =
    "Accepted layouts: GPS environment files (.bab), as \"Preload GPS data file\" reads them; rugby files (.rug): "
    "minutes:seconds, three fields, latitude, longitude and six motion values.";
// When GPS can be loaded: the load buttons are disabled once a tag file is analysed.
inline constexpr const char* kGpsWhenToLoad =
    "Preload GPS before choosing the tag file; once a tag file is analysed, use \"Preload IMU/Mag\" (page Data > GPS).";

std::vector<platform::FileFilter> gps_file_filters();
std::vector<platform::FileFilter> multi_gps_file_filters();

// "Preload GPS data file" and "Preload IMU/Mag" (imu_mag: the earlier copy of the loader, which
// leaves `gps_ptp_slider` and the after-load filters alone).
void pre_load_gps_data(App& app, bool imu_mag = false);
void load_gps_raw_file_Click(App& app);
void preload_imu_mag_button_Click(App& app);
// "Preload DR data file".
// True when the chosen file gave fixes (now the loaded table).
bool pre_load_dr_gps_data(App& app);
void load_dr_gps_raw_file_Click(App& app);
// "Preload multi-GPS".
void pre_load_gps_multi_data(App& app);
void load_gps_multi_raw_file_Click(App& app);

// Puts a loaded table in place of the old one and updates the page: counts, flags, the
// environment lists, the per-file lists. The caller has checked that it holds fixes.
void install_gps_table(App& app, FixTable table, const GpsLoadReport& report);

// The colour "Set" and "View" buttons of several files, and the two file combos' reactions.
void gps_multi_plain_colour_set_button_Click(App& app);
void multi_gps_colour_rect_update(App& app);
void multi_gps_file_select_changed(App& app);
void multi_gps_file_enable_changed(App& app);

// A colour box's value: 0 to 255, else 128.
int colour_box_value(const std::string& text);

// Connects the page's buttons, its control caches and the tag card's fix-table branch, and
// places the page's controls.
void connect_gps_handlers(App& app);
void place_gps_page(App& app);

}  // namespace trevant
