/*
 * Turns an instance's dead-reckoned track into files and labels. dr_fill_export_array spreads the
 * track's points over one row per split event (position, height, flag), carries the last position
 * across gaps and can convert the rows to metres from the first position. The CSV export then
 * writes that array, so it must be filled first. KML and correction data are written from the
 * points and the track lists through write_output_reported. The continuous export installs a
 * per-split step and an end callback into the batch export, and keeps the track's end position in
 * the instance between splits.
 */
#include "vis3d/builders/dead_reckoning_exports.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <cmath>
#include <limits>
#include <string_view>
#include <utility>

#include "app/app.h"
#include "analysis/derived_state.h"
#include "analysis/smoothed_channels.h"
#include "app/channels.h"
#include "bookmarks/bookmark_ops.h"
#include "bookmarks/bookmark_state.h"
#include "export/export_state.h"
#include "input/output_file.h"
#include "export/save_ops.h"
#include "gps/gps_export.h"
#include "gps/gps_loaders.h"
#include "gps/gps_record.h"
#include "gps/gps_state.h"
#include "input/input_state.h"
#include "app/mainloop_state.h"
#include "app/overlay_state.h"
#include "vis3d/builders/builder_ops.h"
#include "vis3d/builders/builders_state.h"
#include "vis3d/builders/pools.h"
#include "vis3d/model/vis_model_state.h"
#include "vis3d/model/visualisation.h"

namespace trevant {
namespace {

// The DR preload recognises the export by this first line.
static_assert(std::string_view(kDrCsvHeader).substr(0, kDrExportColumns.size()) == kDrExportColumns &&
              std::string_view(kDrCsvHeader).size() == kDrExportColumns.size() + 1 &&
              std::string_view(kDrCsvHeader).back() == '\n');

// The significant digits of every number these files write, in put and in dr_number_chars.
constexpr int kDigits = 12;

// The number is written as significant_chars gives it with kDigits digits.
void put(std::string& s, double v) {
  char b[kSignificantChars];
  s.append(b, significant_chars(b, v, kDigits));
}

// Longitude, latitude and whole-metre altitude followed by ".0", as KML coordinates.
void put_coordinates(std::string& s, double lon, double lat, double alt) {
  put(s, lon);
  s += ',';
  put(s, lat);
  s += ',';
  // The altitude is clamped to ±1e15 so llround fits a long long, and a non-finite altitude writes
  // 0. For example, 123.6 writes "124.0".
  s += std::to_string(std::isfinite(alt) ? std::llround(std::clamp(alt, -1e15, 1e15)) : 0LL);
  s += ".0";
}

void point_placemark(std::string& s, const char* name, double lon, double lat, double alt, bool absolute) {
  s += "<Placemark>\n<name>";
  s += name;
  s += "</name>\n<tilt>0.5575073395506</tilt>\n";
  // The placemarks of the track's start and end pass true here; label placemarks pass false.
  if (absolute) s += "<altitudeMode>absolute</altitudeMode>\n";
  s += "<Point>\n<coordinates>";
  put_coordinates(s, lon, lat, alt);
  s += "</coordinates>\n</Point>\n</Placemark>\n";
}

// h:m:s of a second of the day, unpadded.
void put_time(std::string& s, std::int64_t second_of_day) {
  // For example, second 3725 writes "1:2:5".
  s += std::to_string(second_of_day / 3600) + ':' + std::to_string(second_of_day % 3600 / 60) + ':' +
       std::to_string(second_of_day % 60);
}

void put_fix_time_date(std::string& s, const FixTable& t, std::int32_t fix) {
  // Fix numbers count from 1. Fix 0, or a fix beyond either table, writes "0:0:0,0/0/0".
  const std::int64_t i = static_cast<std::int64_t>(fix) - 1;
  const bool held = i >= 0 && static_cast<std::size_t>(i) < t.gps_accum_time.size() &&
                    static_cast<std::size_t>(6 * i + 5) < t.gps_long_lat_height.size();
  put_time(s, held ? t.gps_accum_time[static_cast<std::size_t>(i)] : 0);
  s += ',';
  for (int k = 3; k <= 5; ++k) {
    // The fix's entries 3-5 of its six are written truncated to whole numbers and joined by '/'.
    const double v = held ? t.gps_long_lat_height[static_cast<std::size_t>(6 * i + k)] : 0.0;
    s += std::to_string(std::isfinite(v) ? static_cast<long long>(v) : 0LL);
    if (k < 5) s += '/';
  }
}

Visualisation& instance(App& app, int k) { return app.vis3d.myViz[static_cast<std::size_t>(k)]; }
bool is_slot(int k) { return k >= 0 && k < kVisualisationSlots; }

std::span<const double> points_of(const App& app, int k) {
  const InstancePools& p = app.builders.pools[k];
  // The point count is the smallest of the instance's point_count (a negative count as 0), the
  // stored triples and the references. This keeps points_of and references_of the same length.
  const auto n = std::min<std::size_t>(static_cast<std::size_t>(std::max(app.vis3d.myViz[static_cast<std::size_t>(k)].point_count, 0)),
                                       std::min(p.dr_long_lat_alt.size() / 3, p.new_3d_data_array_reference.size()));
  return {p.dr_long_lat_alt.data(), 3 * n};
}
std::span<const std::int32_t> references_of(const App& app, int k) {
  return {app.builders.pools[k].new_3d_data_array_reference.data(), points_of(app, k).size() / 3};
}

std::filesystem::path dr_path(const App& app, const std::string& tag, const std::string& extension) {
  return leading_tag_output_path(app, tag, extension);
}

OutputOutcome write_dr_file(App& app, const std::filesystem::path& path, const std::string& kind, const std::string& text) {
  return write_output_reported(app, path, "Overwrite existing dead reckoned file? (" + path.string() + ", " + kind + ")",
                        [&text](OutputFile& out) {
                          out.write(text);
                          return out.ok();
                        });
}

std::vector<double>& export_array(App& app) {
  auto& a = app.builders.dr.new_3d_dr_array_export;
  // The array holds kDrExportWidth values per split event. It is refilled with zeros only when its
  // size no longer matches, so a filled array survives until a later write reads it.
  const auto want = static_cast<std::size_t>(kDrExportWidth * std::max<std::int64_t>(app.store.target_events, 0));
  if (a.size() != want) a.assign(want, 0.0);
  return a;
}

}  // namespace

void dr_clear_export_array(std::span<double> a) {
  // A trailing partial row is left as it is.
  for (std::size_t i = 0; i + kDrExportWidth <= a.size(); i += kDrExportWidth) {
    a[i] = kDrNoPosition;
    a[i + 1] = kDrNoPosition;
    a[i + 2] = 0.0;
    a[i + 3] = kDrAbsent;
  }
}

// A point lands on row start + its reference. A reference outside the array is skipped, and a
// later point on the same event overwrites an earlier one.
void dr_fill_export_array(std::span<double> a, std::span<const double> long_lat_alt,
                          std::span<const std::int32_t> reference, std::int64_t start, std::int64_t stop, bool metres,
                          const DrOwnHeights& own) {
  dr_clear_export_array(a);
  const auto events = static_cast<std::int64_t>(a.size() / kDrExportWidth);
  const auto points = static_cast<std::int64_t>(std::min(long_lat_alt.size() / 3, reference.size()));
  for (std::int64_t p = 0; p < points; ++p) {
    const std::int64_t e = start + reference[static_cast<std::size_t>(p)];
    if (e < 0 || e >= events) continue;
    double* r = a.data() + kDrExportWidth * e;
    std::copy_n(long_lat_alt.data() + 3 * p, 3, r);
    r[3] = kDrPoint;
  }
  start = std::max<std::int64_t>(start, 0);
  // Gap filling runs only over the clamped range. Rows before start keep no position.
  stop = std::min(stop, events - 1);
  for (std::int64_t e = start + 1; e <= stop; ++e) {
    double* r = a.data() + kDrExportWidth * e;
    const double* before = r - kDrExportWidth;
    // Each empty row copies the row before it, which may itself be filled, so a run of gaps
    // carries the last point forward. The row is marked kDrFilled, and with pressure data its
    // height is recomputed from the event's own pressure.
    if (r[0] == kDrNoPosition && before[0] != kDrNoPosition) {
      std::copy_n(before, 3, r);
      if (static_cast<std::size_t>(e) < own.pressure.size())
        r[2] = dr_pressure_height(own.pressure[static_cast<std::size_t>(e)], own.p0_hbar, own.altitude_metres);
      r[3] = kDrFilled;
    }
  }
  if (!metres) return;
  // The origin is the first row in range that has a position. With none, the rows stay in degrees.
  std::int64_t origin = start;
  while (origin <= stop && a[static_cast<std::size_t>(kDrExportWidth * origin)] == kDrNoPosition) ++origin;
  if (origin > stop) return;
  double* first = a.data() + kDrExportWidth * origin;
  const double lon0 = first[0], lat0 = first[1];
  for (std::int64_t e = origin + 1; e <= stop; ++e) {
    double* r = a.data() + kDrExportWidth * e;
    if (r[0] == kDrNoPosition) continue;
    const double lon = r[0], lat = r[1], mid = (lat + lat0) / 2.0;
    // East-west is measured along the mean latitude of the two rows and north-south along the
    // origin's longitude. Each takes its sign from the side of the origin the row lies on.
    const double ew = long_lat_to_distance(lon0, mid, lon, mid), ns = long_lat_to_distance(lon0, lat0, lon0, lat);
    r[0] = lon < lon0 ? -ew : ew;
    r[1] = lat < lat0 ? -ns : ns;
  }
  // The origin's height stays its own: the file says it is in metres by its header.
  first[0] = first[1] = 0.0;
}

// Writes 1e-4 <= |v| < 1e11 with 12 significant digits, no exponent and no trailing zeros.
// Everything else goes through to_chars' general format. Example: 2.5 gives e 0 and d 11, so r =
// 250000000000, which writes "2.5". Example: 0.0123 gives e -2 and d 13, so r = 123000000000,
// which writes "0.0123".
char* dr_number_chars(char* out, double v) {
  static constexpr double kPow10[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
  const auto general = [&] { return std::to_chars(out, out + 32, v, std::chars_format::general, kDigits).ptr; };
  const double a = std::fabs(v);
  if (!(a >= 1e-4 && a < 1e11)) return general();  // NaN fails the test too
  // The decimal exponent e (-4 ... 10) and the decimals d that leave 12 digits before the point.
  int e = 0;
  if (a >= 1.0) {
    while (e < 10 && a >= kPow10[e + 1]) ++e;
  } else {
    e = -1;
    while (e > -4 && a * kPow10[-e] < 1.0) --e;
  }
  // d runs from 1 (e 10) to 15 (e -4), which stays inside kPow10.
  const int d = kDigits - 1 - e;
  const double x = a * kPow10[d];
  const double r = std::nearbyint(x);
  // Near a tie (the product's rounding error is below 3e-4 at 1e12), or an exponent one off, or a
  // carry into a thirteenth digit: the exact path.
  if (std::fabs(std::fabs(x - r) - 0.5) < 1e-3 || r < 1e11 || r >= 1e12) return general();
  char digits[12];
  auto m = static_cast<std::uint64_t>(r);
  for (int i = 11; i >= 0; --i, m /= 10) digits[i] = static_cast<char>('0' + m % 10);
  char* p = out;
  if (v < 0) *p++ = '-';
  const int whole = std::max(kDigits - d, 0);  // digits before the point
  if (whole == 0) {
    *p++ = '0';
  } else {
    std::memcpy(p, digits, static_cast<std::size_t>(whole));
    p += whole;
  }
  int last = kDigits;  // one past the last digit that is not a trailing zero
  while (last > whole && digits[last - 1] == '0') --last;
  if (last > whole) {
    *p++ = '.';
    // Below 1 the whole part is empty, and d - 12 zeros come before the digits; for 0.0123 that is
    // one zero.
    for (int k = 0; k < d - kDigits; ++k) *p++ = '0';  // zeros after the point below 1
    std::memcpy(p, digits + whole, static_cast<std::size_t>(last - whole));
    p += last - whole;
  }
  return p;
}

std::string dr_csv_text(std::span<const double> a, const SplitView& split, std::int64_t start, std::int64_t stop,
                        bool metres) {
  static constexpr int kTime[7] = {CH_HOUR, CH_MINUTE, CH_SECOND, CH_MILLISECOND, CH_DAY, CH_MONTH, CH_YEAR};
  std::string s(metres ? kDrExportColumnsMetres : kDrExportColumns);
  s += '\n';
  // Rows are written only for events that both the array and the split hold. Without split data,
  // only the header line is written.
  const auto events = std::min<std::int64_t>(static_cast<std::int64_t>(a.size() / kDrExportWidth), split.graph_data ? split.n : 0);
  start = std::max<std::int64_t>(start, 0);
  stop = std::min(stop, events - 1);
  if (start <= stop) s.reserve(s.size() + static_cast<std::size_t>(stop - start + 1) * 80);
  for (std::int64_t e = start; e <= stop; ++e) {
    const double* r = a.data() + kDrExportWidth * e;
    // Three numbers of at most 32 characters plus a comma each, and seven 32-bit integers of at
    // most 11 characters plus a separator each.
    char line[3 * 33 + 7 * 12];
    char* p = line;
    for (int k = 0; k < 3; ++k) {
      p = dr_number_chars(p, r[k]);
      *p++ = ',';
    }
    // The date and time channels hold whole numbers: written as such, as 12 digits write them.
    for (int k = 0; k < 7; ++k) {
      p = std::to_chars(p, p + 11, static_cast<std::int32_t>(split.at(kTime[k], e))).ptr;
      *p++ = k < 6 ? ',' : '\n';
    }
    s.append(line, p);
  }
  return s;
}

// The KML line keeps every step-th point. For example, 120000 points give a step of 3 and 40000
// coordinates.
std::int64_t dr_kml_step(std::int64_t points) { return 1 + std::max<std::int64_t>(points, 0) / 50000; }

std::string dr_kml_text(const DrKmlInput& in) {
  const auto n = static_cast<std::int64_t>(in.long_lat_alt.size() / 3);
  // With heights in metres each point adds its height to the pseudo altitude. Otherwise every
  // point sits at the pseudo altitude.
  const auto alt = [&in](double a) { return in.altitude_metres ? a + in.pseudo_altitude : double(in.pseudo_altitude); };
  std::string s =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<kml xmlns=\"http://earth.google.com/kml/2.1\">\n<Document>\n<name>\n"
      "~Dead reckoned data\n</name>\n<Folder>\n<name>Placemarks</name>\n";
  // The start and end placemarks are written only when there is at least one point.
  if (n > 0) {
    const double* p0 = in.long_lat_alt.data();
    const double* pn = p0 + 3 * (n - 1);
    point_placemark(s, "Start of dead-reckoning", p0[0], p0[1], alt(p0[2]), true);
    point_placemark(s, "End of dead-reckoning", pn[0], pn[1], alt(pn[2]), true);
  }
  for (const DrKmlLabel& l : in.labels)
    point_placemark(s, l.name.c_str(), l.lon, l.lat, in.pseudo_altitude + l.height, false);
  s += "</Folder>\n<Placemark id=\"plot\">\n<name>\nge_plot\n</name>\n<visibility>\n1\n</visibility>\n<description>\n"
       "<![CDATA[]]>\n</description>\n<Style>\n<LineStyle>\n<color>\nffffffff\n</color>\n<width>\n2.00\n</width>\n"
       "</LineStyle>\n</Style>\n<LineString id=\"poly_plot\">\n<extrude>0</extrude>\n<tessellate>1</tessellate>\n";
  // clampToGround is used only when heights are not in metres and the instance asks for it.
  s += !in.altitude_metres && in.clamp_to_ground ? "<altitudeMode>clampToGround</altitudeMode>\n"
                                                 : "<altitudeMode>absolute</altitudeMode>\n";
  s += "<coordinates>\n";
  const std::int64_t step = dr_kml_step(n);
  for (std::int64_t p = 0; p < n; p += step) {
    const double* r = in.long_lat_alt.data() + 3 * p;
    put_coordinates(s, r[0], r[1], alt(r[2]));
    s += '\n';
  }
  s += "</coordinates>\n</LineString>\n</Placemark>\n</Document>\n</kml>\n";
  return s;
}

std::string dr_correction_csv_text(const DrCorrectionLists& l, const FixTable& table) {
  std::string s = "Dead reckoning bearing and range correction data - number of segments: " + std::to_string(l.size()) +
                  "\nNumber,DR Bearing,GPS Bearing,Bearing correction,DR length,GPS length,Length ratio (DR/GPS),"
                  "Range correction (normalised / adjusted),GPS segment start time,GPS segment start date,"
                  "GPS segment stop time,GPS segment stop date\n";
  // A list shorter than the segment count reads 0 for the missing entries.
  const auto at = [](const std::vector<float>& v, std::size_t k) { return k < v.size() ? double(v[k]) : 0.0; };
  for (std::size_t k = 0; k < l.size(); ++k) {
    s += std::to_string(k) + ',';
    const double dr = at(l.dr_distance, k), gps = at(l.gps_distance, k);
    for (double v : {at(l.dr_bearing, k), at(l.gps_bearing, k), at(l.display_angle, k), dr, gps, dr / gps,
                     at(l.range_difference, k)}) {
      put(s, v);
      s += ',';
    }
    put_fix_time_date(s, table, l.start_fix[k]);
    s += ',';
    put_fix_time_date(s, table, k < l.end_fix.size() ? l.end_fix[k] : 0);
    s += '\n';
  }
  return s;
}

// Each maximal run of one positive behaviour value within [start, stop) gives one label at its
// middle event. Example: values 0,3,3,3,0,2 from event 0 give (2, class 3) and (5, class 2).
// Values of 0 or below start no run.
std::vector<DrLabelRun> dr_label_runs(std::span<const std::int32_t> behaviour, std::int64_t start, std::int64_t stop) {
  std::vector<DrLabelRun> runs;
  start = std::max<std::int64_t>(start, 0);
  stop = std::min(stop, static_cast<std::int64_t>(behaviour.size()));
  for (std::int64_t e = start; e < stop; ++e) {
    const std::int32_t b = behaviour[static_cast<std::size_t>(e)];
    if (b <= 0) continue;
    std::int64_t end = e;
    while (end + 1 < stop && behaviour[static_cast<std::size_t>(end + 1)] == b) ++end;
    runs.push_back({e + (end - e) / 2, b});
    e = end;
  }
  return runs;
}

std::int64_t dr_label_point(std::span<const std::int32_t> reference, std::int64_t start, std::int64_t event) {
  // The label goes to the first point whose event (start + reference) is at or past the event. If
  // no point is, it falls back to point 0.
  const auto it = std::find_if(reference.begin(), reference.end(), [&](std::int32_t r) { return r + start >= event; });
  return it == reference.end() ? 0 : it - reference.begin();
}

// ---- on the application object ----

void dr_clear_main_array(App& app, int k) {
  app.trace("dr_clear_main_array");
  if (!is_slot(k)) return;
  dr_clear_export_array(export_array(app));
}

void dr_main_array_and_transfer_long_lat_alt(App& app, int k) {
  app.trace("dr_main_array_and_transfer_long_lat_alt");
  if (!is_slot(k)) return;
  const Visualisation& v = instance(app, k);
  DrOwnHeights own;
  // Pressure heights apply only with both pitch settings on and a loaded split. Otherwise the
  // filled rows keep the carried height.
  if (v.dr_use_pitch_2 && v.dr_pressure_not_pitch && app.store.split_ready()) {
    own.pressure = std::as_const(app.store).channel(CH_PRESSURE_SMOOTH);
    own.p0_hbar = ground_pressure_hbar(app.derived.ground_pressure.text());
    own.altitude_metres = v.dr_altitude_metres;
  }
  dr_fill_export_array(export_array(app), points_of(app, k), references_of(app, k), v.start_event, v.stop_event,
                       v.dr_metres_display, own);
}

void which_3d_dr_export(App& app, int k) {
  app.trace("which_3d_dr_export");
  if (!is_slot(k)) return;
  const Visualisation& v = instance(app, k);
  const SplitView split{app.store.graph_data.data(), app.store.target_events};
  // This writes the array as last filled, so dr_main_array_and_transfer_long_lat_alt must run
  // before it.
  const std::string text = dr_csv_text(export_array(app), split, v.start_event, v.stop_event, v.dr_metres_display);
  const std::filesystem::path path = dr_path(app, "dead_reckoned_", ".csv");
  if (write_dr_file(app, path, "csv", text) != OutputOutcome::Created) return;
  // Degrees from a start nobody set read as positions near 0 N, 0 E: the message says so.
  if (!v.dr_metres_display && v.dr_start_long == 0 && v.dr_start_lat == 0)
    app.dialogs.message(kFileSaved + path.string() + "\n" + kDrDefaultStartWarning, "Export dead-reckoned track",
                        platform::MessageIcon::Warning);
}

void export_dr_kml_data(App& app, int k) {
  app.trace("export_dr_kml_data");
  if (!is_slot(k)) return;
  const Visualisation& v = instance(app, k);
  DrKmlInput in;
  in.long_lat_alt = points_of(app, k);
  in.pseudo_altitude = v.dr_kml_pseudo_altitude;
  in.altitude_metres = v.dr_altitude_metres;
  in.clamp_to_ground = v.dr_kml_clamp_to_ground;
  const BookmarkState& bm = app.bookmarks;
  if (v.dr_show_bookmark_categories) {
    const auto refs = references_of(app, k);
    const std::size_t labels = std::min({bm.show_bookmark_category_labels.size(), bm.show_bookmark_category_labels_categ.size()});
    for (std::size_t i = 0; i < labels; ++i) {
      // Label categories are stored from 1. Labels of an unknown or disabled category, or one
      // whose point falls outside the track, are skipped.
      const int c = bm.show_bookmark_category_labels_categ[i] - 1;
      if (c < 0 || c >= kBookmarkCategories || !bm.bookmark_categ_2d_enabled[static_cast<std::size_t>(c)]) continue;
      const std::int64_t p = dr_label_point(refs, v.start_event, bm.show_bookmark_category_labels[i]);
      if (3 * static_cast<std::size_t>(p) + 2 >= in.long_lat_alt.size()) continue;
      const double* r = in.long_lat_alt.data() + 3 * p;
      const std::string name =
          static_cast<std::size_t>(c) < bm.bookmark_category_names.size() ? bm.bookmark_category_names[static_cast<std::size_t>(c)] : "";
      in.labels.push_back({r[0], r[1], v.dr_label_height, name});
    }
  }
  // A written document greys the save button (light grey), as the GPS exports do theirs.
  if (write_dr_file(app, dr_path(app, "dead_reckoned_", ".kml"), "kml", dr_kml_text(in)) == OutputOutcome::Created)
    app.io.save_data_button.set_back_colour(platform::Colour{211, 211, 211});
}

void export_dr_correction_data(App& app, int k) {
  app.trace("export_dr_correction_data");
  if (!is_slot(k)) return;
  const std::string text = dr_correction_csv_text(app.builders.dr.tracks[static_cast<std::size_t>(k)].lists, app.gps.table);
  write_dr_file(app, dr_path(app, "dead_reckoning_bearing_range_correction_data_", ".csv"), "csv", text);
}

void dr_show_bookmark_categs(App& app, int k) {
  app.trace("dr_show_bookmark_categs");
  if (!is_slot(k)) return;
  // The behaviour channel is filled from the bookmark categories before its runs are read.
  populate_behaviour_channel72_with_bookmark_categories(app);
  BookmarkState& bm = app.bookmarks;
  // The five label lists stay parallel. All are cleared together, and they stay empty when the
  // store is smaller than the split's channels need.
  bm.show_bookmark_category_labels.clear();
  bm.show_bookmark_category_labels_x.clear();
  bm.show_bookmark_category_labels_y.clear();
  bm.show_bookmark_category_labels_z.clear();
  bm.show_bookmark_category_labels_categ.clear();
  const Visualisation& v = instance(app, k);
  const auto n = app.store.target_events;
  if (app.store.graph_data.size() < static_cast<std::size_t>(kNumberOfChannels * std::max<std::int64_t>(n, 0))) return;
  const std::span<const std::int32_t> behaviour = std::as_const(app.store).channel(CH_BEHAVIOUR);
  const auto refs = references_of(app, k);
  const double* xyz = app.builders.pools[k].new_3d_data_array.data();
  // The instance's stop event is its range's last (inclusive); the runs take the end past it.
  for (const DrLabelRun& r : dr_label_runs(behaviour, v.start_event, v.stop_event + 1)) {
    const std::int64_t p = refs.empty() ? -1 : dr_label_point(refs, v.start_event, r.event);
    bm.show_bookmark_category_labels.push_back(static_cast<int>(r.event));
    // Labels use the instance's drawn coordinates. With no references, the label sits at 0, 0.
    bm.show_bookmark_category_labels_x.push_back(p >= 0 ? static_cast<float>(xyz[3 * p]) : 0.0f);
    bm.show_bookmark_category_labels_y.push_back(p >= 0 ? static_cast<float>(xyz[3 * p + 1]) : 0.0f);
    bm.show_bookmark_category_labels_z.push_back(static_cast<float>(v.dr_label_height));
    bm.show_bookmark_category_labels_categ.push_back(r.categ);
  }
}

namespace {

// The track's integrated position (degrees, kept altitude) at split event `event`: that of its
// last point at or before the event, as the export array fills it; false before the first point.
bool dr_track_position_at(const App& app, int k, std::int64_t event, double out[3]) {
  const auto pts = points_of(app, k);
  const auto refs = references_of(app, k);
  const std::int64_t start = app.vis3d.myViz[static_cast<std::size_t>(k)].start_event;
  // The search finds the last point whose reference is at or before event - start. This holds when
  // the references ascend, as the points' events do.
  const auto it = std::upper_bound(refs.begin(), refs.end(), event - start,
                                   [](std::int64_t e, std::int32_t r) { return e < r; });
  if (it == refs.begin()) return false;
  std::copy_n(pts.data() + 3 * ((it - refs.begin()) - 1), 3, out);
  return true;
}

void keep_end_position(App& app, int k, std::int64_t event) {
  Visualisation& v = instance(app, k);
  double p[3];
  // Before the first point, the kept end position is left as it was.
  if (!dr_track_position_at(app, k, event, p)) return;
  v.dr_end_long = p[0];
  v.dr_end_lat = p[1];
  v.dr_end_alt = p[2];
  v.dr_end_event = event;
}

std::int64_t event_75_percent(const App& app) {
  // Without a stored value this is three quarters rounded down. For example, 1000 events give 750.
  return app.mainloop.event_75_percent > 0 ? app.mainloop.event_75_percent : 3 * (app.store.target_events / 4);
}

// The whole split in view.
void view_whole_split(App& app) {
  const std::int64_t events = app.store.target_events;
  app.mainloop.Left_extreme_value = 0;
  app.mainloop.Right_extreme_value =
      static_cast<std::int32_t>(std::clamp<std::int64_t>(events - 1, 0, std::numeric_limits<std::int32_t>::max()));
  app.mainloop.target_range = app.mainloop.Right_extreme_value + 1;
}

// The white lines (and so the saved range) on split events a and b, the whole split in view.
void white_lines_on(App& app, std::int64_t a, std::int64_t b) {
  view_whole_split(app);
  OverlayState& ov = app.overlay;
  const auto put = [&app](platform::TrackBar& bar, std::int32_t& value, std::int64_t e) {
    const int iv = static_cast<int>(std::clamp<std::int64_t>(e, 0, app.mainloop.Right_extreme_value));
    // The bar's maximum grows to take an event past it, so set_value is not limited by an older
    // range.
    if (iv > bar.maximum()) bar.set_range(bar.minimum(), iv);
    bar.set_value(iv);
    value = iv;
  };
  put(ov.values_slider, ov.values_slider_value, a);
  put(ov.values2_slider, ov.values2_slider_value, b);
  app.mainloop.white_lines_changed = true;
  app.mainloop.request_redraw();
}

// The first event from `from` on that carries a GPS fix, searched until 1,000 events before the
// split's end; -1 when there is none.
std::int64_t fix_event_from(const App& app, std::int64_t from) {
  const std::int64_t n = app.store.target_events;
  if (n <= 0 || app.store.graph_data.size() < static_cast<std::size_t>(kNumberOfChannels) * static_cast<std::size_t>(n))
    return -1;
  const auto fix = std::as_const(app.store).channel(CH_GPS_FIX_NUMBER);
  // The last 1000 events are never searched, so a split of 1000 events or fewer finds nothing.
  for (std::int64_t e = std::max<std::int64_t>(from, 0); e < n - 1000; ++e)
    if (fix[static_cast<std::size_t>(e)] > 0) return e;
  return -1;
}

void end_continuous_export(App& app) {
  DrBuilderState& d = app.builders.dr;
  d.dr_continuous_export_running = false;
  d.dr_continuous_export_across_splits = false;
  d.dr_continuous_last_split = 0;
}

// Before each split's save of the continuous export: on the starting split the saved range ends
// at the first fix from three quarters through; on each later split the track is rebuilt from
// the kept end position over the next range, stored in the export array, and its end kept for
// the split after. False on the export's last split.
bool continuous_dr_split_step(App& app) {
  DrBuilderState& d = app.builders.dr;
  const int k = d.dr_engaged_instance;
  if (!is_slot(k) || !d.dr_continuous_export_running) return false;
  Visualisation& v = instance(app, k);
  const std::int64_t n = app.store.target_events;
  const std::int64_t split = app.mainloop.split_loaded_tb_value;
  const std::int64_t e75 = event_75_percent(app);
  const std::int64_t file_last = batch_last_split(app);
  // A positive target split caps the run; it is never taken past the batch's last split.
  const std::int64_t last = d.dr_continuous_last_split > 0 ? std::min(d.dr_continuous_last_split, file_last) : file_last;
  const auto note = [&app, split](const std::string& why) {
    app.console.write_line("Continuous dead reckoning ends at split " + std::to_string(split) + ": " + why);
  };
  // On the starting split the track already exists. Only its export array is filled and its end
  // kept.
  if (split == v.dr_split_number) {
    std::int64_t end = fix_event_from(app, e75);
    const bool found = end >= 0;
    if (!found) end = e75;
    dr_main_array_and_transfer_long_lat_alt(app, k);
    keep_end_position(app, k, end);
    white_lines_on(app, v.start_event, end);
    // Without a fix from three quarters through, the saved range ends at that event and the run
    // stops.
    if (!found) note("no GPS fix from three quarters through the split");
    else if (split >= last) note("it is the last split");
    return found && split < last;
  }
  const bool final = split >= last;
  const std::int64_t per = app.store.initial_events_per_file;
  // The previous split's end event lies half a split earlier here.
  const std::int64_t start = v.dr_inherit_last_gps ? v.dr_end_event - per / 2 : n / 4;
  // The final split runs to its last event and needs no fix.
  std::int64_t stop = final ? n - 1 : fix_event_from(app, e75);
  const bool found = final || stop >= 0;
  if (!found) stop = e75;
  // Both events are clamped into the split, and stop is never before start.
  v.start_event = static_cast<std::int32_t>(std::clamp<std::int64_t>(start, 0, std::max<std::int64_t>(n - 1, 0)));
  v.stop_event = static_cast<std::int32_t>(std::clamp<std::int64_t>(stop, v.start_event, std::max<std::int64_t>(n - 1, 0)));
  // The new track starts where the previous split's track ended.
  v.dr_start_long = v.dr_end_long;
  v.dr_start_lat = v.dr_end_lat;
  v.dr_start_alt = v.dr_end_alt;
  view_whole_split(app);
  d.dr_continuous_export_across_splits = true;
  create_dead_reckoned_arrays_new_vis(app, k);
  dr_main_array_and_transfer_long_lat_alt(app, k);
  // The end position is not kept on the final split, since no split follows it.
  if (!final) keep_end_position(app, k, v.stop_event);
  white_lines_on(app, v.start_event, v.stop_event);
  if (!found) note("no GPS fix from three quarters through the split");
  return found && !final;
}

}  // namespace

bool continuous_calc_and_export_to_split_x_dr(App& app, int k) {
  app.trace("continuous_calc_and_export_to_split_x_dr");
  if (!is_slot(k)) return false;
  Visualisation& v = instance(app, k);
  const std::int64_t events = app.store.target_events;
  const std::int64_t e75 = event_75_percent(app);
  // The request is refused with a message when the split is empty or the track ends before three
  // quarters through.
  if (events <= 0 || v.stop_event < e75) {
    app.dialogs.message(
        "Please ensure the end of the current dead-reckoned track is more than 75% through the split in order for its "
        "coordinates to be passed onto subsequent splits");
    return false;
  }
  DrBuilderState& d = app.builders.dr;
  d.dr_continuous_export_running = true;
  d.dr_engaged_instance = k;
  d.dr_continuous_last_split = v.dr_continuous_to_split;
  dr_main_array_and_transfer_long_lat_alt(app, k);
  // The end position in degrees whatever the display mode: the next split's track starts there.
  keep_end_position(app, k, e75);
  // The whole split in view and the track rebuilt to its last event.
  view_whole_split(app);
  v.stop_event = app.mainloop.Right_extreme_value;
  create_dead_reckoned_arrays_new_vis(app, k);
  app.mainloop.request_redraw();
  // The batch export from this split on, one split (half a split of events) at a time, saving
  // between the white lines that each split's step places.
  ExportState& e = app.exporting;
  e.save_split_cb.set_checked(false);
  e.extremes_cb.set_checked(false);
  e.save_between_white_lines_cb.set_checked(true);
  e.textBox15.set_text("ac-");
  e.batch_before_save = continuous_dr_split_step;
  e.batch_ended = end_continuous_export;
  app.mainloop.export_all_split_stride = 1;
  export_all_data_actual(app, true);
  // If the batch did not start, the callbacks are removed, the stride returns to 2 and the
  // continuous state is reset.
  if (!e.export_all_data_running) {  // nothing loaded to go on from
    e.batch_before_save = {};
    e.batch_ended = {};
    app.mainloop.export_all_split_stride = 2;
    end_continuous_export(app);
  }
  return true;
}

void load_acc_mag_total_data(App& app, int k) {
  app.trace("load_acc_mag_total_data");
  if (!is_slot(k)) return;
  app.console.write_line("All data DR!!!");
}

void run_dr_exports(App& app) {
  DrBuilderState& d = app.builders.dr;
  // which_3d_engaged counts instances from 1.
  const int k = app.vis3d.which_3d_engaged - 1;
  // All three requests are cleared whether or not an engaged type-11 instance runs them, so none
  // carries over.
  const bool kml = std::exchange(d.export_dr_kml_data_new_vis_go, false);
  const bool correction = std::exchange(d.export_dr_gps_correction_bearing_and_range_go, false);
  const bool total = std::exchange(d.export_dr_total_track_go, false);
  if (!is_slot(k) || instance(app, k).type != 11) return;
  if (kml) export_dr_kml_data(app, k);
  if (correction) export_dr_correction_data(app, k);
  if (total) load_acc_mag_total_data(app, k);
}

void install_dr_exports(App& app) {
  // These two go into the builder state, where other code reaches them.
  app.builders.dr.dr_show_bookmark_categs = dr_show_bookmark_categs;
  app.builders.dr.dr_main_array_and_transfer_long_lat_alt = dr_main_array_and_transfer_long_lat_alt;
}

}  // namespace trevant
