/*
 * Formats the scene's exports as CSV text and writes each one to its own output file. CsvText
 * gathers text in a string and, when given a file, writes it out in chunks of about a megabyte,
 * but only at line ends; the rest goes out at finish. Each write_* function lays out one export's
 * rows from a Visualisation and, where needed, spans of source data, checking every index against
 * the sizes actually held. The exporters on App look up the created instance and gather names and
 * pool data. They then build a file name by one of two patterns and hand a writer to export_file
 * or export_file_quietly, which pass on the overwrite question and advance the split counter.
 */
#include "vis3d/builders/viz_exports.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <functional>
#include <numbers>
#include <utility>

#include "analysis/differential_state.h"
#include "app/app.h"
#include "app/channels.h"
#include "gps/gps_export.h"
#include "platform/text.h"
#include "render/frame/scene_info.h"
#include "app/display_state.h"
#include "vis3d/builders/builders_state.h"
#include "vis3d/builders/dead_reckoning_exports.h"
#include "vis3d/builders/histogram.h"
#include "vis3d/builders/item_lists.h"
#include "vis3d/builders/pools.h"
#include "vis3d/builders/rose.h"
#include "vis3d/model/bearing_error_rose.h"
#include "vis3d/model/labels.h"
#include "vis3d/model/vis_model_state.h"
#include "vis3d/model/visualisation.h"

namespace trevant {

// ---- CsvText ----

namespace {
// 1 << 20 is 1048576 bytes; end_line writes the gathered text once it reaches this size.
constexpr std::size_t kChunk = 1 << 20;  // bytes gathered before a write
constexpr int kDefaultDigits = 6;
}  // namespace

CsvText::CsvText(OutputFile* out) : out_(out) {
  // Reserving a chunk plus 4096 bytes lets a full chunk and one more row usually fit without
  // regrowth; without a file nothing is reserved and the text only grows.
  if (out_ != nullptr) text_.reserve(kChunk + 4096);
}

// The default gives 6 significant digits.
CsvText& CsvText::number(double v) { return number(v, kDefaultDigits); }

// significant_chars fills the local buffer, and only the count it returns is appended.
CsvText& CsvText::number(double v, int digits) {
  char b[kSignificantChars];
  text_.append(b, significant_chars(b, v, digits));
  return *this;
}

// Always six digits after the point, as platform::format_fixed gives them.
CsvText& CsvText::fixed(double v) {
  text_ += platform::format_fixed(v, 6);
  return *this;
}

// std::to_chars with no format gives the shortest text that reads back as the same double; if it
// fails, r.ptr is replaced by b and nothing is appended.
CsvText& CsvText::shortest(double v) {
  char b[kSignificantChars];
  const auto r = std::to_chars(b, b + sizeof b, v);
  text_.append(b, r.ec == std::errc{} ? r.ptr : b);
  return *this;
}

// 24 chars hold any int64 in decimal: at most 19 digits and a sign.
CsvText& CsvText::integer(std::int64_t v) {
  char b[24];
  text_.append(b, std::to_chars(b, b + sizeof b, v).ptr);
  return *this;
}

// Flushing only here means a written chunk never splits a row.
void CsvText::end_line() {
  text_ += '\n';
  if (out_ != nullptr && text_.size() >= kChunk) {
    out_->write(text_);
    text_.clear();
  }
}

// With no file there is nothing to write and success is reported; otherwise the remaining text is
// written and the file's ok state is the result.
bool CsvText::finish() {
  if (out_ == nullptr) return true;
  out_->write(text_);
  text_.clear();
  return out_->ok();
}

// ---- name lists ----

HistAxisNames hist_axis_names(std::span<const std::string> differential_views) {
  // The histogram lists start from axis_channel_names(true) followed by the differential views,
  // and both lists are moved out of the temporary items.
  const auto& base = axis_channel_names(true);
  Legacy3dItems items = legacy_3d_items(base, differential_views);
  return {std::move(items.histogram_x), std::move(items.histogram_y)};
}

KmeansAxisNames kmeans_axis_names(std::span<const std::string> differential_views) {
  const SceneLabelLists& l = scene_label_lists();
  // The "Diff " names of the differentials, as the older plots' lists give them after the base.
  const Legacy3dItems items = legacy_3d_items({}, differential_views);
  // Each axis list is its fixed names followed by the differentials' graph names, in that order.
  const auto list = [&items](std::span<const std::string_view> fixed) {
    std::vector<std::string> out(fixed.begin(), fixed.end());
    out.insert(out.end(), items.graph.begin(), items.graph.end());
    return out;
  };
  KmeansAxisNames n{list(l.first_channel_altitude), list(l.second_channel_altitude), list(l.third_channel)};
  // The z list has always carried this misspelling; files read by name may match it.
  if (n.z.size() > 7) n.z[7] = "Accel Y sn1moothed";
  return n;
}

// A negative or out-of-range entry gives an empty name, so a stale channel index writes an empty
// label; the view points into `list`, which must outlive its use.
std::string_view axis_name(std::span<const std::string> list, int entry) {
  return entry >= 0 && static_cast<std::size_t>(entry) < list.size() ? std::string_view(list[static_cast<std::size_t>(entry)])
                                                                       : std::string_view();
}

// ---- text writers ----

namespace {

// Histogram values and limits are written with 8 significant digits.
constexpr int kHistDigits = 8;

// Appends a value in the dead-reckoning exports' number format, using a 40-char buffer.
void put12(std::string& s, double v) {
  char b[40];
  s.append(b, dr_number_chars(b, v));
}

// Count of the first `n` values held, `n` and the span's size both bounding it.
std::size_t held(std::int64_t n, std::size_t size) {
  // For example, n = -5 gives 0, and n = 10 with size 4 gives 4.
  return n <= 0 ? 0 : std::min(static_cast<std::size_t>(n), size);
}

}  // namespace

// The header's columns are chosen by the three flags, and each row must fill exactly the same
// columns: empty fields stand where a value is not held.
void write_3d_plot_data(CsvText& out, const Visualisation& v, const Plot3dSources& s) {
  out << "X,Y,Z";
  if (v.second_smoothing) out << ",(-gravity): X - X_sm,(-gravity): Y - Y_sm,(-gravity): Z - Z_sm";
  if (v.force_scaling)
    out << ",(force): (X - X_sm) * mass * 9.81,(force): (Y - Y_sm ) * mass * 9.81,(force): (Z - Z_sm) * mass * 9.81";
  if (v.depth_diff_scaling)
    out << ",Depth (m) (pressure * 10.3),Diff depth (m/s),Speed (m/s),Pitch (Deg),"
           "(work done/s aka power): (X - X_sm) * mass * diff_depth * samp_freq / diff_step / sin(pitch_sm),"
           "(work done/s aka power): (Y - Y_sm) * mass * diff_depth * samp_freq / diff_step / sin(pitch_sm),"
           "(work done/s aka power): (Z - Z_sm) * mass * diff_depth * samp_freq / diff_step / sin(pitch_sm)";
  out.end_line();

  // s.points holds x,y,z triples; for example, 30 floats and point_count 12 give 10 points.
  const std::size_t points = held(v.point_count, s.points.size() / 3);
  // A sphere size of 0 is taken as 1 so the coordinates are not divided by zero.
  const double size = v.rotation_sphere_size != 0 ? v.rotation_sphere_size : 1.0;
  // Force is acceleration in g times body mass times 9.81.
  const double force = static_cast<double>(v.body_mass) * 9.81;
  const std::array<const std::vector<float>*, 3> lists{&v.dotplot_export_x, &v.dotplot_export_y, &v.dotplot_export_z};
  // A negative event count is treated as 0, so no smoothed value is looked up.
  const auto n = static_cast<std::size_t>(std::max<std::int64_t>(s.events, 0));
  // The smoothed acceleration is read as three blocks of n values, one per axis (index a * n + e),
  // and is used only when all 3n are held.
  const bool smoothed_held = s.second_smoothed_acc.size() >= 3 * n;
  // Fields of one row: a value, or nothing where a list does not hold the point.
  struct Field {
    double v = 0;
    bool held = false;
  };
  std::string row;
  for (std::size_t p = 0; p < points; ++p) {
    row.clear();
    // d carries the values that the force and power columns scale; any field left unheld writes as
    // empty.
    std::array<Field, 3> d{};
    // An event of -1 means none, which leaves the depth columns empty further down.
    std::int64_t e = -1;
    // Without second smoothing, the row is the point itself scaled by the sphere size, with no
    // trailing comma.
    if (!v.second_smoothing) {
      for (std::size_t a = 0; a < 3; ++a) {
        d[a] = {s.points[3 * p + a] / size, true};
        if (a > 0) row += ',';
        put12(row, d[a].v);
      }
      // The scaled columns follow the point's after a separator of their own.
      if (v.force_scaling) row += ',';
    } else {
      // Each point's source event comes from dotplot_export_events, by the same index.
      if (p < v.dotplot_export_events.size()) e = v.dotplot_export_events[p];
      const bool event_held = e >= 0 && static_cast<std::size_t>(e) < n;
      std::array<Field, 3> x{};
      for (std::size_t a = 0; a < 3; ++a) {
        // A missing value still writes its comma, so later columns stay in place.
        if (p < lists[a]->size()) {
          x[a] = {(*lists[a])[p], true};
          put12(row, x[a].v);
        }
        row += ',';
      }
      for (std::size_t a = 0; a < 3; ++a) {
        if (x[a].held && event_held && smoothed_held) {
          // The gravity-free value is the exported value minus the second-smoothed acceleration of
          // the same axis at the point's event.
          d[a] = {x[a].v - s.second_smoothed_acc[a * n + static_cast<std::size_t>(e)], true};
          put12(row, d[a].v);
        }
        row += ',';
      }
    }
    // d is scaled in place, so when depth scaling is also on, the power columns multiply the
    // force-scaled values.
    if (v.force_scaling)
      for (Field& f : d) {
        if (f.held) {
          f.v *= force;
          put12(row, f.v);
        }
        row += ',';
      }
    if (v.depth_diff_scaling) {
      const auto i = static_cast<std::size_t>(e);
      // All three per-event lists must hold the event; otherwise seven empty fields stand in for
      // the four depth values and the three power values.
      if (e >= 0 && i < s.second_depth_diff.size() && i < s.second_pitch_smoothed.size() && i < s.pressure_smooth.size()) {
        const double q = s.second_depth_diff[i], pitch = s.second_pitch_smoothed[i];
        // For example, a smoothed pressure of 200000 gives 2 * 10.3 = 20.6 m.
        put12(row, s.pressure_smooth[i] / 100000.0 * 10.3);
        row += ',';
        put12(row, q);
        row += ',';
        // Speed is the depth rate over the sine of pitch in degrees; for example, q = 0.5 and
        // pitch 30 give 1.0.
        put12(row, q / std::sin(pitch * std::numbers::pi / 180.0));
        row += ',';
        put12(row, pitch);
        row += ',';
        for (Field& f : d) {
          if (f.held) {
            f.v *= q;
            put12(row, f.v);
          }
          row += ',';
        }
      } else {
        row += ",,,,,,,";
      }
    }
    // The row is built in its own string and appended once, so a chunk flush at end_line never
    // falls inside a row.
    out << row;
    out.end_line();
  }
}

// Locked limits come from entries 8 to 11 of limits_1d2d, and unlocked ones from 0 to 3. Only when
// unlocked are the bin widths recomputed into v; for example, x from 0 to 10 with 20 bins gives a
// width of 0.5.
void write_2d_hist_data(CsvText& out, Visualisation& v, std::span<const double> heights, const HistAxisNames& names) {
  const auto& l = v.limits_1d2d;
  const bool locked = hist_limits_locked(v);
  const double x_min = locked ? l[8] : l[0], x_max = locked ? l[9] : l[1];
  const double y_min = locked ? l[10] : l[2], y_max = locked ? l[11] : l[3];
  // Bin counts are clamped to 0..kHistMaxBins; a count of 0 writes no grid rows and leaves the
  // width unchanged.
  const int bx = std::clamp(v.bins_x, 0, kHistMaxBins), by = std::clamp(v.bins_y, 0, kHistMaxBins);
  if (!locked) {
    if (bx > 0) v.bin_width_x = (x_max - x_min) / bx;
    if (by > 0) v.bin_width_y = (y_max - y_min) / by;
  }
  out << "X Axis label:," << axis_name(names.x, v.channel_x);
  out.end_line();
  out << "Y Axis label:," << axis_name(names.y, v.channel_y);
  out.end_line();
  out << "Histogram x start/stop,";
  out.number(x_min, kHistDigits) << ',';
  out.number(x_max, kHistDigits).end_line();
  out << "Histogram y start/stop,";
  out.number(y_min, kHistDigits) << ',';
  out.number(y_max, kHistDigits).end_line();
  out.end_line();
  // Rows run from the top y bin down, so the file reads like the plot. Cell (x, y) is at y * bx +
  // x; for example, bx = 4, y = 2 and x = 1 give cell 9. Missing cells write 0.
  for (int y = by - 1; y >= 0; --y) {
    for (int x = 0; x < bx; ++x) {
      const auto c = static_cast<std::size_t>(y) * static_cast<std::size_t>(bx) + static_cast<std::size_t>(x);
      out.number(c < heights.size() ? heights[c] : 0.0, kHistDigits) << ',';
    }
    out.end_line();
  }
}

void write_rose_data(CsvText& out, const Visualisation& v, std::span<const double> bin_heights) {
  // Each class's heights are scaled by that class's rose_class_max_previous before writing.
  const auto rows = [&](int m, bool per_thousand) {
    const double f = v.rose_class_max_previous[static_cast<std::size_t>(m)];
    for (int k = 0; k < kRoseSectors; ++k) {
      // Sectors are 5 degrees wide and centred on multiples of 5. Sector 0 wraps through north as
      // 357.5 to 2.5, and sector 3 is 12.5 to 17.5.
      const int start = k == 0 ? 357 : 5 * k - 3, end = k == 0 ? 2 : 5 * k + 2;
      out.integer(start) << ".5 to ";
      out.integer(end) << ".5,";
      // Heights are stored class by class: class m, sector k is at m * kRoseSectors + k.
      const auto c = static_cast<std::size_t>(m * kRoseSectors + k);
      const double value = (c < bin_heights.size() ? bin_heights[c] : 0.0) * f;
      if (per_thousand)
        out.integer(std::isfinite(value) ? static_cast<std::int64_t>(std::llround(std::clamp(value, -1e15, 1e15))) / 1000 : 0);
      else
        out.number(value);
      out.end_line();
    }
  };
  out << "Rose-plot";
  out.end_line();
  // With no marked-events filter, only class 0 is written. The bearing-error rose leaves out mean
  // heading and r and writes the per-thousand integers.
  if (v.marked_events_filter == 0) {
    if (!is_bearing_error_rose(v)) {
      out << "Mean heading,";
      out.number(v.rose_mean_angle[0]).end_line();
      out << "r value,";
      out.number(v.rose_mean_r[0]).end_line();
    }
    rows(0, is_bearing_error_rose(v));
    return;
  }
  // With the filter on, each class from 1 whose maximum is positive gets its own block, and its
  // values are written as plain numbers even for the bearing-error rose.
  for (int m = 1; m < kRoseClasses; ++m) {
    if (v.rose_class_max[static_cast<std::size_t>(m)] <= 0) continue;
    if (!is_bearing_error_rose(v)) {
      out << "Marked Events = ";
      out.integer(m).end_line();
      out << "Mean heading,";
      out.number(v.rose_mean_angle[static_cast<std::size_t>(m)]).end_line();
      out << "r value,";
      out.number(v.rose_mean_r[static_cast<std::size_t>(m)]).end_line();
    }
    rows(m, false);
  }
}

void write_1d_hist_cumu_freq(CsvText& out, const Visualisation& v) {
  out << "1D Histogram";
  out.end_line();
  out.end_line();
  out << "Bin #,Bin,Frequency,Cumulative Frequency";
  out.end_line();
  const bool locked = hist_limits_locked(v);
  // Width and minimum come from the user's settings when the limits are locked, else from the
  // built ones; for example, minimum 0, width 0.5 and bin 2 are labelled 1.000000 to 1.500000.
  const double width = locked ? v.user_bin_width_x : v.bin_width_x;
  const double minimum = locked ? v.limits_1d2d[8] : v.limits_1d2d[0];
  // The bin count is clamped to the size of the 1-D count arrays, which keeps both indexes below
  // in range.
  const int bins = std::clamp(v.bins_x, 0, static_cast<int>(kHistogramBins1d));
  for (int b = 0; b < bins; ++b) {
    out.integer(b) << ',';
    out.fixed(b * width + minimum) << " to ";
    out.fixed((b + 1) * width + minimum) << ',';
    out.integer(v.hist_counts_1d[static_cast<std::size_t>(b)]) << ',';
    out.integer(v.hist_cumulative[static_cast<std::size_t>(b)]).end_line();
  }
  out.end_line();
  out << "95% Cumulative frequency at bin #";
  // The 95% bin is written as a number with 6 significant digits, not as an integer.
  out.number(v.cumulative_95_bin).end_line();
}

void write_convex_hull_levels(CsvText& out, const Visualisation& v) {
  out << "Convex hull % data and % hull occupancy";
  out.end_line();
  out.end_line();
  out << "Level,% data,% hull occupancy";
  out.end_line();
  // A hull without bins or height gives 0 percent, never a division by 0.
  for (int l = 0; l < kWaterLevelSteps; ++l) {
    // One row for each water level, from 0 to kWaterLevelSteps - 1.
    out.integer(l) << ',';
    out.fixed(percent_data(v, l)) << ',';
    out.fixed(percent_hull(v, l)).end_line();
  }
  out.end_line();
}

void write_3d_hist_data(CsvText& out, const Visualisation& v, std::span<const std::int32_t> bins) {
  // The bin count is clamped to 0..kHist3dMaxBins, and the same n is used on all three axes.
  const int n = std::clamp(v.hist3d_bins, 0, kHist3dMaxBins);
  // The range holds min and max pairs for x, y and z in turn.
  const std::array<double, 6> r = v.hist3d_range;
  out << "Number of bins (X/Y/Z) = ";
  out.integer(n).end_line();
  // The ranges and each bin's edges as the builder counted with them, each written so that it
  // reads back as the same number: an event lies in a bin's labelled range exactly when the builder
  // counted it there.
  for (int a = 0; a < 3; ++a) {
    out << (a == 0 ? "X range " : a == 1 ? "Y range " : "Z range ");
    out.shortest(r[static_cast<std::size_t>(2 * a)]) << " to ";
    out.shortest(r[static_cast<std::size_t>(2 * a + 1)]).end_line();
  }
  out << kHist3dBinRule;
  out.end_line();
  // The edges come from hist3d_axis, the same axes the builder counts with, so the labels match
  // the counting.
  const std::array<Hist3dAxis, 3> axis{hist3d_axis(v, 0), hist3d_axis(v, 1), hist3d_axis(v, 2)};
  const auto range = [&out, &axis](int i, int a) {
    const Hist3dAxis& x = axis[static_cast<std::size_t>(a)];
    out.shortest(x.edge(i)) << " to ";
    out.shortest(x.edge(i + 1));
  };
  const auto side = static_cast<std::size_t>(n);
  std::string counts;
  // There is one block per X bin; its rows are Y bins and its columns are Z bins, and only the
  // first block carries the Z bin header.
  for (int i = 0; i < n; ++i) {
    out.end_line();
    out << "X bin ";
    range(i, 0);
    out << " Ordered Z along horizontal Y down";
    out.end_line();
    if (i == 0) {
      out << "Z bins,";
      for (int k = 0; k < n; ++k) {
        range(k, 2);
        out << ',';
      }
      out.end_line();
    }
    for (int j = 0; j < n; ++j) {
      out << "Y bin ";
      range(j, 1);
      out << ',';
      counts.clear();
      for (std::size_t k = 0; k < side; ++k) {
        // Counts are laid out z-major, then y, then x: for example, side 4 with i = 1, j = 2 and k
        // = 3 gives (12 + 2) * 4 + 1 = 57. A count that is not held writes 0.
        const std::size_t c = (k * side + static_cast<std::size_t>(j)) * side + static_cast<std::size_t>(i);
        // 16 chars hold any int32 in decimal.
        char b[16];
        counts.append(b, std::to_chars(b, b + sizeof b, c < bins.size() ? bins[c] : 0).ptr);
        counts += ',';
      }
      out << counts;
      out.end_line();
    }
  }
}

void write_node_to_node_data(CsvText& out, const Visualisation& v) {
  const auto& seq = v.node_to_node_sequences;
  // Writes one triplet for each node of the sequence except its last; a run length or variance
  // that is not held writes 0.
  const auto path = [&](std::size_t i) {
    const auto& nodes = seq[i];
    for (std::size_t k = 0; k + 1 < nodes.size(); ++k) {
      out.integer(nodes[k]) << ',';
      out.integer(k < v.node_to_node_run_lengths[i].size() ? v.node_to_node_run_lengths[i][k] : 0) << ',';
      out.number(k < v.node_to_node_variances[i].size() ? v.node_to_node_variances[i][k] : 0.0f) << ',';
    }
    out.end_line();
  };
  // Bounding by all three lists lets each index i reach a sequence, its run lengths and its
  // variances.
  const std::size_t paths = std::min({seq.size(), v.node_to_node_run_lengths.size(), v.node_to_node_variances.size()});
  out << "Total number of sequences, ";
  out.integer(static_cast<std::int64_t>(paths)).end_line();
  out << "All sequences listed chronologically in triplets (node# / persistence within node / variance of those "
         "datapoints within the node)";
  out.end_line();
  for (std::size_t i = 0; i < paths; ++i) path(i);
  // Entry 0 of the unique list is a placeholder; unique path j is entry j + 1.
  const std::size_t unique = v.node_to_node_unique.empty() ? 0 : v.node_to_node_unique.size() - 1;
  out << "Total number of unique sequences, ";
  out.integer(static_cast<std::int64_t>(unique)).end_line();
  out << "All sequences within a common grouping listed chronologically in triplets (node# / persistence within node "
         "/ variance of those datapoints within the node)";
  out.end_line();
  // Only sequences that have a unique index are grouped. Group j lists every sequence whose index
  // equals j, so each sequence appears under at most one group.
  const std::size_t grouped = std::min(paths, v.node_to_node_sequence_unique.size());
  for (std::size_t j = 0; j < unique; ++j) {
    out << "New sequence";
    out.end_line();
    for (std::size_t i = 0; i < grouped; ++i)
      if (v.node_to_node_sequence_unique[i] == static_cast<std::int32_t>(j)) path(i);
  }
}

namespace {

// The statistics of one sphere and the peak points of its loops, from the dynamic store or its
// reference copy.
struct LoopStore {
  // The pointers borrow from the Visualisation and are valid only while it lives and its vectors
  // are not resized.
  std::int32_t loops_total = 0, sphere_count = 0;
  const std::vector<std::int32_t>* node;
  const std::vector<float>*x, *y, *z, *vedba, *vesba;
  const std::array<std::int32_t, kKmeansNodes>* node_count;
  const VisLoopsKept::Nodes *mean_x, *mean_y, *mean_z, *dist_var, *dist_sd, *mean_vedba, *vedba_var, *vedba_sd,
      *mean_vesba, *vesba_var, *vesba_sd;
};

// The initialisers are positional, so their order must match the field order of LoopStore.
LoopStore dynamic_loops(const Visualisation& v) {
  return {v.loops_total, v.loop_sphere_count, &v.loop_node, &v.loop_x, &v.loop_y, &v.loop_z, &v.loop_vedba,
          &v.loop_vesba, &v.loop_node_count, &v.loop_mean_x, &v.loop_mean_y, &v.loop_mean_z, &v.loop_dist_var,
          &v.loop_dist_sd, &v.loop_mean_vedba, &v.loop_vedba_var, &v.loop_vedba_sd, &v.loop_mean_vesba,
          &v.loop_vesba_var, &v.loop_vesba_sd};
}

// The reference copy fills the same fields in the same order as the dynamic store.
LoopStore reference_loops(const Visualisation& v) {
  return {v.ref_loops_total, v.ref_loop_sphere_count, &v.ref_loop_node, &v.ref_loop_x, &v.ref_loop_y, &v.ref_loop_z,
          &v.ref_loop_vedba, &v.ref_loop_vesba, &v.ref_loop_node_count, &v.ref_loop_mean_x, &v.ref_loop_mean_y,
          &v.ref_loop_mean_z, &v.ref_loop_dist_var, &v.ref_loop_dist_sd, &v.ref_loop_mean_vedba, &v.ref_loop_vedba_var,
          &v.ref_loop_vedba_sd, &v.ref_loop_mean_vesba, &v.ref_loop_vesba_var, &v.ref_loop_vesba_sd};
}

// Clamping to kKmeansNodes keeps every per-node array index in range, whatever count is stored.
int spheres_of(const LoopStore& s) { return std::clamp(s.sphere_count, 0, static_cast<int>(kKmeansNodes)); }

void sphere_counts(CsvText& out, const LoopStore& s) {
  for (int n = 0; n < spheres_of(s); ++n) {
    out << "Sphere # ";
    out.integer(n + 1) << " has ";
    out.integer((*s.node_count)[static_cast<std::size_t>(n)]) << " complete loops";
    out.end_line();
  }
}

void sphere_blocks(CsvText& out, const LoopStore& s) {
  // Loops are bounded by loops_total and by the shortest of the six per-loop lists.
  const std::size_t loops = held(s.loops_total, std::min({s.node->size(), s.x->size(), s.y->size(), s.z->size(),
                                                          s.vedba->size(), s.vesba->size()}));
  for (int n = 0; n < spheres_of(s); ++n) {
    const auto k = static_cast<std::size_t>(n);
    const auto line = [&out, k](const char* name, const VisLoopsKept::Nodes* values) {
      out << name;
      out.number((*values)[k]).end_line();
    };
    out.end_line();
    out << "Sphere # ";
    out.integer(n + 1).end_line();
    out << "X,";
    out.number((*s.mean_x)[k]) << ',';
    out.end_line();
    line("Y,", s.mean_y);
    line("Z,", s.mean_z);
    line("Var,", s.dist_var);
    line("SD,", s.dist_sd);
    line("VeDBA Mean,", s.mean_vedba);
    line("VeDBA Var,", s.vedba_var);
    line("VeDBA SD,", s.vedba_sd);
    line("VeSBA Mean,", s.mean_vesba);
    line("VeSBA Var,", s.vesba_var);
    line("VeSBA SD,", s.vesba_sd);
    out.end_line();
    out << "Peak points for this sphere (Acc smoothed) X,Y,Z,VeDBA,VeSBA";
    out.end_line();
    // A sphere with no complete loops gets its statistics and the peak header, but no peak rows.
    if ((*s.node_count)[k] <= 0) continue;
    for (std::size_t j = 0; j < loops; ++j) {
      // A loop belongs to the sphere whose index from 0 it holds, while the labels count from 1.
      if ((*s.node)[j] != n) continue;
      out.number((*s.x)[j]) << " , ";
      out.number((*s.y)[j]) << " , ";
      out.number((*s.z)[j]) << " , ";
      out.number((*s.vedba)[j]) << " , ";
      out.number((*s.vesba)[j]).end_line();
    }
  }
}

}  // namespace

void write_butterfly_data(CsvText& out, const Visualisation& v) {
  // The reference section is written first, then the dynamic one, with a separator line between
  // them.
  const LoopStore ref = reference_loops(v), dyn = dynamic_loops(v);
  out << "Reference spheres";
  out.end_line();
  out << "Number of loops total: ";
  out.integer(ref.loops_total).end_line();
  out << "Number of spheres at k-means clusters: ";
  out.integer(ref.sphere_count).end_line();
  out.end_line();
  // The reference section lists the reference spheres, however many the loops now give.
  sphere_counts(out, ref);
  out.end_line();
  out << (v.loop_sun_distance ? "Peak points selected based on distance from the sun"
                              : "Peak points selected based on the vectorial sum of smoothed acceleration from the "
                                "visual's origin");
  out.end_line();
  out.end_line();
  sphere_blocks(out, ref);
  out.end_line();
  out << "#######################################";
  out.end_line();
  out.end_line();
  out << "Dynamic spheres";
  out.end_line();
  out << "Number of loops total: ";
  out.integer(dyn.loops_total).end_line();
  out << "Number of spheres at k-means clusters: ";
  out.integer(dyn.sphere_count).end_line();
  out.end_line();
  out << "Sun location (Acc smoothed) (g)";
  out.end_line();
  out << "X,";
  // The sun's coordinates are written at twice their stored values.
  out.number(v.exclude_sphere_x * 2).end_line();
  out << "Y,";
  out.number(v.exclude_sphere_y * 2).end_line();
  out << "Z,";
  out.number(v.exclude_sphere_z * 2).end_line();
  out << "Radius (g),";
  out.number(v.exclude_sphere_diameter).end_line();
  out << "% data swallowed,";
  out.number(v.sphere_percentage).end_line();
  out.end_line();
  // The dynamic section has its counts and blocks but no peak-selection line of its own.
  sphere_counts(out, dyn);
  sphere_blocks(out, dyn);
}

void write_kmeans_node_stats(CsvText& out, const Visualisation& v, const KmeansAxisNames& names) {
  out << "3D plot k-means node stats";
  out.end_line();
  out << "Number of nodes: ";
  out.integer(v.kmeans_k).end_line();
  out.end_line();
  out << "Channel 1:," << axis_name(names.x, v.channel_x);
  out.end_line();
  out << "Channel 2:," << axis_name(names.y, v.channel_y);
  out.end_line();
  out << "Channel 3:," << axis_name(names.z, v.channel_z);
  out.end_line();
  out.end_line();
  // The column is headed "Variance" but holds the standard deviations; readers match the header.
  out << ",,Mean,Variance";
  out.end_line();
  // The node count is clamped to the arrays' capacity, while the header shows kmeans_k as stored.
  const int nodes = std::clamp(v.kmeans_k, 0, static_cast<int>(kKmeansNodes));
  for (int n = 0; n < nodes; ++n) {
    const auto k = static_cast<std::size_t>(n);
    out << "Node # ";
    out.integer(n + 1) << ",Ch1,";
    out.number(v.kmeans_mean_x[k]) << ',';
    out.number(v.kmeans_sd_x[k]).end_line();
    out << ",Ch2,";
    out.number(v.kmeans_mean_y[k]) << ',';
    out.number(v.kmeans_sd_y[k]).end_line();
    out << ",Ch3,";
    out.number(v.kmeans_mean_z[k]) << ',';
    out.number(v.kmeans_sd_z[k]).end_line();
  }
}

// ---- the exports on the application object ----

namespace {

// Null unless k names a created instance that also lies within the slot array.
Visualisation* created(App& app, int k) {
  VisModelState& m = app.vis3d;
  if (k < 0 || k >= m.myVizCreated || k >= kVisualisationSlots) return nullptr;
  return &m.myViz[static_cast<std::size_t>(k)];
}

// The two name patterns of the output rule: split name, tag, counter; or a leading tag, the split
// name, "_data_" and the counter.
std::filesystem::path tagged(const App& app, const char* tag) { return output_path(app, {tag, ".csv"}); }
// The second name pattern: a leading tag, the split name, "_data_" and the counter.
std::filesystem::path leading(const App& app, const char* tag) { return leading_tag_output_path(app, tag, ".csv"); }

using Writer = std::function<void(CsvText&)>;

// The writer formats into a CsvText on the file, and finish's result decides whether the write
// succeeded.
bool write_all(OutputFile& f, const Writer& writer) {
  CsvText out(&f);
  writer(out);
  return out.finish();
}

// Written, the balloon shown and the counter advanced; or declined, or failed and said so.
void export_file(App& app, const std::filesystem::path& path, const std::string& question, const Writer& writer) {
  write_output_reported(app, path, question, [&writer](OutputFile& f) { return write_all(f, writer); });
}

// The same without the balloon: the counter still advances after a write.
void export_file_quietly(App& app, const std::filesystem::path& path, const Writer& writer) {
  // The counter advances only on the Created outcome; a declined or failed write leaves it as it
  // is.
  const OutputOutcome outcome = write_output_unreported(app, path, kOverwriteQuestion + path.string(),
                                                        [&writer](OutputFile& f) { return write_all(f, writer); });
  if (outcome == OutputOutcome::Created)
    app.display.split_counter.set_text(next_counter(app.display.split_counter.text()));
}

// The differential names are the current items of the channel-view list, copied.
std::vector<std::string> differential_views(const App& app) {
  return app.differentials.differential_channels_channels_view_cbl.items();
}

}  // namespace

void which_3d_3d_export(App& app, int visual_val) {
  app.trace("which_3d_3d_export");
  Visualisation* v = created(app, visual_val);
  if (v == nullptr) return;
  const BuildersState& b = app.builders;
  const InstancePools& p = b.pools[visual_val];
  Plot3dSources s;
  s.points = p.new_3d_data_array.span();
  s.events = app.store.target_events;
  s.second_smoothed_acc = b.opengl_3d_graph_array_new_vis_second_smoothed_acc;
  s.second_pitch_smoothed = b.opengl_3d_graph_array_new_vis_second_pitch_smoothed;
  s.second_depth_diff = b.opengl_3d_graph_array_new_vis_second_depth_diff;
  // Pressure is read only when the store's split is ready; otherwise the span stays empty and
  // every row's depth columns are empty.
  if (app.store.split_ready()) s.pressure_smooth = std::as_const(app.store).channel(CH_PRESSURE_SMOOTH);
  const auto path = leading(app, "3d_plot_data_");
  export_file(app, path, kOverwriteQuestion + path.string(), [&](CsvText& out) { write_3d_plot_data(out, *v, s); });
}

namespace {
// The histogram's heights as its builder made them: the morph target when the instance keeps one
// (the shown heights are in between while a morph runs), else the heights themselves.
std::span<const double> built_heights(const Visualisation& v, const InstancePools& p) {
  // The cell count clamps each bin count to 1..300, so it is never 0.
  const std::size_t cells = static_cast<std::size_t>(std::clamp(v.bins_x, 1, 300)) *
                            static_cast<std::size_t>(std::clamp(v.bins_y, 1, 300));
  // The target is used only when it is non-empty and holds at least as many values as the smaller
  // of the cell count and the shown heights.
  if (p.bin_heights_target.size() >= std::min(cells, p.bin_heights.size()) && !p.bin_heights_target.empty())
    return p.bin_heights_target.span();
  return p.bin_heights.span();
}
}  // namespace

void which_3d_2d_hist_export(App& app, int visual_val) {
  app.trace("which_3d_2d_hist_export");
  Visualisation* v = created(app, visual_val);
  if (v == nullptr) return;
  const InstancePools& p = app.builders.pools[visual_val];
  const HistAxisNames names = hist_axis_names(differential_views(app));
  const auto path = leading(app, "2D_hist_plot_data_");
  export_file(app, path, kOverwriteQuestion + path.string(),
              [&](CsvText& out) { write_2d_hist_data(out, *v, built_heights(*v, p), names); });
}

void which_3d_export_roseplot_hist_data(App& app, int visual_val) {
  app.trace("which_3d_export_roseplot_hist_data");
  const Visualisation* v = created(app, visual_val);
  if (v == nullptr) return;
  const InstancePools& p = app.builders.pools[visual_val];
  // The rose export is quiet and uses the split-name pattern, with the shown heights rather than a
  // morph target.
  export_file_quietly(app, tagged(app, "_rose_plot_"), [&](CsvText& out) { write_rose_data(out, *v, p.bin_heights.span()); });
}

void which_3d_export_1d2d_hist_cumu_freq(App& app, int visual_val) {
  app.trace("which_3d_export_1d2d_hist_cumu_freq");
  const Visualisation* v = created(app, visual_val);
  if (v == nullptr) return;
  export_file_quietly(app, tagged(app, "_x_hist_and_cumu_freq_"), [&](CsvText& out) { write_1d_hist_cumu_freq(out, *v); });
}

void which_3d_export_1d2d_hist_convex_hull(App& app, int visual_val) {
  app.trace("which_3d_export_1d2d_hist_convex_hull");
  const Visualisation* v = created(app, visual_val);
  if (v == nullptr) return;
  export_file_quietly(app, tagged(app, "_convex_hull_"), [&](CsvText& out) { write_convex_hull_levels(out, *v); });
}

void export_3d_hist_data_new_vis(App& app, int visual_val) {
  app.trace("export_3d_hist_data_new_vis");
  const Visualisation* v = created(app, visual_val);
  if (v == nullptr) return;
  app.console.write_line("Export histogram data " + std::to_string(visual_val));
  app.console.write_line("Bins " + std::to_string(v->hist3d_bins));
  const InstancePools& p = app.builders.pools[visual_val];
  // The counts as built, not the in-between values a morph shows.
  const std::span<const double> built = p.opengl_3d_graph_array_new_vis_temp.span();
  std::vector<std::int32_t> counts(built.size());
  // The casts truncate toward zero, so a fractional value writes as the integer below its
  // magnitude.
  for (std::size_t i = 0; i < built.size(); ++i) counts[i] = static_cast<std::int32_t>(built[i]);
  const auto path = leading(app, "3d_hist_");
  // This export asks its own overwrite question instead of kOverwriteQuestion.
  export_file(app, path, "Overwrite existing 3d_hist file? (" + path.string() + ", csv)",
              [&](CsvText& out) { write_3d_hist_data(out, *v, counts); });
}

void export_node_to_node_pattern_data_new_vis(App& app, int visual_val) {
  app.trace("export_node_to_node_pattern_data_new_vis");
  const Visualisation* v = created(app, visual_val);
  if (v == nullptr) return;
  // The console numbers instances from 1, while the file's contents come from index visual_val.
  app.console.write_line("Export node-to-node pattern data from viz #" + std::to_string(visual_val + 1));
  const auto path = leading(app, "node_to_node_pattern_");
  export_file(app, path, "Overwrite existing node pattern file? (" + path.string() + ", csv)",
              [&](CsvText& out) { write_node_to_node_data(out, *v); });
}

void export_butterfly_node_data(App& app, int visual_val) {
  app.trace("export_butterfly_node_data");
  const Visualisation* v = created(app, visual_val);
  if (v == nullptr) return;
  const auto path = tagged(app, "_butterfly_data_");
  export_file(app, path, "Overwrite existing sphere / loops file? (" + path.string() + ")",
              [&](CsvText& out) { write_butterfly_data(out, *v); });
}

void export_3d_dotplot_cluster_stats_fn(App& app, int visual_val) {
  app.trace("export_3d_dotplot_cluster_stats_fn");
  const Visualisation* v = created(app, visual_val);
  if (v == nullptr) return;
  // The names are built before the writer runs, from the differential views current at that
  // moment.
  const KmeansAxisNames names = kmeans_axis_names(differential_views(app));
  const auto path = tagged(app, "_kmeans_node_stats_data_");
  export_file(app, path, "Overwrite existing 3D dotplot kmeans node file? (" + path.string() + ")",
              [&](CsvText& out) { write_kmeans_node_stats(out, *v, names); });
}

}  // namespace trevant
