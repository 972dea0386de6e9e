/*
 * Reads and writes the TDO side file, 18 text lines holding a session's date and time change,
 * offsets, ellipsoid, rotation, heading orientation, scales, pressure range, Full magnetometry
 * offsets, information text and device orientation. On export, gather_tdo collects the state into
 * a TdoRecord and format_tdo writes it. On load, the record is first gathered from the current
 * state, so missing or unreadable values keep what is in force, and parse_tdo then overlays the
 * file onto it. replay_tdo puts the values in place and, unless the data are raw, asks for the
 * first split to be reloaded. A post-load step and a polling check wired in connect_tdo_handlers
 * then run continue_tdo_replay, sharing tdo_pending_replay and tdo_reload_done.
 */
#include "calibration/tdo_file.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <limits>
#include <memory>
#include <optional>
#include <string>

#include "analysis/analysis_state.h"
#include "analysis/derived_state.h"
#include "analysis/heading_state.h"
#include "analysis/pressure_ops.h"
#include "analysis/running_mean.h"
#include "app/app.h"
#include "app/channels.h"
#include "calibration/calibration_state.h"
#include "calibration/ellipsoid.h"
#include "calibration/mag_offsets.h"
#include "calibration/orientation.h"
#include "calibration/rotation_corrections.h"
#include "calibration/time_offsets.h"
#include "input/output_file.h"
#include "gps/gps_state.h"
#include "gps/gps_sync_ops.h"
#include "input/input_state.h"
#include "input/output_folder.h"
#include "app/mainloop_state.h"
#include "platform/files.h"
#include "platform/text.h"
#include "render/frame/frame_driver.h"
#include "app/render_state.h"
#include "app/display_state.h"
#include "app/overlay_state.h"
#include "vis3d/model/instance_ops.h"

namespace trevant {
namespace {

// parse_tdo reads at most this many lines and ignores anything after them; fewer lines read means
// the file ended early.
constexpr int kLines = 18;
// A side file is a few hundred bytes; line 14 grows by some 60 bytes per Full magnetometry
// sphere. Anything far larger is not a side file.
constexpr std::uintmax_t kMaxTdoFileBytes = 16u << 20;
constexpr double kRotationUnits = 4096.0;
// Both bounds are exclusive: exactly plus or minus 10^13 is rejected.
constexpr std::int64_t kMaxTimeDifference = 10000000000000LL;

// Shown by continue_tdo_replay before any date or time change; answering no leaves the date and
// time alone.
constexpr const char* kAdjustTimeQuestion = "Mag and Acc offsets corrected; also adjust date and time? ";
constexpr const char* kAdjustTimeCaption = "Mag and Acc offsets corrected; also adjust date and time?";
constexpr const char* kLatterFileQuestion =
    "Is this time/date offset being applied to the second or latter text file in a series i.e. text2.txt, "
    "text3.txt etc.?";
constexpr const char* kLatterFileCaption = "Latter text file in a series?";
constexpr const char* kLatterFileDateNote =
    "Please set the correct date based on the day/year/month of the last data-point / last split within the "
    "preceding data file";
// Shown when a replay asks for a time set at the white line (mode 1) on a chopped data file; the
// time is then left unchanged.
constexpr const char* kChoppedRefused =
    "TDO file contains time changes not compatible with chopped data files. Please recreate your TDO file using "
    "the addition type of time and date offset, not from a specific event value";

// The date of whole-file event e when the time table holds calendar dates there.
std::optional<TableTime> calendar_date_at(const App& app, std::int64_t e) {
  const TimeTable& table = app.store.day_counter_info;
  if (e < 0 || e >= table.events()) return std::nullopt;
  const TableTime t = table.at(e);
  // A table that holds day counts rather than calendar dates has no valid month or day here, so it
  // gives nullopt. For example, month 0 or year 0 both end up here.
  if (t.month < 1 || t.month > 12 || t.day < 1 || t.year <= 0) return std::nullopt;
  return t;
}

// --- Writing.

std::string g6(double v) { return platform::format_general(std::isfinite(v) ? v : 0.0, 6); }
// A non-finite value is written as 0 because Fields::real rejects inf and nan, which would stop
// the rest of the line when it is read back.
std::string g15(double v) { return platform::format_general(std::isfinite(v) ? v : 0.0, 15); }
std::string b01(bool v) { return v ? "1" : "0"; }

// The fold puts the separator before every part but the first, so join(", ", "1", "2") gives "1,
// 2".
template <class... T>
std::string join(std::string_view sep, const T&... parts) {
  std::string out;
  bool first = true;
  ((out += (first ? "" : std::string(sep)) + parts, first = false), ...);
  return out;
}

// --- Reading: one line's fields, as a stream reads them.

class Fields {
 public:
  // Keeps only a view of the text, so the text must outlive the Fields.
  explicit Fields(std::string_view s) : s_(s) {}
  bool failed() const { return failed_; }
  // Trailing spaces and tabs count as the end, so "3, " has nothing left after the 3 is read.
  bool at_end() {
    skip_space();
    return pos_ >= s_.size();
  }

  // Each reads the next number into v and skips one separator after it; a field that is not a
  // number of the type leaves v as it was and stops the line.
  template <class T>
  bool integer(T& v) {
    // Once a field has failed, every later read returns false without moving. A chain of reads
    // joined by && therefore stops at the first bad field, and the targets after it keep the
    // values they had.
    if (failed_) return false;
    skip_space();
    T x{};
    const char* b = s_.data() + pos_;
    const char* e = s_.data() + s_.size();
    // std::from_chars takes a leading minus but no plus sign. A number too large for T gives an
    // error, so an oversized value fails the line rather than wrapping.
    const auto r = std::from_chars(b, e, x);
    if (r.ec != std::errc{}) return fail();
    pos_ += static_cast<std::size_t>(r.ptr - b);
    v = x;
    skip_separator();
    return true;
  }
  bool real(double& v) {
    if (failed_) return false;
    skip_space();
    double x = 0;
    const char* b = s_.data() + pos_;
    const char* e = s_.data() + s_.size();
    const auto r = std::from_chars(b, e, x);
    // from_chars accepts the words inf and nan, so the isfinite check is what keeps them out of
    // the record.
    if (r.ec != std::errc{} || !std::isfinite(x)) return fail();
    pos_ += static_cast<std::size_t>(r.ptr - b);
    v = x;
    skip_separator();
    return true;
  }
  bool real(float& v) {
    // Starts from v so that a failed read leaves v as it was.
    double d = v;
    if (!real(d)) return false;
    // A double beyond the float range, such as 1e39, would become infinity when cast, so it fails
    // the line instead.
    if (std::abs(d) > std::numeric_limits<float>::max()) return fail();
    v = static_cast<float>(d);
    return true;
  }
  bool boolean(bool& v) {
    int x = 0;
    const std::size_t at = pos_;
    if (!integer(x)) return false;
    if (x != 0 && x != 1) {
      // The rejected field, for example a 2, is not consumed; failed_ is set, so nothing later is
      // read from the line anyway.
      pos_ = at;
      return fail();
    }
    v = x != 0;
    return true;
  }
  // Fills the elements in order and stops at the first failure, so the elements before a bad field
  // are already overwritten.
  template <class T, std::size_t N>
  bool reals(std::array<T, N>& v) {
    for (auto& x : v)
      if (!real(x)) return false;
    return true;
  }

 private:
  bool fail() {
    failed_ = true;
    return false;
  }
  void skip_space() {
    while (pos_ < s_.size() && (s_[pos_] == ' ' || s_[pos_] == '\t')) ++pos_;
  }
  // Consumes exactly one character after a number unless that character could start the next
  // number. For example, in "1, 2" the comma is skipped and the space is skipped by the next read.
  // "1 2" skips nothing, and any other single character, even a letter, is taken as a separator.
  void skip_separator() {
    skip_space();
    if (pos_ < s_.size() && s_[pos_] != '-' && s_[pos_] != '+' && s_[pos_] != '.' &&
        !(s_[pos_] >= '0' && s_[pos_] <= '9'))
      ++pos_;
  }

  std::string_view s_;
  std::size_t pos_ = 0;
  bool failed_ = false;
};

std::string line_problem(int line, std::string_view what) {
  return "TDO line " + std::to_string(line) + ": " + std::string(what);
}

// Line 14: "0", or "1", n, then n groups of event, x, y, z, then "0". The list is replaced.
void parse_full_mag(Fields& f, std::size_t line_length, TdoRecord& r, std::vector<std::string>& problems) {
  // The leading flag decides everything: 0 clears the list, 1 means a count and entries follow,
  // and anything else leaves the record's list as it was.
  bool complete = false;
  if (!f.boolean(complete)) {
    problems.push_back(line_problem(14, "the first field is not 0 or 1; the offsets are not read"));
    return;
  }
  if (!complete) {
    r.full_mag_complete = false;
    r.full_mag.clear();
    return;
  }
  std::int64_t n = 0;
  if (!f.integer(n)) {
    problems.push_back(line_problem(14, "the entry count is not a number; the offsets are not read"));
    return;
  }
  // Each entry takes at least "0,0,0,0," on the line.
  if (n < 0 || static_cast<std::uint64_t>(n) > line_length / 8) {
    problems.push_back(line_problem(14, "entry count " + std::to_string(n) + " does not fit the line; offsets not read"));
    return;
  }
  std::vector<TdoFullMagEntry> list;
  // The reserve is safe because of the bound above: a 100-character line admits at most 12
  // entries, so a bogus count cannot ask for a huge allocation.
  list.reserve(static_cast<std::size_t>(n));
  for (std::int64_t k = 0; k < n; ++k) {
    TdoFullMagEntry e;
    // A bad field also sets the Fields' failure, so nothing further on the line can be read and
    // the loop ends with the entries gathered so far.
    if (!f.integer(e.event) || !f.real(e.x) || !f.real(e.y) || !f.real(e.z)) {
      problems.push_back(line_problem(14, "entry " + std::to_string(k + 1) + " of " + std::to_string(n) +
                                              " is not a number; the entries before it are kept"));
      break;
    }
    // Events must be non-negative and strictly increasing. For example, in 5, 5, 7 the second 5 is
    // reported and skipped while 7 is kept; the reading goes on because the fields themselves were
    // numbers.
    if (e.event < 0 || (!list.empty() && e.event <= list.back().event)) {
      problems.push_back(line_problem(14, "entry " + std::to_string(k + 1) + " (event " + std::to_string(e.event) +
                                              ") does not follow the previous event; skipped"));
      continue;
    }
    list.push_back(e);
  }
  // A partly read list still replaces the record's list and marks it complete. The terminating 0
  // that format_tdo writes is never read.
  r.full_mag_complete = true;
  r.full_mag = std::move(list);
}

// Fills the fields of one file line (counted from 1) into r and adds a message to problems when a
// field is not a number; the fields read before the bad one stay set.
void parse_line(int line, std::string_view text, TdoRecord& r, std::vector<std::string>& problems) {
  Fields f(text);
  // A blank line holds no values (line 16's empty information text aside).
  if (line != 16 && f.at_end()) return;
  switch (line) {
    case 1: (void)(f.integer(r.day) && f.integer(r.month) && f.integer(r.year)); break;
    case 2:
      (void)(f.integer(r.time_adjust_mode) && f.integer(r.hour) && f.integer(r.minute) && f.integer(r.second) &&
          f.integer(r.white_line_event) && f.integer(r.white_line_day) && f.integer(r.white_line_month) &&
          f.integer(r.white_line_year));
      break;
    // Fifteen values in order: acceleration, magnetometer and speed offsets, then the two fly-wire
    // triples.
    case 3: (void)(f.reals(r.acc) && f.reals(r.mag) && f.reals(r.speed) && f.reals(r.fly1) && f.reals(r.fly2)); break;
    case 4: (void)f.reals(r.ellipsoid_max); break;
    case 5: (void)f.reals(r.max_ellipse); break;
    case 6: (void)(f.real(r.ratio_xy) && f.real(r.ratio_yz) && f.boolean(r.ratio_xy_bool) && f.boolean(r.ratio_yz_bool)); break;
    case 7: (void)f.integer(r.time_difference_in_seconds); break;
    case 8:
      (void)(f.integer(r.rotation[0]) && f.integer(r.rotation[1]) && f.integer(r.rotation[2]) &&
             f.boolean(r.rotate_correct_whole));
      break;
    case 9: (void)f.real(r.heading_correction); break;
    case 10: {
      // Five signs, then five axis lists, then the pitch invert flag and the compass offset; roll
      // invert and the third axis sign are optional.
      bool ok = true;
      for (auto& s : r.signs) ok = ok && f.integer(s);
      for (auto& l : r.lists) ok = ok && f.integer(l);
      ok = ok && f.boolean(r.final_pitch_invert) && f.real(r.compass_offset);
      // "Final roll invert" came last and older files lack it: 0 when missing. The third axis's
      // sign follows only when it was set by hand: Automatic when missing.
      r.third_axis_sign = 0;
      if (ok && f.at_end()) {
        r.final_roll_invert = false;
        return;
      }
      // If roll invert is present but not 0 or 1, the Fields has failed and the check below
      // reports the line. A roll invert with nothing after it keeps the Automatic third axis sign
      // set above.
      if (ok && f.boolean(r.final_roll_invert) && !f.at_end()) (void)f.integer(r.third_axis_sign);
      break;
    }
    case 11: (void)f.reals(r.scales); break;
    case 12: (void)(f.real(r.squash_ratio) && f.real(r.correction_angle)); break;
    case 13: (void)f.integer(r.keller_sensor_range); break;
    case 14: parse_full_mag(f, text.size(), r, problems); return;  // reports its own problems
    case 15: (void)f.integer(r.info_length); break;
    case 16: r.info = std::string(text); return;
    case 17: (void)(f.integer(r.device_orientation_selection) && f.integer(r.device_24_orientation)); break;
    case 18: (void)f.real(r.pressure_subtract); break;
    default: return;
  }
  if (f.failed()) problems.push_back(line_problem(line, "a field is not a number; the rest of the line is not read"));
}

// Parses a box, writing the fallback back when the box holds no number.
std::int32_t int_box(platform::TextBox& box, std::int32_t fallback) {
  const auto v = platform::parse_int(box.text());
  if (!v) box.set_text(std::to_string(fallback));
  return v.value_or(fallback);
}
// The fallback is given both as a number and as text so the box can show it in its usual form, for
// example "1.0" for a scale.
double real_box(platform::TextBox& box, double fallback, const char* fallback_text) {
  const auto v = platform::parse_double(box.text());
  if (!v || !std::isfinite(*v)) {
    box.set_text(fallback_text);
    return fallback;
  }
  return *v;
}

// Uses the time table's count when it has one, otherwise the store's total. When both are 0, the
// event range checks in apply_tdo_values let every non-negative event through.
std::int64_t file_events(const App& app) {
  const std::int64_t table = app.store.day_counter_info.events();
  return table > 0 ? table : app.store.total_events;
}

void report(App& app, const std::string& line) { app.console.write_line(line); }

}  // namespace

// --- Kernels.

std::string format_tdo(const TdoRecord& r) {
  // Lines end in CR LF. The value lines use ", " or "," as separators, and Fields reads either.
  std::string out;
  auto line = [&out](const std::string& s) { out += s + "\r\n"; };
  const std::string_view c = ", ";
  line(join(c, std::to_string(r.day), std::to_string(r.month), std::to_string(r.year)));
  line(join(c, std::to_string(r.time_adjust_mode), std::to_string(r.hour), std::to_string(r.minute),
            std::to_string(r.second), std::to_string(r.white_line_event), std::to_string(r.white_line_day),
            std::to_string(r.white_line_month), std::to_string(r.white_line_year)));
  std::string l3;
  for (const auto* v : {&r.acc, &r.mag, &r.speed, &r.fly1, &r.fly2})
    for (double x : *v) l3 += (l3.empty() ? "" : ", ") + g6(x);
  line(l3);
  line(join(c, g15(r.ellipsoid_max[0]), g15(r.ellipsoid_max[1]), g15(r.ellipsoid_max[2])));
  line(join(c, g15(r.max_ellipse[0]), g15(r.max_ellipse[1]), g15(r.max_ellipse[2])));
  line(join(c, g15(r.ratio_xy), g15(r.ratio_yz), b01(r.ratio_xy_bool), b01(r.ratio_yz_bool)));
  line(std::to_string(r.time_difference_in_seconds));
  line(join(c, std::to_string(r.rotation[0]), std::to_string(r.rotation[1]), std::to_string(r.rotation[2]),
            b01(r.rotate_correct_whole)));
  line(g15(r.heading_correction));
  std::string l10;
  for (auto s : r.signs) l10 += std::to_string(s) + ",";
  for (auto l : r.lists) l10 += std::to_string(l) + ",";
  l10 += b01(r.final_pitch_invert) + "," + g15(r.compass_offset) + "," + b01(r.final_roll_invert);
  // Roll invert is always written, but the third axis sign only when it is plus or minus 1. An
  // Automatic 0 is left out, and the reader's default of 0 restores it.
  if (r.third_axis_sign == 1 || r.third_axis_sign == -1) l10 += "," + std::to_string(r.third_axis_sign);
  line(l10);
  line(join(",", g15(r.scales[0]), g15(r.scales[1]), g15(r.scales[2])));
  line(join(",", g15(r.squash_ratio), g15(r.correction_angle)));
  line(std::to_string(r.keller_sensor_range));
  if (!r.full_mag_complete) {
    line("0");
  } else {
    // For example, two entries give "1,2,e1,x1,y1,z1,e2,x2,y2,z2,0"; the reader takes its bound on
    // the count from the length of this line.
    std::string l14 = "1," + std::to_string(r.full_mag.size()) + ",";
    for (const auto& e : r.full_mag)
      l14 += std::to_string(e.event) + "," + g15(e.x) + "," + g15(e.y) + "," + g15(e.z) + ",";
    line(l14 + "0");
  }
  std::string info = r.info;
  std::replace(info.begin(), info.end(), '\r', '.');
  std::replace(info.begin(), info.end(), '\n', '.');
  line(std::to_string(info.size()));
  line(info);
  line(join(",", std::to_string(r.device_orientation_selection), std::to_string(r.device_24_orientation)));
  line(g15(r.pressure_subtract));
  return out;
}

// Overlays the file onto r in place. Lines that are missing, blank or that stop early leave r's
// earlier values, which is why loading passes a record gathered from the current state.
TdoReadReport parse_tdo(std::string_view text, TdoRecord& r) {
  TdoReadReport rep;
  text = platform::without_utf8_bom(text);
  std::size_t pos = 0;
  // Stops after the 18th line even when more text follows. Text ending in a newline leaves pos at
  // the end, so no empty extra line is counted.
  while (rep.lines < kLines && pos < text.size()) {
    // find gives npos on the last line when there is no newline; the min turns it into the end of
    // the text.
    const std::size_t end = std::min(text.find('\n', pos), text.size());
    std::string_view line = text.substr(pos, end - pos);
    // Strips the CR of a CR LF ending so the last field of a line is read cleanly.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    pos = end + 1;
    ++rep.lines;
    parse_line(rep.lines, line, r, rep.problems);
  }
  return rep;
}

// --- Operations.

TdoRecord gather_tdo(App& app) {
  CalibrationState& c = app.calibration;
  AnalysisState& a = app.analysis;
  HeadingState& h = app.heading;
  InputState& io = app.io;
  TdoRecord r;
  // The start date in force for the loaded data: the card's own calendar or the one set on the
  // page, as the time table holds it; a table of day counts only falls back to the boxes.
  if (const std::optional<TableTime> in_force = calendar_date_at(app, 0)) {
    r.day = in_force->day;
    r.month = in_force->month;
    r.year = in_force->year;
  } else {
    r.day = int_box(io.day_offset, 0);
    r.month = int_box(io.month_offset, 0);
    r.year = int_box(io.year_offset, 0);
  }
  // Boxes that were never applied hold no change of the file's time: mode 3 replays none.
  r.time_adjust_mode = c.tdo_time_change_applied ? c.tdo_time_adjust_mode : 3;
  r.hour = int_box(c.hour_offset, 0);
  r.minute = int_box(c.minute_offset, 0);
  r.second = int_box(c.second_offset, 0);
  r.white_line_event = c.tdo_left_white_line_value;
  r.white_line_day = c.tdo_left_white_line_value_day;
  r.white_line_month = c.tdo_left_white_line_value_month;
  r.white_line_year = c.tdo_left_white_line_value_year;
  platform::TextBox* acc[3] = {&a.acc_cor_x, &a.acc_cor_y, &a.acc_cor_z};
  platform::TextBox* mag[3] = {&c.geomag_offset_x_tb, &c.geomag_offset_y_tb, &c.geomag_offset_z_tb};
  platform::TextBox* spd[3] = {&c.geomag_spd_offset_x_tb, &c.geomag_spd_offset_y_tb, &c.geomag_spd_offset_z_tb};
  const double pres[3] = {c.magxoff_pres, c.magyoff_pres, c.magzoff_pres};
  for (std::size_t k = 0; k < 3; ++k) {
    r.acc[k] = real_box(*acc[k], 0.0, "0");
    // With the whole-dataset rotation on, the magnetometer offsets come from the magxoff_pres
    // values rather than the boxes; continue_tdo_replay likewise leaves the boxes alone in that
    // case.
    r.mag[k] = c.rotate_correct_whole ? pres[k] : int_box(*mag[k], 0);
    r.speed[k] = int_box(*spd[k], 0);
  }
  r.fly1 = {double(c.tdo_fly1_accx), double(c.tdo_fly1_accy), double(c.tdo_fly1_accz)};
  r.fly2 = {double(c.tdo_fly2_accx), double(c.tdo_fly2_accy), double(c.tdo_fly2_accz)};
  r.ellipsoid_max = {c.ellipsoid_maxx, c.ellipsoid_maxy, c.ellipsoid_maxz};
  r.max_ellipse = {c.max_ellipse_x, c.max_ellipse_y, c.max_ellipse_z};
  r.ratio_xy = c.ellipsoid_ratio_xy;
  r.ratio_yz = c.ellipsoid_ratio_yz;
  r.ratio_xy_bool = c.ellipsoid_ratio_xy_bool;
  r.ratio_yz_bool = c.ellipsoid_ratio_yz_bool;
  r.time_difference_in_seconds = c.tdo_time_difference_in_seconds;
  // Each angle is multiplied by 4096 and stored as a whole number: 12.5 degrees becomes 51200.
  r.rotation = {trunc_to_i32(c.rotate_correct_x_val * kRotationUnits), trunc_to_i32(c.rotate_correct_y_val * kRotationUnits),
                trunc_to_i32(c.rotate_correct_z_val * kRotationUnits)};
  r.rotate_correct_whole = c.rotate_correct_whole;
  r.heading_correction = a.heading_correction_val;
  const HeadingOrientation o = current_orientation(app);
  r.signs = o.signs;
  r.lists = {o.compass[0], o.compass[1], o.compass[2], o.pitch, o.roll};
  r.final_pitch_invert = o.pitch_invert;
  r.compass_offset = platform::parse_double(h.orientation_scene_ORV_compass_offset_tb.text()).value_or(0.0);
  if (!std::isfinite(r.compass_offset)) r.compass_offset = 0;
  r.final_roll_invert = o.roll_invert;
  r.third_axis_sign = a.compass_6_neg_val;
  platform::TextBox* scale[3] = {&c.acc_scale_x_tb, &c.acc_scale_y_tb, &c.acc_scale_z_tb};
  for (std::size_t k = 0; k < 3; ++k) r.scales[k] = real_box(*scale[k], 1.0, "1.0");
  r.squash_ratio = c.ellipsoid_squash_ratio;
  r.correction_angle = c.ellipsoid_correction_angle;
  r.keller_sensor_range = a.keller_sensor_range;
  r.full_mag_complete = c.all_mag_offsets_complete;
  if (r.full_mag_complete) {
    // The four lists are written only as far as the shortest reaches, so lists of unequal length
    // give complete entries only.
    const std::size_t n = std::min({c.all_mag_loaded_select_short_list_by_event.size(),
                                    c.all_mag_loaded_select_short_list_which_3d_mag_synth_x.size(),
                                    c.all_mag_loaded_select_short_list_which_3d_mag_synth_y.size(),
                                    c.all_mag_loaded_select_short_list_which_3d_mag_synth_z.size()});
    for (std::size_t k = 0; k < n; ++k)
      r.full_mag.push_back({c.all_mag_loaded_select_short_list_by_event[k], c.all_mag_loaded_select_short_list_which_3d_mag_synth_x[k],
                            c.all_mag_loaded_select_short_list_which_3d_mag_synth_y[k],
                            c.all_mag_loaded_select_short_list_which_3d_mag_synth_z[k]});
  }
  r.info = c.file_info_tb.text();
  std::replace(r.info.begin(), r.info.end(), '\r', '.');
  std::replace(r.info.begin(), r.info.end(), '\n', '.');
  r.info_length = static_cast<std::int64_t>(r.info.size());
  r.device_orientation_selection = c.device_orientation_selection_value;
  r.device_24_orientation = c.device_24_orientation_value;
  r.pressure_subtract = app.derived.pressure_subtract_tb_val;
  return r;
}

// Puts a record's values into the state, checking each one that has a range. A value out of range
// is reported on the console and skipped, so the value in force stays. With raw data, the
// ellipsoid, the time difference, the rotation and the scales are left as they are.
void apply_tdo_values(App& app, const TdoRecord& r) {
  CalibrationState& c = app.calibration;
  AnalysisState& a = app.analysis;
  HeadingState& h = app.heading;
  InputState& io = app.io;
  const bool raw = io.raw;
  const std::int64_t events = file_events(app);
  // 1: the date.
  io.day_offset.set_text(std::to_string(r.day));
  io.month_offset.set_text(std::to_string(r.month));
  io.year_offset.set_text(std::to_string(r.year));
  // 2: the time change and its white line.
  if (r.time_adjust_mode >= 0 && r.time_adjust_mode <= 3)
    c.tdo_time_adjust_mode = r.time_adjust_mode;
  else
    report(app, line_problem(2, "time change mode " + std::to_string(r.time_adjust_mode) + " unknown; skipped"));
  // For example, with 1000 events, 999 is accepted and 1000 is rejected. When the event count is
  // 0, only a negative event is rejected.
  if (r.white_line_event >= 0 && (events <= 0 || r.white_line_event < events))
    c.tdo_left_white_line_value = r.white_line_event;
  else
    report(app, line_problem(2, "white-line event " + std::to_string(r.white_line_event) + " lies outside the file (" +
                                    std::to_string(events) + " events); skipped"));
  c.tdo_left_white_line_value_day = r.white_line_day;
  c.tdo_left_white_line_value_month = r.white_line_month;
  c.tdo_left_white_line_value_year = r.white_line_year;
  if (!raw && r.white_line_day == 0 && r.white_line_month == 0 && r.white_line_year == 0) {
    c.tdo_left_white_line_value_day = r.day;
    c.tdo_left_white_line_value_month = r.month;
    c.tdo_left_white_line_value_year = r.year;
  }
  if (!raw) {
    // 4 to 6: the ellipsoid.
    c.ellipsoid_maxx = r.ellipsoid_max[0];
    c.ellipsoid_maxy = r.ellipsoid_max[1];
    c.ellipsoid_maxz = r.ellipsoid_max[2];
    c.max_ellipse_x = r.max_ellipse[0];
    c.max_ellipse_y = r.max_ellipse[1];
    c.max_ellipse_z = r.max_ellipse[2];
    c.ellipsoid_ratio_xy = r.ratio_xy;
    c.ellipsoid_ratio_yz = r.ratio_yz;
    c.ellipsoid_ratio_xy_bool = r.ratio_xy_bool;
    c.ellipsoid_ratio_yz_bool = r.ratio_yz_bool;
    // 7 and 8. Boxes of hours, minutes and seconds give differences far below 10^13 seconds;
    // a larger one would overflow the time arithmetic.
    if (r.time_difference_in_seconds > -kMaxTimeDifference && r.time_difference_in_seconds < kMaxTimeDifference)
      c.tdo_time_difference_in_seconds = r.time_difference_in_seconds;
    else
      report(app, line_problem(7, "time difference of " + std::to_string(r.time_difference_in_seconds) +
                                      " seconds is out of range; skipped"));
    // The stored whole numbers are divided back into degrees: 51200 gives 12.5.
    c.rotate_correct_x_val = r.rotation[0] / kRotationUnits;
    c.rotate_correct_y_val = r.rotation[1] / kRotationUnits;
    c.rotate_correct_z_val = r.rotation[2] / kRotationUnits;
    c.rotate_correct_whole = r.rotate_correct_whole;
  }
  // 9 and 10: the heading's configuration.
  h.orientation_scene_ORV_compass_offset_tb.set_text(platform::format_general(r.heading_correction, 15));
  // Starts from the orientation in force, so an entry that is rejected below keeps its current
  // value.
  HeadingOrientation o = current_orientation(app);
  for (std::size_t k = 0; k < 5; ++k) {
    if (r.signs[k] == 1 || r.signs[k] == -1)
      o.signs[k] = r.signs[k];
    else
      report(app, line_problem(10, "sign " + std::to_string(k + 1) + " is " + std::to_string(r.signs[k]) +
                                       ", not +1 or -1; skipped"));
  }
  int* lists[5] = {&o.compass[0], &o.compass[1], &o.compass[2], &o.pitch, &o.roll};
  for (std::size_t k = 0; k < 5; ++k) {
    // Each list chooses one of the three axes.
    if (r.lists[k] >= 0 && r.lists[k] <= 2)
      *lists[k] = r.lists[k];
    else
      report(app, line_problem(10, "axis list " + std::to_string(k + 1) + " holds " + std::to_string(r.lists[k]) +
                                       ", not 0 to 2; skipped"));
  }
  o.pitch_invert = r.final_pitch_invert;
  o.roll_invert = r.final_roll_invert;
  // -1, 0 and 1 are accepted here, 0 being Automatic, while each of the five signs must be plus or
  // minus 1.
  if (r.third_axis_sign >= -1 && r.third_axis_sign <= 1)
    a.compass_6_neg_val = r.third_axis_sign;
  else
    report(app, line_problem(10, "third axis sign is " + std::to_string(r.third_axis_sign) +
                                     ", not +1, -1 or Automatic; skipped"));
  write_heading_orientation(app, o);  // colours the sign buttons
  h.orientation_scene_ORV_compass_offset_tb.set_text(platform::format_general(r.compass_offset, 15));
  if (!raw) {
    // 11 and 12.
    platform::TextBox* scale[3] = {&c.acc_scale_x_tb, &c.acc_scale_y_tb, &c.acc_scale_z_tb};
    for (std::size_t k = 0; k < 3; ++k) scale[k]->set_text(platform::format_general(r.scales[k], 15));
    c.ellipsoid_squash_ratio = r.squash_ratio;
    c.ellipsoid_correction_angle = r.correction_angle;
    show_ellipsoid_values(app);
  }
  // 13: the pressure sensor's range, which the decoders read.
  if (r.keller_sensor_range == 10 || r.keller_sensor_range == 30 || r.keller_sensor_range == 100) {
    a.keller_sensor_range = r.keller_sensor_range;
    io.keller_sensor_range = r.keller_sensor_range;
  } else {
    report(app, line_problem(13, "pressure sensor range " + std::to_string(r.keller_sensor_range) +
                                     " bar is not 10, 30 or 100; skipped"));
  }
  // 14: the Full magnetometry offsets replace the lists (a second load of the file does not add
  // them again).
  c.all_mag_loaded_select_short_list_by_event.clear();
  c.all_mag_loaded_select_short_list_which_3d_mag_synth_x.clear();
  c.all_mag_loaded_select_short_list_which_3d_mag_synth_y.clear();
  c.all_mag_loaded_select_short_list_which_3d_mag_synth_z.clear();
  for (const auto& e : r.full_mag) {
    if (events > 0 && e.event >= events) {
      report(app, line_problem(14, "event " + std::to_string(e.event) + " lies outside the file (" +
                                       std::to_string(events) + " events); skipped"));
      continue;
    }
    c.all_mag_loaded_select_short_list_by_event.push_back(e.event);
    c.all_mag_loaded_select_short_list_which_3d_mag_synth_x.push_back(e.x);
    c.all_mag_loaded_select_short_list_which_3d_mag_synth_y.push_back(e.y);
    c.all_mag_loaded_select_short_list_which_3d_mag_synth_z.push_back(e.z);
  }
  // A complete flag with every entry skipped still leaves the offsets marked not complete.
  c.all_mag_offsets_complete = r.full_mag_complete && !c.all_mag_loaded_select_short_list_by_event.empty();
  // 15 and 16.
  app.console.write_line("File info string length --> " + std::to_string(r.info_length));
  c.file_info_tb.set_text(r.info);
  // 17 and 18.
  // The orientation tables hold 4 sets of 24 entries.
  if (r.device_orientation_selection >= 0 && r.device_orientation_selection < 4)
    c.device_orientation_selection_value = r.device_orientation_selection;
  else
    report(app, line_problem(17, "orientation set " + std::to_string(r.device_orientation_selection) +
                                     " is not 0 to 3; skipped"));
  if (r.device_24_orientation >= 0 && r.device_24_orientation < 24)
    c.device_24_orientation_value = r.device_24_orientation;
  else
    report(app, line_problem(17, "orientation " + std::to_string(r.device_24_orientation) + " is not 0 to 23; skipped"));
  // Both the value and its box are set; replay_tdo has already kept the previous value, so the
  // pressure step can subtract only the change.
  app.derived.pressure_subtract_tb_val = r.pressure_subtract;
  app.derived.pressure_subtract_tb.set_text(platform::format_shortest(r.pressure_subtract));
  // The fly-wire offsets, kept for the next side file.
  c.tdo_fly1_accx = trunc_to_i32(r.fly1[0]);
  c.tdo_fly1_accy = trunc_to_i32(r.fly1[1]);
  c.tdo_fly1_accz = trunc_to_i32(r.fly1[2]);
  c.tdo_fly2_accx = trunc_to_i32(r.fly2[0]);
  c.tdo_fly2_accy = trunc_to_i32(r.fly2[1]);
  c.tdo_fly2_accz = trunc_to_i32(r.fly2[2]);
}

// Starts a replay: apply_tdo_values runs at once. For raw data the rest runs at once too;
// otherwise a reload of split 1 is requested and continue_tdo_replay runs after it, from the check
// in connect_tdo_handlers.
void replay_tdo(App& app, const TdoRecord& r, std::string applied_message) {
  CalibrationState& c = app.calibration;
  // Read before apply_tdo_values overwrites it with the file's value.
  const double pressure_before = app.derived.pressure_subtract_tb_val;
  app.gps.table.gps_first_coord = 0;
  apply_tdo_values(app, r);
  auto replay = std::make_shared<TdoReplay>();
  replay->record = r;
  replay->applied_message = std::move(applied_message);
  // Raw data are not reloaded, so the split in memory still has the previous pressure offset
  // subtracted. For example, 1.0 before and 1.3 in the file makes the replay subtract a further
  // 0.3.
  if (app.io.raw) {
    replay->pressure_in_memory = pressure_before;
    continue_tdo_replay(app, *replay);
    return;
  }
  // 3: reload the first split; its post-load steps apply the scales, the pressure offset and
  // the corrections whose flags are set, and the rest follows once the load has finished.
  replay->ellipsoid_applied_by_load = c.ellipsoid_correction_required;
  replay->rotation_applied_by_load = c.rotate_correct_whole;
  // The reload subtracts the file's offset itself, so the difference taken later is 0.
  replay->pressure_in_memory = r.pressure_subtract;
  // The pending replay and the cleared done flag must be in place before the load is requested;
  // the post-load step and the polling check both test tdo_pending_replay.
  c.tdo_pending_replay = replay;
  c.tdo_reload_done = false;
  app.io.selecting_data_split_value = 1;
  app.mainloop.load_new_data = true;
}

// Finishes a replay after the reload, or straight away for raw data. It sets offsets, ellipsoid
// and rotation, asks about and applies the date and time, then replays the offsets, resyncs the
// GPS and reports what changed.
void continue_tdo_replay(App& app, const TdoReplay& replay) {
  app.trace("continue_tdo_replay");
  const TdoRecord& r = replay.record;
  CalibrationState& c = app.calibration;
  AnalysisState& a = app.analysis;
  InputState& io = app.io;
  const bool raw = io.raw;
  std::vector<std::string> changes;  // what the date and time steps did, for the closing message
  if (!raw) {
    // 3: offsets, ellipsoid, rotation and the stored date and time into their boxes.
    a.magxoff = r.mag[0];
    a.magyoff = r.mag[1];
    a.magzoff = r.mag[2];
    // Any non-zero maximum turns the ellipsoid correction on. The other splits are corrected here
    // only when the reload did not already do it.
    if (r.max_ellipse[0] != 0 || r.max_ellipse[1] != 0 || r.max_ellipse[2] != 0) {
      c.ellipsoid_correction_required = true;
      if (!replay.ellipsoid_applied_by_load) ellipsoid_correction_other_splits(app);
    }
    if (c.rotate_correct_whole && !replay.rotation_applied_by_load) opengl_rotate_selected_apply_whole_actual(app);
    io.day_offset.set_text(std::to_string(c.tdo_left_white_line_value_day));
    io.month_offset.set_text(std::to_string(c.tdo_left_white_line_value_month));
    io.year_offset.set_text(std::to_string(c.tdo_left_white_line_value_year));
    c.hour_offset.set_text(std::to_string(r.hour));
    c.minute_offset.set_text(std::to_string(r.minute));
    c.second_offset.set_text(std::to_string(r.second));

    // 4: the date and time.
    if (app.dialogs.yes_no(kAdjustTimeQuestion, kAdjustTimeCaption)) {
      c.adjust_all_time = false;
      if (app.dialogs.yes_no(kLatterFileQuestion, kLatterFileCaption)) {
        c.adjust_all_time = true;
        app.dialogs.message(kLatterFileDateNote);
      }
      // A date the data already carry from that event on is not applied again: a replay of a
      // file written with no change leaves the time table, and so the GPS sync, as they were.
      const std::int64_t from = c.tdo_left_white_line_value == 0 ? 1 : c.tdo_left_white_line_value;
      const std::int32_t day = c.tdo_left_white_line_value_day, month = c.tdo_left_white_line_value_month,
                         year = c.tdo_left_white_line_value_year;
      const std::optional<TableTime> held = calendar_date_at(app, from);
      if (held && held->day == day && held->month == month && held->year == year) {
        changes.push_back("start date unchanged (" + date_text(day, month, year) + ")");
      } else {
        set_start_date_for_tdo(app);
        changes.push_back("start date " + date_text(day, month, year) + " from event " + std::to_string(from));
      }
      // Mode 0 adds the typed offset to every event, 1 sets the time at the white line, and 2 sets
      // that time to zero; gather_tdo writes 3, which changes nothing.
      const std::int32_t mode = c.tdo_time_adjust_mode;
      if (mode == 1) c.time_offset_at_whiteline_cb.set_checked(true);
      if (mode == 0) c.time_offset_at_whiteline_cb.set_checked(false);
      // The left extreme and the values slider go back to event 0 before the time change.
      app.display.Left_extreme.set_value(0);
      app.mainloop.Left_extreme_value = 0;
      app.overlay.values_slider.set_value(0);
      app.overlay.values_slider_value = 0;
      // Saved before the date step runs, and put back before the mode 1 change, which reads it
      // through prepare_time_offset.
      const std::int64_t stored_white_line = c.tdo_left_white_line_value;
      const std::string hms = std::to_string(r.hour) + " h " + std::to_string(r.minute) + " min " +
                              std::to_string(r.second) + " s";
      if (mode == 2) {
        set_zero_time_fn(app);
        changes.push_back("time at the left white line set to 00:00:00");
      } else if (mode == 1 && io.chopped_file) {
        app.dialogs.message(kChoppedRefused);
        changes.push_back("no time change (refused for a chopped file)");
      } else if (mode == 0) {
        // The offset added to every event, as typed: the boxes hold the stored offset (the
        // white-line difference of line 7 belongs to mode 1 and is not this change).
        c.replaying_time_offset = true;
        prepare_time_offset(app);
        c.replaying_time_offset = false;
        changes.push_back("time change " + hms + " added to every event");
      } else if (mode == 1) {
        c.loading_tdo = true;
        c.tdo_left_white_line_value = stored_white_line;
        prepare_time_offset(app);
        c.loading_tdo = false;
        // Counted from 1, as the values overlay counts the events of the file.
        changes.push_back("time set to " + hms + " at event " + std::to_string(stored_white_line + 1) + " of the file");
      } else {
        changes.push_back("no time change");
      }
    } else {
      changes.push_back("date and time not adjusted");
    }

    // 5: accelerometer and magnetometer boxes, pressure.
    platform::TextBox* acc[3] = {&a.acc_cor_x, &a.acc_cor_y, &a.acc_cor_z};
    for (std::size_t k = 0; k < 3; ++k) acc[k]->set_text(platform::format_shortest(r.acc[k]));
    // With the whole-dataset rotation on, the magnetometer boxes keep their values, matching how
    // gather_tdo reads them.
    if (!c.rotate_correct_whole) {
      platform::TextBox* mag[3] = {&c.geomag_offset_x_tb, &c.geomag_offset_y_tb, &c.geomag_offset_z_tb};
      for (std::size_t k = 0; k < 3; ++k) mag[k]->set_text(std::to_string(static_cast<long long>(r.mag[k])));
    }
    c.set_acc_offsets = 1;
  }
  // The subtraction takes only the difference from the offset already in the data: 0 after a
  // reload, the change for raw data.
  if (app.store.split_ready()) {
    // The reload subtracted the stored offset already; a split kept in memory (the program's
    // own .raw data) has the offset of its own load subtracted and takes only the difference.
    subtract_pressure_offset(app, app.derived.pressure_subtract_tb_val - replay.pressure_in_memory);
  }
  // The GPS is resynced only when fixes are loaded, since the time change may have moved the
  // events.
  if (app.gps.table.GPS_coords > 0) {
    sync_gps_button_actual(app);
    link_gps_data(app);
  }

  // 6: speed-sensor offsets, sliders, offsets applied, fly-wire offsets, 3-D colours.
  if (!raw) {
    platform::TextBox* spd[3] = {&c.geomag_spd_offset_x_tb, &c.geomag_spd_offset_y_tb, &c.geomag_spd_offset_z_tb};
    for (std::size_t k = 0; k < 3; ++k) spd[k]->set_text(std::to_string(static_cast<long long>(r.speed[k])));
  }
  {
    // The offsets replayed, then what derives from them, each once and in order.
    const DerivedHold hold(app, app.mainloop.derived);
    apply_typed_acc_offsets(app);
    do_geomag_offsets(app);
    do_spd_mag_offsets(app);
    if (c.hooks.fly_wire_offsets) {
      // The fly-wire offsets are kept as whole numbers of 1/4096 and are passed as fractions.
      c.hooks.fly_wire_offsets(0, c.tdo_fly1_accx / 4096.0, c.tdo_fly1_accy / 4096.0, c.tdo_fly1_accz / 4096.0);
      c.hooks.fly_wire_offsets(1, c.tdo_fly2_accx / 4096.0, c.tdo_fly2_accy / 4096.0, c.tdo_fly2_accz / 4096.0);
    }
    app.mainloop.derived.mark(app, "rebuild_tracking_instances");
  }
  // The 3-D colours are worked out again after the offsets and the tracking instances have
  // changed.
  run_step(app, app.mainloop.post_load_pipeline, "calculate_opengl_ball_colour_array");
  app.mainloop.request_redraw(2);
  // An empty message means no closing dialog.
  if (replay.applied_message.empty()) return;
  std::string dates;
  // The changes are joined with "; ", start with a capital letter and become their own line after
  // the first line of the message. For example, "Corrections of f applied to the first
  // split:\nAccelerometer ..." gets the dates as its second line.
  for (const std::string& change : changes) dates += (dates.empty() ? "" : "; ") + change;
  if (!dates.empty()) dates[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(dates[0])));
  const std::size_t first_line_end = replay.applied_message.find('\n');
  std::string message = replay.applied_message;
  if (!dates.empty()) message.insert(first_line_end == std::string::npos ? message.size() : first_line_end + 1, dates + "\n");
  app.dialogs.message(message, "Load TDO file");
}

// Logs the offset boxes on the console, then writes the gathered record as a .tdo file through
// write_output; the writer's result is out.ok().
void tdo_export_file_Click(App& app) {
  app.trace("tdo_export_file_Click");
  AnalysisState& a = app.analysis;
  CalibrationState& c = app.calibration;
  app.console.write_line("acc_cor_x: " + a.acc_cor_x.text());
  app.console.write_line("acc_cor_y: " + a.acc_cor_y.text());
  app.console.write_line("acc_cor_z: " + a.acc_cor_z.text());
  app.console.write_line("geomag_offset_x_tb: " + c.geomag_offset_x_tb.text());
  app.console.write_line("geomag_offset_y_tb: " + c.geomag_offset_y_tb.text());
  app.console.write_line("geomag_offset_z_tb: " + c.geomag_offset_z_tb.text());
  const std::string text = format_tdo(gather_tdo(app));
  write_output(app, OutputRequest{"_tdo_", ".tdo", kOverwriteQuestion}, [&](OutputFile& out) {
    out.write(text);
    return out.ok();
  });
}

namespace {

// What a replay puts in force, in a few lines for the user.
std::string tdo_summary(const TdoRecord& r, const TdoReadReport& rep) {
  // Formats a triple with the shortest form of each value, for example "1, -2.5, 0".
  const auto three = [](const std::array<double, 3>& v) {
    return platform::format_shortest(v[0]) + ", " + platform::format_shortest(v[1]) + ", " + platform::format_shortest(v[2]);
  };
  // The date and time line is added by the replay, which knows what it changed.
  std::string s = "Accelerometer offsets " + three(r.acc) + "; magnetometer offsets " + three(r.mag) + "\n";
  s += "Rotation x, y, z " + platform::format_shortest(r.rotation[0] / kRotationUnits) + ", " +
       platform::format_shortest(r.rotation[1] / kRotationUnits) + ", " +
       platform::format_shortest(r.rotation[2] / kRotationUnits) + " degrees" +
       (r.rotate_correct_whole ? " on the whole dataset" : " (not applied to the whole dataset)") + "\n";
  s += "Depth sensor " + std::to_string(r.keller_sensor_range) + " bar; pressure offset " +
       platform::format_shortest(r.pressure_subtract) + " bar; " + std::to_string(r.full_mag.size()) +
       " Full magnetometry entries";
  if (!rep.problems.empty()) s += "\n" + std::to_string(rep.problems.size()) + " values skipped (see the console)";
  return s;
}

}  // namespace

void load_tdo_data_button_Click(App& app) {
  app.trace("load_tdo_data_button_Click");
  // A replay needs a loaded split: it reloads split 1 and writes into its channels.
  if (app.mainloop.split_loaded_tb_value < 1 || !app.store.split_ready()) {
    app.dialogs.message("Please load the data file before its TDO file");
    return;
  }
  platform::OpenFileRequest req;
  req.title = "Load TDO file";
  req.filters = {{"TDO files (*.tdo)", {"*.tdo"}}};
  req.initial_folder = output_folder(app).string();  // where "Export Time/Date/Offsets" writes
  const auto chosen = app.dialogs.open_file(req);
  if (!chosen) return;
  // The path as the dialog gave it.
  const std::filesystem::path path(*chosen);
  // Reads at most kMaxTdoFileBytes; a larger file is refused before any parsing.
  const platform::SmallFile file = platform::read_small_file(path, kMaxTdoFileBytes);
  if (file.status == platform::SmallFile::Status::too_large) {
    app.dialogs.message("Not a TDO file (too large): " + *chosen);
    return;
  }
  if (file.status != platform::SmallFile::Status::read) {
    app.dialogs.message("Cannot open the TDO file " + *chosen);
    return;
  }
  const std::string_view text = platform::without_utf8_bom(file.text);
  // Gathered before parsing, so lines that are missing or unreadable keep the values now in force.
  TdoRecord r = gather_tdo(app);
  TdoRecord probe;
  // A NUL byte marks the file as not text.
  const bool text_file = text.find('\0') == std::string::npos;
  probe.day = probe.month = probe.year = std::numeric_limits<std::int32_t>::min();
  if (text_file) parse_tdo(text.substr(0, text.find('\n')), probe);
  if (!text_file || probe.year == std::numeric_limits<std::int32_t>::min()) {
    // Every side file starts with its date: anything else is not one, and nothing changes.
    app.dialogs.message("Not a TDO file (no date on its first line): " + *chosen);
    return;
  }
  // A shown 3-D view is made again before the replay (showing it through go_3d_function alone
  // would toggle it off).
  if (app.render.render3d) {
    go_no_go_3d(app);
    go_3d_function(app);
  }
  // The full parse goes into r, which already holds the current state.
  const TdoReadReport rep = parse_tdo(text, r);
  for (const auto& p : rep.problems) app.console.write_line(p);
  if (rep.lines < kLines)
    app.console.write_line("TDO file ends after line " + std::to_string(rep.lines) + "; later values unchanged");
  replay_tdo(app, r, "Corrections of " + path.string() + " applied to the first split:\n" + tdo_summary(r, rep));
}

// Connects the export and load buttons and the time-changed hook. It also adds a post-load step
// that marks a replay's reload as done, and a polling check that resumes the replay or ends it
// when the load did not finish.
void connect_tdo_handlers(App& app) {
  CalibrationState& c = app.calibration;
  App* p = &app;
  c.tdo_export_file.clicked.connect([p] { tdo_export_file_Click(*p); });
  c.load_tdo_data_button.clicked.connect([p] { load_tdo_data_button_Click(*p); });
  // A time change moves the fixes: once synced, they are placed on the new times at once.
  c.hooks.time_changed = [p] {
    if (!p->gps.sync.resync_gps || p->gps.table.GPS_coords <= 0) return;
    sync_gps_button_actual(*p);
    link_gps_data(*p);
  };

  MainLoopState& ml = app.mainloop;
  // The reload a replay asked for has run its post-load steps.
  plug_step(ml.post_load_pipeline, "tdo_reload_done", [](App& a) { a.calibration.tdo_reload_done = true; },
            [](const App& a) { return a.calibration.tdo_pending_replay != nullptr; });
  // On the first polling pass after that load the replay goes on. A load that did not finish
  // (no split request pending and no post-load steps run) ends the replay.
  auto never = std::make_shared<bool>(false);
  ml.control_caches.add(
      "tdo_pending_replay",
      [p] {
        const CalibrationState& cs = p->calibration;
        return cs.tdo_pending_replay != nullptr && (cs.tdo_reload_done || !p->mainloop.load_new_data);
      },
      *never, [p, never] {
        *never = false;
        CalibrationState& cs = p->calibration;
        // The pending replay and the done flag are cleared before anything runs, so the polling
        // condition is false from here on and the replay goes on at most once.
        const std::shared_ptr<const TdoReplay> replay = std::move(cs.tdo_pending_replay);
        cs.tdo_pending_replay.reset();
        const bool done = cs.tdo_reload_done;
        cs.tdo_reload_done = false;
        // Reached when no split load is pending and the post-load steps never ran.
        if (!done) {
          p->dialogs.message("The first split did not load: the TDO file's offsets and time changes were not applied");
          return;
        }
        continue_tdo_replay(*p, *replay);
      });
  // Polling keeps going while a replay waits, so the check above gets its pass.
  ml.keep_awake.push_back([](const App& a) { return a.calibration.tdo_pending_replay != nullptr; });
}

}  // namespace trevant
