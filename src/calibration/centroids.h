// Magnetic centroids: the mean direction of the normalised field over the stretch between the
// white lines, with the stretch's start and stop times and pressures; up to 100 are stored,
// listed, drawn as lines from the origin in the 3-D views, saved as a CSV file and loaded again.
//
// The CSV file: line 1 the count followed by ","; then one line per centroid of 11 values, each
// followed by ",": x, y, z, start hour, minute, second, pressure, stop hour, minute, second,
// pressure, numbers with 8 significant digits.
#pragma once

#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "calibration/calibration_state.h"

namespace trevant {

class App;

inline constexpr std::size_t kMaxCentroids = 100;
inline constexpr std::array<double, 4> kCentroidColour = {1.0, 0.5, 0.3, 1.0};
inline constexpr std::array<double, 4> kCentroidOtherColour = {1.0, 1.0, 1.0, 1.0};

std::string format_centroid_csv(std::span<const StoredCentroid> centroids);
// The centroids of a CSV file: at most 100, as many as the lines actually read. A line that does
// not hold 11 numbers, a count that is no number, or more centroids than the 100 slots refuses
// the file: nullopt with the reason in `error`.
std::optional<std::vector<StoredCentroid>> parse_centroid_csv(std::string_view text, std::string* error);

// "h:m:s" of three numbers.
std::string centroid_time_text(double h, double m, double s);

void find_centroid_button_Click(App& app);
void store_centroid_button_Click(App& app);
// The list's selection: every centroid white but the selected one; its values in the boxes.
void centroid_combo_selected(App& app);
void connect_centroid_handlers(App& app);

}  // namespace trevant
