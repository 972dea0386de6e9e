// The dead-reckoned track out of the scene: the per-event export array (longitude, latitude,
// altitude and a present flag per event of the split), the track as CSV and as a KML document,
// the per-segment GPS corrections as CSV, the bookmark-category labels along the track and the
// continuous export that carries a track's end position into the next splits.
//
// Every export reads each point's integrated position (`dr_long_lat_alt`), never the scene
// coordinates, which the drawing box has stretched, widened and scaled.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "gps/dead_reckoning.h"
#include "gps/fix_table.h"
#include "vis3d/builders/dotplot.h"

namespace trevant {

class App;

// ---- the export array: 4 doubles per event ----
inline constexpr int kDrExportWidth = 4;
inline constexpr double kDrNoPosition = 999.0;  // longitude and latitude of an event without a point
enum DrPresent : int { kDrAbsent = 0, kDrPoint = 1, kDrFilled = 2 };

// Every event to (999, 999, 0, absent).
void dr_clear_export_array(std::span<double> a);

// What an event without a point of its own stands at. The integration adds no point for an event
// that does not move (a step of 0: VeDBA below the threshold, a marked-event class without a
// step): the animal is where the point before it is, at its own height. On a track whose heights
// come from pressure that is its own pressure's height as the integration gives it; with heights
// from pitch (they change only with a step) or on a flat track it is the point before's.
struct DrOwnHeights {
  std::span<const std::int32_t> pressure;  // CH_PRESSURE_SMOOTH of the split; empty: the point before's
  double p0_hbar = 1000.0;                 // the reference pressure of the build
  bool altitude_metres = false;            // heights as barometric altitude, else pressure
};

// The track's points (3 doubles each in `long_lat_alt`, event = reference + start) into `a`, the
// events between points (and after the last, up to `stop`) at the place of the point before with
// the height `own` gives them, flag 2. Points whose event lies outside the array are skipped. In
// the metres mode the range's first event with a position becomes (0, 0) and every later event its
// east-west and north-south metres from it, negative west and south; every event keeps its own
// altitude.
void dr_fill_export_array(std::span<double> a, std::span<const double> long_lat_alt,
                          std::span<const std::int32_t> reference, std::int64_t start, std::int64_t stop, bool metres,
                          const DrOwnHeights& own = {});

// v with 12 significant digits as the general format writes it (fixed between 1e-4 and 1e12,
// trailing zeros dropped); out needs 32 chars. Returns the end.
char* dr_number_chars(char* out, double v);

// The DR CSV: the header and one line per event of [start, stop] (both ends included, as an
// instance's range) with the array's position and the event's time and date channels. An array
// filled in metres takes the metres header (kDrExportColumnsMetres), which the DR preload refuses.
inline constexpr const char* kDrCsvHeader = "X,Y,Z,Hour,Minute,Second,Decimal,Day,Month,Year\n";
std::string dr_csv_text(std::span<const double> a, const SplitView& split, std::int64_t start, std::int64_t stop,
                        bool metres = false);
// The words a degrees export adds to its message when the track's start is still 0, 0.
inline constexpr const char* kDrDefaultStartWarning =
    "The track starts at the default position 0, 0: no start was set (\"Start:\") or inherited from GPS "
    "(\"Inherit GPS start\" with fixes in the range), so its longitudes and latitudes are not the animal's "
    "positions.";

// ---- the KML document ----
struct DrKmlLabel {
  double lon = 0, lat = 0, height = 0;
  std::string name;
};
struct DrKmlInput {
  std::span<const double> long_lat_alt;  // 3 per point
  std::int32_t pseudo_altitude = 1000;   // metres added to every altitude
  bool altitude_metres = false;          // altitudes are metres; off: every point at the pseudo altitude
  bool clamp_to_ground = false;
  std::vector<DrKmlLabel> labels;        // the enabled categories' labels
};
std::string dr_kml_text(const DrKmlInput& in);
// The line string's step: every k-th point, k = 1 + points / 50000.
std::int64_t dr_kml_step(std::int64_t points);

// ---- the correction CSV ----
// One line per segment; the fixes' times and dates come from `table` (fix numbers from 1).
std::string dr_correction_csv_text(const DrCorrectionLists& l, const FixTable& table);

// ---- bookmark-category labels ----
struct DrLabelRun {
  std::int64_t event = 0;  // middle of the run
  std::int32_t categ = 0;  // the behaviour channel's value there
};
// The runs of equal positive values of `behaviour` over [start, stop): each ends at the next
// different value or at the event before `stop`.
std::vector<DrLabelRun> dr_label_runs(std::span<const std::int32_t> behaviour, std::int64_t start, std::int64_t stop);
// The first point whose event (reference + start) is not before `event`; 0 when there is none.
std::int64_t dr_label_point(std::span<const std::int32_t> reference, std::int64_t start, std::int64_t event);

// ---- the operations on the application object (instance slot k from 0) ----
void dr_clear_main_array(App& app, int k);
void dr_main_array_and_transfer_long_lat_alt(App& app, int k);
void which_3d_dr_export(App& app, int k);
void export_dr_kml_data(App& app, int k);
void export_dr_correction_data(App& app, int k);
void dr_show_bookmark_categs(App& app, int k);
// Starts a continuous export from instance k; false (with the message) when its track ends
// before three quarters of the split.
bool continuous_calc_and_export_to_split_x_dr(App& app, int k);
void load_acc_mag_total_data(App& app, int k);

// The exports whose deferred flags are set, for the engaged instance; each flag is cleared.
void run_dr_exports(App& app);

// Fills the builder's two hooks (bookmark labels and the export array after a build).
void install_dr_exports(App& app);

}  // namespace trevant
