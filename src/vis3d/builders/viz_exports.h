// The visualisation exports: what an instance has built, as comma-separated text. The points of
// an XYZ dot plot, a 2-D histogram, a rose plot, a 1-D histogram with its cumulative frequency, the
// water-level curves of a convex hull, a 3-D histogram, node-to-node paths, the distant-loop
// spheres and the k-means node statistics.
//
// Each export has a text writer over the record and its arrays (CsvText, for tests and
// benchmarks) and an operation over the application object that names the file by the output
// rule, asks before replacing one, writes it through the shared output writer and advances the
// counter. Numbers are written in the C locale: the stream's default form (six significant
// digits) unless an export names its own precision.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "input/output_file.h"
#include "vis3d/model/vis_table.h"

namespace trevant {

class App;

// Text written in large chunks to a file, or kept whole when there is none.
class CsvText {
 public:
  explicit CsvText(OutputFile* out = nullptr);
  CsvText& operator<<(std::string_view s) {
    text_.append(s);
    return *this;
  }
  CsvText& operator<<(char c) {
    text_ += c;
    return *this;
  }
  CsvText& number(double v);              // six significant digits, as a stream writes by default
  CsvText& number(double v, int digits);  // `digits` significant digits
  CsvText& fixed(double v);               // six decimals
  CsvText& shortest(double v);            // the shortest text that reads back as v
  CsvText& integer(std::int64_t v);
  // A line end; the text goes out when a chunk is full.
  void end_line();
  // Writes what is left; false when the file failed.
  bool finish();
  // Everything written, when there is no file.
  const std::string& text() const { return text_; }

 private:
  OutputFile* out_;
  std::string text_;
};

// ---- name lists of the axes ----
// The histogram exports' axis names by list entry (x: entries 0 to 51, y: 0 to 49), then "Diff "
// and the view name of each processed differential, as the older plots' lists hold them.
struct HistAxisNames {
  std::vector<std::string> x, y;
};
HistAxisNames hist_axis_names(std::span<const std::string> differential_views);
// The k-means export's names of the XYZ plot's three axes, the differentials after them.
struct KmeansAxisNames {
  std::vector<std::string> x, y, z;
};
KmeansAxisNames kmeans_axis_names(std::span<const std::string> differential_views);
// Entry `entry` of a list, or "" outside it.
std::string_view axis_name(std::span<const std::string> list, int entry);

// ---- the text writers ----

// What the XYZ plot export reads beside the record: the instance's point rows and the split's
// second-smoothed acceleration (X, then Y, then Z, `events` each), second-smoothed pitch, depth
// difference and smoothed pressure. A list that does not hold an event leaves the columns that
// depend on it empty.
struct Plot3dSources {
  std::span<const double> points;  // 3 per point, scene units
  std::int64_t events = 0;
  std::span<const double> second_smoothed_acc, second_pitch_smoothed, second_depth_diff;
  std::span<const std::int32_t> pressure_smooth;
};
void write_3d_plot_data(CsvText& out, const Visualisation& v, const Plot3dSources& s);

// Recomputes the bin widths from the data limits when the user's limits are not in force (the
// record keeps them). `heights`: row y, column x at y * bins_x + x.
void write_2d_hist_data(CsvText& out, Visualisation& v, std::span<const double> heights, const HistAxisNames& names);
// `bin_heights`: class m's 72 sectors at m x 72, each divided by the class's largest sector.
void write_rose_data(CsvText& out, const Visualisation& v, std::span<const double> bin_heights);
void write_1d_hist_cumu_freq(CsvText& out, const Visualisation& v);
void write_convex_hull_levels(CsvText& out, const Visualisation& v);
// `bins`: the 3-D histogram's counts, (ix, iy, iz) at (iz * n + iy) * n + ix. The bins' labels are
// the edges the builder counted with (Hist3dAxis); the line below, after the ranges, says which
// edge a bin holds.
inline constexpr const char* kHist3dBinRule =
    "Each bin holds the values from its lower edge up to but not including its upper edge; the last bin also its "
    "upper edge";
void write_3d_hist_data(CsvText& out, const Visualisation& v, std::span<const std::int32_t> bins);
void write_node_to_node_data(CsvText& out, const Visualisation& v);
void write_butterfly_data(CsvText& out, const Visualisation& v);
void write_kmeans_node_stats(CsvText& out, const Visualisation& v, const KmeansAxisNames& names);

// ---- the exports of instance `visual_val` (from 0) ----
void which_3d_3d_export(App& app, int visual_val);
void which_3d_2d_hist_export(App& app, int visual_val);
void which_3d_export_roseplot_hist_data(App& app, int visual_val);
void which_3d_export_1d2d_hist_cumu_freq(App& app, int visual_val);
void which_3d_export_1d2d_hist_convex_hull(App& app, int visual_val);
void export_3d_hist_data_new_vis(App& app, int visual_val);
void export_node_to_node_pattern_data_new_vis(App& app, int visual_val);
void export_butterfly_node_data(App& app, int visual_val);
void export_3d_dotplot_cluster_stats_fn(App& app, int visual_val);

}  // namespace trevant
