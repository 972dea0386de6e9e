// GPS exports: the loaded fixes as a tab-separated text table and the GPS .raw file (for fixes
// that came as raw records), a CSV file and a KML line (for every source). The formatters are
// pure; export_gps_datafiles names the files by the common output rule and writes them.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "gps/fix_table.h"
#include "gps/gps_sync.h"

namespace trevant {

class App;

inline constexpr const char* kGpsFilesSaved = "GPS files saved. Please check.";
// What "Save GPS" says when it writes nothing for want of fixes or of a folder.
inline constexpr const char* kGpsNothingToSave =
    "No GPS files were saved: no GPS fixes are loaded (Fixes loaded: 0). Load a GPS or DR file, or a card that "
    "carries fixes, first.";
// What it says when the table holds dead-reckoned positions ("Preload DR data file"): they carry
// no date, time or GPS height, so there is nothing to write as GPS fixes.
inline constexpr const char* kGpsDrNothingToSave =
    "No GPS files were saved: the table holds dead-reckoned positions (\"Preload DR data file\"), not GPS fixes; "
    "they carry no date, time or height of a fix. The DR file itself holds them.";
inline constexpr const char* kGpsNoFolder =
    "No GPS files were saved: there is no folder to save them in. Choose one with \"Set working directory\" or "
    "load the tag data first.";
inline constexpr const char* kGpsTextHeader =
    "Day:Hr:Min:Sec\tHDOP\tLat Deg\tLat Min\tN/S\tLon Deg\tLon Min\tE/W\tValid?\tSats\tHght, m\t1=-ve\tDist A->B, "
    "m\tVel, m/s\tVel, mph\n";
inline constexpr const char* kGpsCsvHeader = "Date,Day:Hr:Min:Sec,Latitude,Longitude,Height m\n";

// The first `count` fixes (held to the table) in each format.
std::string gps_text_table(const FixTable& t, std::int64_t count);
std::string gps_csv(const FixTable& t, std::int64_t count);
std::string gps_kml(const FixTable& t, std::int64_t count);
// The CSV and KML texts handed out piece by piece, in order, as they are formatted (on several
// threads), so that a large export is written without being held whole. The pieces joined are
// gps_csv and gps_kml. The sink is called on one thread at a time, not always the caller's.
using GpsTextSink = std::function<void(std::string_view)>;
void write_gps_csv(const FixTable& t, std::int64_t count, const GpsTextSink& out);
void write_gps_kml(const FixTable& t, std::int64_t count, const GpsTextSink& out);
std::string gps_raw_bytes(const FixTable& t, std::int64_t count);

// Appends v with at most `digits` significant digits and no trailing zeros, the same text as
// platform::format_general(v, digits), without its slow path for the common magnitudes.
void append_significant(std::string& s, double v, int digits);
// The same text written at p (room for kSignificantChars); returns its end.
inline constexpr int kSignificantChars = 32;
char* significant_chars(char* p, double v, int digits);

// The fixes written: the count shown in `number_GPS` (0 when it is no number), at most the
// fixes loaded.
std::int64_t gps_export_count(const FixTable& t, const std::string& number_GPS);

// "Save GPS" (increment = true) and the plate's export (false). The files go to the outputs'
// folder, named after the split; while no card or working directory names that folder, beside the
// GPS file the table was read from, named after it.
void export_gps_datafiles(App& app);
void export_GPS_Click(App& app);
void connect_gps_export_handlers(App& app);

// The GPS window export ("Save the window of each fix"): for each fix number of the range boxes
// `gps_window_range_start` .. `gps_window_range_stop` that lies in the loaded split, the trace
// view moves to the window around the fix (the point-to-point view) and the view is saved as
// one output, in the format the save page chooses. Returns the outputs written; stops at the
// first that is not written.
inline constexpr const char* kGpsWindowsNoSplit = "Load a split before saving GPS windows";
inline constexpr const char* kGpsWindowsNoFixes =
    "No GPS fixes of the range lie in the loaded split: sync the GPS data with the tag data first";
int gps_export_windows_Click(App& app);
// The fix numbers exported: the boxes' range (the loaded range's ends where a box holds no
// number) held to the fixes present in the split; {0, 0} when none remain.
GpsFixRange gps_window_export_range(const GpsFixRange& loaded, const std::string& first, const std::string& last);

}  // namespace trevant
