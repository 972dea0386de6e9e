#include "render/drawing/instance_drawing.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "render/frame/font.h"
#include "vis3d/builders/pools.h"
#include "vis3d/model/colourmaps.h"

namespace trevant {

InstanceBlock instance_block(int type) {
  switch (type) {
    case 1: case 2: case 3: case 6: case 12: case 15: return InstanceBlock::Points;
    case 4: return InstanceBlock::Histogram1d2d;
    case 5: return InstanceBlock::SphericalHistogram;
    case 7: return InstanceBlock::RosePlot;
    case 8: return InstanceBlock::Histogram3d;
    case 10: return InstanceBlock::PointCompass;
    case 11: return InstanceBlock::DeadReckoning;
    case 13: return InstanceBlock::DeviceOrientation;
    // GPS track, cascade, parallel coordinates and node-to-node sequences keep no pools yet.
    case 9: case 14: case 16: case 50: return InstanceBlock::FrameOnly;
    default: return InstanceBlock::None;
  }
}

InstanceFrame instance_frame(int type) {
  switch (instance_block(type)) {
    case InstanceBlock::None:
    case InstanceBlock::DeadReckoning:  // the dead-reckoning block draws its own box
    case InstanceBlock::PointCompass:
    case InstanceBlock::DeviceOrientation:
    case InstanceBlock::RosePlot:
      return InstanceFrame::None;
    default:
      return type == 1 || type == 4 ? InstanceFrame::Axes2d : InstanceFrame::Axes3d;
  }
}

namespace {

constexpr double kLabelOut = 1.08;   // labels sit just past the axis ends
constexpr double kColourLabelY = -1.2;

}  // namespace

std::vector<AxisLabel> axis_labels(const Visualisation& v) {
  std::vector<AxisLabel> l;
  const std::array<double, 3> x_end{kLabelOut, 0, 0}, y_end{0, kLabelOut, 0}, z_end{0, 0, kLabelOut};
  const std::array<double, 3> below{-1, kColourLabelY, 0};
  switch (v.type) {
    case 1:
      l.push_back({&kHist1d2dLabels, v.channel_x, 0, x_end});
      if (v.channel_y_2) l.push_back({&kHist1d2dLabels, v.channel_y, 1, y_end});
      l.push_back({&kDot1d2dColourLabels, v.channel_colour, 0, below});
      break;
    case 2: case 12: case 15:
      l.push_back({&kDot3dXLabels, v.channel_x, 0, x_end});
      l.push_back({&kDot3dYLabels, v.channel_y, 0, y_end});
      l.push_back({&kDot3dZLabels, v.channel_z, 0, z_end});
      l.push_back({&kDot3dColourLabels, v.channel_colour, 0, below});
      break;
    case 3:
      l.push_back({&kBallColourLabels, v.channel_colour, 0, below});
      break;
    case 4:
      l.push_back({&kHist1d2dLabels, v.channel_x, 0, x_end});
      if (v.y_axis_enabled) l.push_back({&kHist1d2dLabels, v.channel_y, 1, y_end});
      break;
    case 6:
      // "X", "- X", "Y", "- Y", "Z", "- Z" at the six axis ends.
      for (int k = 0; k < 6; ++k) {
        std::array<double, 3> at{};
        at[static_cast<std::size_t>(k / 2)] = k % 2 == 0 ? kLabelOut : -kLabelOut;
        l.push_back({&kOrientationLabels, k, 0, at});
      }
      break;
    case 8:
      l.push_back({&kHist3dLabels, v.channel_x, 0, x_end});
      l.push_back({&kHist3dLabels, v.channel_y, 1, y_end});
      l.push_back({&kHist3dLabels, v.channel_z, 2, z_end});
      break;
    case 13:
      l.push_back({&kOrientationDeviceLabels, v.device_orientation_selection, 0, {-1, 1.0, 0}});
      break;
    default:
      break;
  }
  return l;
}

AxisLimits axis_limits(const Visualisation& v, const CommonLimits& linked) {
  AxisLimits l;
  switch (v.type) {
    case 1: l.axes = 2; break;
    case 2: case 8: case 12: case 15: l.axes = 3; break;
    default: return l;
  }
  const bool common = v.limits_linked && linked.any;
  for (std::size_t a = 0; a < static_cast<std::size_t>(l.axes); ++a) {
    l.values[2 * a] = common ? linked.limits[2 * a] : v.limits_2d3d[2 * a];
    l.values[2 * a + 1] = common ? linked.limits[2 * a + 1] : v.limits_2d3d[2 * a + 1];
    l.shown[a] = std::isfinite(l.values[2 * a]) && std::isfinite(l.values[2 * a + 1]);
  }
  return l;
}

std::string limit_text(double value) { return fit_number_text(to_string_with_precision(value, 3), value, 7); }

bool drawable_glyph(std::int32_t glyph) { return glyph >= 0 && glyph < 85; }

std::int64_t drawable_points(std::int64_t point_count, std::size_t point_values, std::size_t colour_values) {
  if (point_count <= 0) return 0;
  const auto rows = static_cast<std::int64_t>(std::min(point_values / 3, colour_values / 4));
  return std::min(point_count, rows);
}

bool colourmap_index_valid(int index) { return index >= 0 && index < kColourmapBankMaps; }

std::array<float, 3> colourmap_colour(std::span<const double> bank, int map, double v) {
  const double c = std::clamp(std::isfinite(v) ? v : 1.0, 0.0, 1.0);
  const std::size_t at = (static_cast<std::size_t>(std::max(map, 0)) * kColourmapEntries +
                          static_cast<std::size_t>(999.0 * c)) * 3;
  if (!colourmap_index_valid(map) || at + 3 > bank.size()) {
    const auto g = static_cast<float>(c);
    return {g, g, g};
  }
  return {static_cast<float>(bank[at]), static_cast<float>(bank[at + 1]), static_cast<float>(bank[at + 2])};
}

bool indices_within(std::span<const std::uint32_t> indices, std::size_t vertex_count) {
  return std::all_of(indices.begin(), indices.end(), [&](std::uint32_t i) { return i < vertex_count; });
}

std::vector<std::uint32_t> checked_triangles(std::span<const std::uint32_t> indices, std::size_t vertex_count) {
  std::vector<std::uint32_t> out;
  out.reserve(indices.size() - indices.size() % 3);
  for (std::size_t t = 0; t + 3 <= indices.size(); t += 3)
    if (indices[t] < vertex_count && indices[t + 1] < vertex_count && indices[t + 2] < vertex_count)
      out.insert(out.end(), indices.begin() + static_cast<std::ptrdiff_t>(t),
                 indices.begin() + static_cast<std::ptrdiff_t>(t + 3));
  return out;
}

std::optional<std::size_t> animal_mesh_slot(int animal_mesh_index, const std::vector<std::vector<float>>& meshes) {
  if (animal_mesh_index < 1 || animal_mesh_index > kAnimalMeshes) return std::nullopt;
  const auto slot = static_cast<std::size_t>(animal_mesh_index - 1);
  if (slot >= meshes.size() || meshes[slot].size() < 3) return std::nullopt;
  return slot;
}

bool housing_choice_valid(int device_orientation_selection) {
  return device_orientation_selection >= 0 && device_orientation_selection <= 3;
}

std::optional<OrientationTurns> orientation_turns(std::span<const std::int32_t> table, int orientation) {
  if (orientation < 0 || orientation >= kDeviceOrientationCount) return std::nullopt;
  const auto at = static_cast<std::size_t>(orientation) * kOrientationEntryValues;
  if (at + kOrientationEntryValues > table.size()) return std::nullopt;
  OrientationTurns t;
  t.count = table[at];
  if (t.count < 0 || t.count > 2) return std::nullopt;
  for (int k = 0; k < t.count; ++k) {
    const auto i = static_cast<std::size_t>(k);
    t.degrees[i] = static_cast<float>(table[at + 1 + 2 * i]);
    t.axis[i] = table[at + 2 + 2 * i];
    if (t.axis[i] < 0 || t.axis[i] > 2) return std::nullopt;
  }
  return t;
}

std::array<double, 2> orientation_cell_centre(int orientation) {
  const int column = orientation % 6, row = orientation / 6;
  return {(column - 2.5) * kOrientationCellStep, (1.5 - row) * kOrientationCellStep};
}

HistogramBars histogram_bars(std::span<const double> heights, int bins_x, int bins_y, bool two_d) {
  HistogramBars b;
  if (!two_d) bins_y = 1;
  if (bins_x < 1 || bins_y < 1 || bins_x > kHistogramSide || bins_y > kHistogramSide) return b;
  const auto cells = static_cast<std::size_t>(bins_x) * static_cast<std::size_t>(bins_y);
  if (cells > heights.size()) return b;
  double top = 0;
  for (std::size_t i = 0; i < cells; ++i)
    if (std::isfinite(heights[i])) top = std::max(top, heights[i]);
  if (top <= 0) return b;
  const double wx = 2.0 / bins_x, wy = 2.0 / bins_y;
  for (int r = 0; r < bins_y; ++r)
    for (int c = 0; c < bins_x; ++c) {
      const double h = heights[static_cast<std::size_t>(r) * static_cast<std::size_t>(bins_x) + static_cast<std::size_t>(c)];
      if (!std::isfinite(h) || h <= 0) continue;
      const double f = std::min(h / top, 1.0);
      const auto x0 = static_cast<float>(-1 + c * wx), x1 = static_cast<float>(-1 + (c + 1) * wx);
      if (two_d) {
        const auto y0 = static_cast<float>(-1 + r * wy), y1 = static_cast<float>(-1 + (r + 1) * wy);
        const auto z = static_cast<float>(f);
        b.xyz.insert(b.xyz.end(), {x0, y0, z, x1, y0, z, x1, y1, z, x0, y1, z});
      } else {
        const auto y1 = static_cast<float>(-1 + 2 * f);
        b.xyz.insert(b.xyz.end(), {x0, -1, 0, x1, -1, 0, x1, y1, 0, x0, y1, 0});
      }
      b.level.push_back(static_cast<float>(f));
    }
  return b;
}

Hist3dCells hist3d_cells(std::span<const std::int32_t> counts, int n) {
  Hist3dCells c;
  if (n < 1 || n > kHist3dSide) return c;
  const auto side = static_cast<std::size_t>(n);
  const std::size_t cells = side * side * side;
  if (cells > counts.size()) return c;
  std::int32_t top = 0;
  for (std::size_t i = 0; i < cells; ++i) top = std::max(top, counts[i]);
  if (top <= 0) return c;
  const double w = 2.0 / n;
  std::size_t i = 0;
  for (std::size_t z = 0; z < side; ++z)
    for (std::size_t y = 0; y < side; ++y)
      for (std::size_t x = 0; x < side; ++x, ++i) {
        if (counts[i] <= 0) continue;
        c.xyz.insert(c.xyz.end(), {static_cast<float>(-1 + (x + 0.5) * w), static_cast<float>(-1 + (y + 0.5) * w),
                                   static_cast<float>(-1 + (z + 0.5) * w)});
        c.level.push_back(static_cast<float>(counts[i]) / static_cast<float>(top));
      }
  return c;
}

std::vector<float> rose_sectors(std::span<const double> heights, int rose_class) {
  std::vector<float> t;
  if (rose_class < 0 || rose_class >= kRoseClasses) return t;
  const auto first = static_cast<std::size_t>(rose_class) * kRoseSectors;
  if (first + kRoseSectors > heights.size()) return t;
  const double step = 2 * std::numbers::pi / kRoseSectors;
  for (std::size_t k = 0; k < static_cast<std::size_t>(kRoseSectors); ++k) {
    const double h = heights[first + k];
    if (!std::isfinite(h) || h <= 0) continue;
    const double r = std::min(h, 1.0);
    const double a0 = (static_cast<double>(k) - 0.5) * step, a1 = a0 + step;
    t.insert(t.end(), {0.0f, 0.0f, static_cast<float>(r * std::sin(a0)), static_cast<float>(r * std::cos(a0)),
                       static_cast<float>(r * std::sin(a1)), static_cast<float>(r * std::cos(a1))});
  }
  return t;
}

std::vector<float> sky_facet_levels(std::span<const double> sky, int layer, std::size_t facets) {
  std::vector<float> l;
  constexpr std::size_t kFacetsPerLayer = kSkyFacets;
  if (layer < 0 || layer >= static_cast<int>(kSkyLayers)) return l;
  facets = std::min(facets, kFacetsPerLayer);
  const std::size_t first = static_cast<std::size_t>(layer) * kFacetsPerLayer;
  if (first + facets > sky.size()) return l;
  double top = 0;
  for (std::size_t f = 0; f < facets; ++f)
    if (std::isfinite(sky[first + f])) top = std::max(top, sky[first + f]);
  l.resize(facets, 0.0f);
  if (top <= 0) return l;
  for (std::size_t f = 0; f < facets; ++f) {
    const double s = sky[first + f];
    l[f] = std::isfinite(s) && s > 0 ? static_cast<float>(std::min(s / top, 1.0)) : 0.0f;
  }
  return l;
}

}  // namespace trevant
