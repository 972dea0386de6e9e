// The urchin and the older vector views: a sphere of directions, each with histograms of the
// acceleration magnitude of the events whose static acceleration points that way, compared between
// two event ranges of the split; the marking of events whose vector lies near a reference
// direction; the path length between zero-crossing marks; the distance-selection vector of the
// vector store and the limits it reads.
//
// Kernels over the split (`SplitView`), headless; the operations over the application object are
// in urchin_ops.cpp.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "vis3d/builders/dotplot.h"

namespace cv {
class Mat;
}

namespace trevant {

inline constexpr int kUrchinBins = 200;        // bins kept per direction (the most the user can ask)
inline constexpr int kLoopMarks = 10000;       // `wlzcb_list`
inline constexpr int kDistanceSelections = 10;  // 0: the unit sphere, 1-9: the channels below
inline constexpr double kUrchinPi = 3.14159, kUrchinTwoPi = 6.28318;
inline constexpr std::int64_t kUrchinBinAlert = 1313799;  // a bin above this says "Alert!!!"

// An event range of the split: start to stop - 1 (both held to the split by the callers).
struct UrchinRange {
  std::int64_t start = 0, stop = 0;
  std::int64_t length() const { return stop - start + 1; }
};

// The channel and divisor of each distance selection, in the order of `opengl_distance_selection`
// (entry 4 is kept empty).
struct DistanceChannel {
  int channel = -1;  // -1: none
  int divisor = 1;
};
const std::array<DistanceChannel, kDistanceSelections>& distance_channels();

struct UrchinState {
  std::vector<double> acc_magnitude;  // per event of the split
  std::vector<std::array<double, 3>> gsphere_vectors;
  // kUrchinBins per direction: range 1, range 2, their difference (its absolute value).
  std::vector<double> gsphere_hist, gsphere_hist2, gsphere_hist3;
  std::vector<std::int32_t> gsphere_hist3_col;  // 1 where the difference was negative
  std::vector<std::int32_t> opengl_2d_hist_max, opengl_2d_hist_max2, opengl_2d_hist_max3;
  UrchinRange range1, range2;  // of the last histograms
  int bins = 0;               // B of the last histograms
  // The single direction's histograms (range 1, range 2).
  std::vector<double> opengl_hist = std::vector<double>(kUrchinBins), opengl_hist2 = std::vector<double>(kUrchinBins);
  // Zero-crossing marks of the white-line window and the path lengths between them.
  std::vector<std::int32_t> wlzcb_list = std::vector<std::int32_t>(kLoopMarks);
  int line_ctr = 0;
  std::vector<double> loops_length_list = std::vector<double>(kLoopMarks);
  // Minimum and maximum (entries 2s and 2s + 1) of each distance selection s over the split.
  std::array<double, 2 * kDistanceSelections> maxminarray{};
};

// ---- the urchin ----

// acc_magnitude by source: 0 the acceleration length / 4096 capped at 15; 1 VeDBA, 2 ODBA,
// 3 VeSBA, 4 VeSBA+ (each / 4096). Another source reads 0.
std::vector<double> acc_magnitudes(const SplitView& split, int source);

struct UrchinSettings {
  double max_amplitude = 0;  // M: magnitudes at or above it are not counted
  int bins = 10;             // B, held to 1 ... kUrchinBins
  double cos_accept = 1;     // c: the cosine an event's static acceleration must exceed
  int select = 0;            // 0: range 1 minus range 2, 1: range 2 minus range 1
};
// The acceptance cosine of an angle slider value (quarter degrees): cos(value / 4 / 45 x pi/4).
double urchin_accept_cosine(int quarter_degrees);

// The three histograms of every direction and their largest bins (into `u`). An event counts for
// the first direction whose cone takes it. Returns the number of bins that passed the alert count.
std::int64_t urchin_histograms(const SplitView& split, std::span<const double> acc_magnitude,
                               const UrchinSettings& s, UrchinRange r1, UrchinRange r2, UrchinState& u);

// The urchin's CSV text: the two ranges, the scale line, the directions and a line per bin.
std::string urchin_export_text(const UrchinState& u);

// Turns the decoded acceleration of the range by the angles (degrees) about z, then y, then x,
// writing the turned values (x 4096, truncated) back into the three raw channels.
void rotate_acceleration_range(std::span<std::int32_t> raw_x, std::span<std::int32_t> raw_y,
                               std::span<std::int32_t> raw_z, UrchinRange r, double x_degrees, double y_degrees,
                               double z_degrees);

// ---- marks ----

// The vector of `combo_data_set` at an event (/ 4096): 0 acceleration, 1 magnetic field less the
// offsets, 2 static acceleration, 3 median magnetic field less the offsets, 4 normalised magnetic
// field, 5 and 6 acceleration x 4096 / its length, 7 smoothed magnetic field less the offsets,
// 8 speed magnetic field. Another index reads 0.
std::array<double, 3> marks_vector(const SplitView& split, int which, const MagnetometerOffsets& mag, std::int64_t i);

// Marks (1 in `marks`, every other event cleared) the window events whose vector lies within the
// cone of `cos_accept` about `reference`.
struct LowAngleInputs {
  SplitView split;
  MagnetometerOffsets mag;
  int which = 0;                   // combo_data_set
  std::array<double, 3> reference{};
  double cos_accept = 1;
  UrchinRange window;               // start to stop - 1
};
void find_low_angle_marks(const LowAngleInputs& in, std::span<std::int32_t> marks);

// The single direction's marks over both ranges and the magnitude histograms of the marked
// events (magnitude / 16 x B, held to the bins).
void single_direction_marks(const SplitView& split, std::span<const double> acc_magnitude,
                            const std::array<double, 3>& direction, double cos_accept, int bins, UrchinRange r1,
                            UrchinRange r2, std::span<std::int32_t> marks, UrchinState& u);

// The zero-crossing marks of the window and the acceleration path length between each two.
void find_loop_lengths(const SplitView& split, UrchinRange window, std::span<const double> pass_data, UrchinState& u);

// ---- the distance-selection vector ----

// maxminarray from the split (entry 4 and the unit sphere stay 0).
void min_max_of_selections(const SplitView& split, UrchinState& u);
// Vector 5 of the store for every event with a non-zero acceleration length.
void distance_selection_vector(const SplitView& split, const UrchinState& u, int selection, bool invert,
                               double second_sphere_radius, std::span<double> pass_data);

// ---- drawing ----

// The chosen direction's three histograms as bar panels ("Lower count", "Upper count", "Sum"),
// the difference's negative bins in a second colour; `stretch` (0-100) magnifies the bars.
cv::Mat draw_urchin_histograms(const UrchinState& u, int direction, int stretch, int width = 600, int height = 450);

}  // namespace trevant
