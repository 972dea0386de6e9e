// The instance table of the 3-D scene (`myViz`) as other headers see it: its size, the sizes of
// the per-instance arrays, the 4 x 4 matrix type and the cell helpers, and the record named
// without its fields. Code that reads or writes an instance's fields includes visualisation.h.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace trevant {

struct Visualisation;
using VisTable = std::vector<Visualisation>;  // `myViz`: kVisualisationSlots records

inline constexpr int kVisualisationSlots = 18;

// Sizes of the per-instance arrays, in cells.
inline constexpr std::size_t kAxisHistCells = 1000;
inline constexpr std::size_t kKmeansNodes = 50;
// Two buffers of up to 300 x 300 bins.
inline constexpr std::size_t kKmeansBinTagCells = 2 * 300 * 300;
inline constexpr std::size_t kHistogramBins1d = 400;
inline constexpr std::size_t kHistogramBins2d = 90000;
inline constexpr std::size_t kRowFlags = 300;
inline constexpr std::size_t kLimits2d3d = 100;
inline constexpr std::size_t kDrThresholdCoeffs = 22;
inline constexpr std::size_t kLimits1d2d = 12;
inline constexpr std::size_t kRoseClassCount = 10;

using Matrix4f = std::array<float, 16>;  // 4 x 4, column-major

inline constexpr Matrix4f kIdentity4f{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// Grows `v` to at least `n` cells (new cells zero).
template <class T>
void grow_cells(std::vector<T>& v, std::size_t n) {
  if (v.size() < n) v.resize(n, T{});
}
// Cell i of `v`, or 0 past its size.
template <class T>
T cell(const std::vector<T>& v, std::size_t i) {
  return i < v.size() ? v[i] : T{};
}

// The names of `visualisation_names`, entries 0-13 (the cascade report's type names).
inline constexpr int kVisualisationNames = 15;
std::array<std::string, kVisualisationNames> visualisation_names_set_up();

}  // namespace trevant
