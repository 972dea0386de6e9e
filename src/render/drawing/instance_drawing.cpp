/*
 * Turns a visualisation's state into plain vertex, level and label arrays for the instance
 * drawing. It picks the block and frame for a visualisation type, the axis labels and limit
 * labels, and builds geometry for histograms, the 3-D histogram, roses, sky blocks, islands, water
 * curves, the GPS track, parallel coordinates, node paths and the behavioural cascade. Most
 * builders check the counts they are given against the spans they read and return empty output
 * instead of reading past them. Geometry lies in the instance's -1 to 1 box, and most quads come
 * as four corners in a row.
 */
#include "render/drawing/instance_drawing.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "render/frame/font.h"
#include "vis3d/builders/dotplot.h"
#include "vis3d/builders/pools.h"
#include "vis3d/builders/sky_sphere.h"
#include "vis3d/model/colourmaps.h"
#include "vis3d/model/visualisation.h"

namespace trevant {

// Maps the numeric visualisation type to the block that draws it. Types 1, 2, 3, 6, 12 and 15
// share the point block, and any unlisted type, such as 0 or 17, gives None.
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
    case 9: return InstanceBlock::GpsTrack;
    case 14: return InstanceBlock::BehaviouralCascade;
    case 16: return InstanceBlock::ParallelCoordinates;
    case 50: return InstanceBlock::NodeToNode;
    default: return InstanceBlock::None;
  }
}

// Blocks that draw their own boxes or rings get no frame. Of the rest, only types 1 and 4 get flat
// 2-D axes; the others get the 3-D axes.
InstanceFrame instance_frame(int type) {
  switch (instance_block(type)) {
    case InstanceBlock::None:
    case InstanceBlock::DeadReckoning:  // the dead-reckoning block draws its own box
    case InstanceBlock::PointCompass:
    case InstanceBlock::DeviceOrientation:
    case InstanceBlock::RosePlot:
    case InstanceBlock::BehaviouralCascade:   // the rings and the axes are their own frames
    case InstanceBlock::ParallelCoordinates:
    case InstanceBlock::NodeToNode:
      return InstanceFrame::None;
    default:
      return type == 1 || type == 4 ? InstanceFrame::Axes2d : InstanceFrame::Axes3d;
  }
}

namespace {

constexpr double kLabelOut = 1.08;   // labels sit just past the axis ends
constexpr double kColourLabelY = -1.2;

}  // namespace

// Which labels appear depends only on the type and its channel switches. Each entry names a label
// table, the entry in it, a small number that is 0, 1 or 2 (per axis in the histogram cases), and
// the position.
std::vector<AxisLabel> axis_labels(const Visualisation& v) {
  std::vector<AxisLabel> l;
  const std::array<double, 3> x_end{kLabelOut, 0, 0}, y_end{0, kLabelOut, 0}, z_end{0, 0, kLabelOut};
  // The colour channel's label sits below the frame at its left edge.
  const std::array<double, 3> below{-1, kColourLabelY, 0};
  switch (v.type) {
    case 1:
      // One channel against time ("Y axis: Off"): the channel runs up the plot.
      l.push_back({&kHist1d2dLabels, v.channel_x, 0, v.channel_y_2 ? x_end : y_end});
      // With channel_y_2 set, the channel_x label moves to the x end and channel_y is labelled up
      // the plot instead.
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
        // k / 2 picks the axis and k % 2 the sign: k = 3 puts -1.08 on y.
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
    // Types with no case here, such as 5, 7 or 9, get no labels at all.
    default:
      break;
  }
  return l;
}

// Only types 1, 2, 8, 12 and 15 have limit labels. Any other type returns l as it was
// default-constructed.
AxisLimits axis_limits(const Visualisation& v, const CommonLimits& linked) {
  AxisLimits l;
  switch (v.type) {
    case 1: l.axes = 2; break;
    case 2: case 8: case 12: case 15: l.axes = 3; break;
    default: return l;
  }
  // Linked limits apply only when this instance is linked and some linked limits exist.
  const bool common = v.vis_link && linked.any;
  // A built 3-D histogram's cube spans the range its bins were counted over (the locked limits, or
  // the data's), whatever the link: its ends are labelled with that range, as the export labels
  // its bins.
  const bool bins = v.type == 8 && v.hist3d_bins > 0;
  // Limits come in low, high pairs per axis at indices 2a and 2a + 1. Built bins take precedence
  // over the link, and the link over the instance's own limits.
  const auto limit = [&](std::size_t i) {
    return bins ? v.hist3d_range[i] : common ? linked.limits[i] : v.limits_2d3d[i];
  };
  for (std::size_t a = 0; a < static_cast<std::size_t>(l.axes); ++a) {
    l.values[2 * a] = limit(2 * a);
    l.values[2 * a + 1] = limit(2 * a + 1);
    // An axis whose low or high is not finite is not shown, and for type 1 its at positions are
    // left as they were.
    l.shown[a] = std::isfinite(l.values[2 * a]) && std::isfinite(l.values[2 * a + 1]);
    // The X and X-Y dot plot scales its values into the frame (a one-channel plot's x is time).
    if (v.type == 1 && l.shown[a] && (a == 1 || v.channel_y_2))
      for (std::size_t e = 0; e < 2; ++e)
        l.at[2 * a + e] = dotplot_scene_position(v, static_cast<int>(a), l.values[2 * a + e]);
  }
  return l;
}

void keep_limit_labels_apart(AxisLimits& l, const std::array<double, 3>& room) {
  for (std::size_t a = 0; a < static_cast<std::size_t>(std::clamp(l.axes, 0, 3)); ++a) {
    double& lo = l.at[2 * a];
    double& hi = l.at[2 * a + 1];
    if (!l.shown[a] || std::abs(hi - lo) >= room[a]) continue;
    const double middle = (lo + hi) / 2, side = hi >= lo ? 0.5 : -0.5;
    lo = middle - side * room[a];
    hi = middle + side * room[a];
  }
}

// event is zero-based, and a negative or out-of-range event gives an unshown reading. The stored
// headings are divided by 4096, so 368640 reads 90.0, and the text numbers the event from 1.
CompassReading compass_reading(std::span<const std::int32_t> heading, std::int64_t event) {
  CompassReading r;
  if (event < 0 || event >= static_cast<std::int64_t>(heading.size())) {
    r.text = "No heading: no split loaded at the white line";
    return r;
  }
  r.shown = true;
  r.degrees = heading[static_cast<std::size_t>(event)] / 4096.0;
  r.text = "Heading " + to_string_with_precision(r.degrees, 1) + " deg at event " + std::to_string(event + 1);
  return r;
}

std::string limit_text(double value) { return fit_number_text(to_string_with_precision(value, 3), value, 7); }

// Glyph numbers 0 to 84 are drawable; any other number is rejected.
bool drawable_glyph(std::int32_t glyph) { return glyph >= 0 && glyph < 85; }

// Each point needs three position values and four colour values. The count is capped by whichever
// array holds fewer whole rows. Example: 10 points, 27 positions and 32 colours give min(9, 8) =
// 8.
std::int64_t drawable_points(std::int64_t point_count, std::size_t point_values, std::size_t colour_values) {
  if (point_count <= 0) return 0;
  const auto rows = static_cast<std::int64_t>(std::min(point_values / 3, colour_values / 4));
  return std::min(point_count, rows);
}

bool colourmap_index_valid(int index) { return index >= 0 && index < kColourmapBankMaps; }

// A non-finite value draws as 1. The value is clamped to 0..1 and picks entry floor(999 c) of the
// map's kColourmapEntries RGB triples, so c 0.5 gives entry 499. An invalid map, or an entry past
// the bank, falls back to a grey of level c.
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

// Keeps only whole triangles whose three indices all lie below vertex_count. A trailing partial
// triangle is dropped, so 7 indices keep at most 6.
std::vector<std::uint32_t> checked_triangles(std::span<const std::uint32_t> indices, std::size_t vertex_count) {
  std::vector<std::uint32_t> out;
  out.reserve(indices.size() - indices.size() % 3);
  for (std::size_t t = 0; t + 3 <= indices.size(); t += 3)
    if (indices[t] < vertex_count && indices[t + 1] < vertex_count && indices[t + 2] < vertex_count)
      out.insert(out.end(), indices.begin() + static_cast<std::ptrdiff_t>(t),
                 indices.begin() + static_cast<std::ptrdiff_t>(t + 3));
  return out;
}

// animal_mesh_index is one-based, from 1 to kAnimalMeshes. The slot is rejected when that mesh is
// absent or holds fewer than 3 floats.
std::optional<std::size_t> animal_mesh_slot(int animal_mesh_index, const std::vector<std::vector<float>>& meshes) {
  if (animal_mesh_index < 1 || animal_mesh_index > kAnimalMeshes) return std::nullopt;
  const auto slot = static_cast<std::size_t>(animal_mesh_index - 1);
  if (slot >= meshes.size() || meshes[slot].size() < 3) return std::nullopt;
  return slot;
}

bool housing_choice_valid(int device_orientation_selection) {
  return device_orientation_selection >= 0 && device_orientation_selection <= 3;
}

// Each orientation owns kOrientationEntryValues ints: a turn count of 0 to 2, then pairs of
// degrees and axis (0 to 2). A short table, or any count or axis out of range, gives nullopt.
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

// Orientations lie on a grid six wide, with columns centred on 2.5 and rows on 1.5. Example:
// orientation 7 is column 1, row 1, which gives (-1.5, 0.5) times kOrientationCellStep.
std::array<double, 2> orientation_cell_centre(int orientation) {
  const int column = orientation % 6, row = orientation / 6;
  return {(column - 2.5) * kOrientationCellStep, (1.5 - row) * kOrientationCellStep};
}

// Bars are scaled to the tallest finite height in the first bins_x * bins_y cells, and cells that
// are non-finite or not positive draw nothing. With two_d, each bar is a flat quad over its cell
// at height f. Otherwise bins_y is 1 and the bar rises from y -1 to -1 + 2f in the z 0 plane.
HistogramBars histogram_bars(std::span<const double> heights, int bins_x, int bins_y, bool two_d) {
  HistogramBars b;
  if (!two_d) bins_y = 1;
  if (bins_x < 1 || bins_y < 1 || bins_x > kHistogramSide || bins_y > kHistogramSide) return b;
  const auto cells = static_cast<std::size_t>(bins_x) * static_cast<std::size_t>(bins_y);
  if (cells > heights.size()) return b;
  double top = 0;
  for (std::size_t i = 0; i < cells; ++i)
    if (std::isfinite(heights[i])) top = std::max(top, heights[i]);
  // When no cell is positive there is nothing to scale by, so no bars are built.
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
      // level and cell get one entry per quad, so entry q matches floats 12q to 12q + 11 of xyz.
      b.level.push_back(static_cast<float>(f));
      b.cell.push_back(r * bins_x + c);
    }
  return b;
}

// A strip that starts at (-1, -1) and rises at each bin's right edge to its cumulative share of
// total, clamped to 0..1. z is 1 on the 2-D plot and 0 otherwise. Example: 2 bins, cumulative 3
// then 4, total 4 give (-1, -1), (0, 0.5) and (1, 1). !(total > 0) also rejects NaN.
std::vector<float> cumulative_curve(std::span<const std::int32_t> cumulative, int bins_x, double total, bool two_d) {
  std::vector<float> v;
  if (bins_x < 1 || static_cast<std::size_t>(bins_x) > cumulative.size() || !(total > 0)) return v;
  const double w = 2.0 / bins_x;
  auto vertex = [&](double x, double f) {
    f = std::clamp(f, 0.0, 1.0);
    v.push_back(static_cast<float>(x));
    v.push_back(static_cast<float>(-1 + 2 * f));
    v.push_back(two_d ? 1.0f : 0.0f);
  };
  vertex(-1, 0);
  for (int b = 0; b < bins_x; ++b) vertex(-1 + (b + 1) * w, cumulative[static_cast<std::size_t>(b)] / total);
  return v;
}

// Finds the centres of the occupied cells of an n-cube of counts stored x fastest, then y, then z.
// Each level is the count over the largest count. Example: n 2 gives cell width 1, so cell (1, 0,
// 0) is centred at (0.5, -0.5, -0.5).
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

// Turns each occupied cell into a cube of 6 faces, 24 corners and 72 floats, with one level entry
// per face. The cube's half size grows with the level, from kHist3dBlockLeast to kHist3dBlockMost
// of half a cell.
Hist3dCells hist3d_blocks(std::span<const std::int32_t> counts, int n) {
  const Hist3dCells centres = hist3d_cells(counts, n);
  Hist3dCells b;
  if (centres.level.empty()) return b;
  const double w = 2.0 / n;
  b.xyz.reserve(centres.level.size() * 72);
  b.level.reserve(centres.level.size() * 6);
  // The cube's faces as corner signs: each face holds one axis at +-1 and walks the other two.
  static constexpr int kFaces[6][4][3] = {
      {{-1, -1, 1}, {1, -1, 1}, {1, 1, 1}, {-1, 1, 1}},     {{-1, -1, -1}, {-1, 1, -1}, {1, 1, -1}, {1, -1, -1}},
      {{-1, 1, -1}, {-1, 1, 1}, {1, 1, 1}, {1, 1, -1}},     {{-1, -1, -1}, {1, -1, -1}, {1, -1, 1}, {-1, -1, 1}},
      {{1, -1, -1}, {1, 1, -1}, {1, 1, 1}, {1, -1, 1}},     {{-1, -1, -1}, {-1, -1, 1}, {-1, 1, 1}, {-1, 1, -1}}};
  for (std::size_t i = 0; i < centres.level.size(); ++i) {
    const float l = centres.level[i];
    const double h = 0.5 * w * (kHist3dBlockLeast + (kHist3dBlockMost - kHist3dBlockLeast) * l);
    for (const auto& face : kFaces) {
      for (const auto& corner : face)
        for (std::size_t a = 0; a < 3; ++a)
          b.xyz.push_back(static_cast<float>(centres.xyz[3 * i + a] + corner[a] * h));
      b.level.push_back(l);
    }
  }
  return b;
}

// Builds bars along one edge of the cube. Axis 0 lays them along x with height in y, axis 1 along
// y with height in x, and axis 2 along z with height in y. A top that is not finite or not
// positive is replaced by the largest finite count. Bars reach kAxisBarTall above -1 at that top.
std::vector<float> axis_histogram_bars(std::span<const float> counts, int bins, int axis, float top) {
  std::vector<float> q;
  if (bins < 1 || static_cast<std::size_t>(bins) > counts.size() || axis < 0 || axis > 2) return q;
  if (!std::isfinite(top) || top <= 0) {
    top = 0;
    for (int i = 0; i < bins; ++i)
      if (std::isfinite(counts[static_cast<std::size_t>(i)])) top = std::max(top, counts[static_cast<std::size_t>(i)]);
  }
  if (top <= 0) return q;
  const double w = 2.0 / bins;
  for (int i = 0; i < bins; ++i) {
    const float c = counts[static_cast<std::size_t>(i)];
    if (!std::isfinite(c) || c <= 0) continue;
    const auto a0 = static_cast<float>(-1 + i * w), a1 = static_cast<float>(-1 + (i + 1) * w);
    const auto t = static_cast<float>(-1 + kAxisBarTall * std::min(c / top, 1.0f));
    switch (axis) {
      case 0: q.insert(q.end(), {a0, -1, -1, a1, -1, -1, a1, t, -1, a0, t, -1}); break;
      case 1: q.insert(q.end(), {-1, a0, -1, t, a0, -1, t, a1, -1, -1, a1, -1}); break;
      default: q.insert(q.end(), {-1, -1, a0, -1, -1, a1, -1, t, a1, -1, t, a0}); break;
    }
  }
  return q;
}

// Builds three circles about the centre, in the x-y, x-z and y-z planes, as separate segments.
// Each segment gives two points, so the result holds 3 * segments * 2 * 3 floats. Bad input gives
// an empty list.
std::vector<float> wire_sphere(double cx, double cy, double cz, double radius, int segments) {
  std::vector<float> l;
  if (!std::isfinite(cx) || !std::isfinite(cy) || !std::isfinite(cz) || !std::isfinite(radius) || radius <= 0 ||
      segments < 3)
    return l;
  const std::array<double, 3> c{cx, cy, cz};
  for (int plane = 0; plane < 3; ++plane) {
    const int a = plane == 2 ? 1 : 0, b = plane == 0 ? 1 : 2;  // x-y, x-z, y-z
    for (int k = 0; k < segments; ++k)
      for (int end = 0; end < 2; ++end) {
        const double t = 2 * std::numbers::pi * (k + end) / segments;
        std::array<double, 3> p = c;
        p[static_cast<std::size_t>(a)] += radius * std::cos(t);
        p[static_cast<std::size_t>(b)] += radius * std::sin(t);
        l.insert(l.end(), {static_cast<float>(p[0]), static_cast<float>(p[1]), static_cast<float>(p[2])});
      }
  }
  return l;
}

// A cell may get two quads: one for an island id of 2 or more, and one with id 0 when it is
// picked. picked is read with its rows flipped, so row r uses flag row bins_y - 1 - r. Quads lie
// 0.005 above the bar top, or at 0.005 on empty cells.
IslandQuads island_quads(std::span<const double> heights, std::span<const std::int32_t> island_id,
                         std::span<const std::uint8_t> picked, int bins_x, int bins_y) {
  IslandQuads q;
  if (bins_x < 1 || bins_y < 1 || bins_x > kHistogramSide || bins_y > kHistogramSide) return q;
  const auto cells = static_cast<std::size_t>(bins_x) * static_cast<std::size_t>(bins_y);
  if (cells > heights.size()) return q;
  double top = 0;
  for (std::size_t i = 0; i < cells; ++i)
    if (std::isfinite(heights[i])) top = std::max(top, heights[i]);
  const double wx = 2.0 / bins_x, wy = 2.0 / bins_y;
  auto quad = [&](int r, int c, std::int32_t id) {
    const double h = heights[static_cast<std::size_t>(r) * static_cast<std::size_t>(bins_x) + static_cast<std::size_t>(c)];
    const auto z = static_cast<float>(top > 0 && std::isfinite(h) && h > 0 ? std::min(h / top, 1.0) + 0.005 : 0.005);
    const auto x0 = static_cast<float>(-1 + c * wx), x1 = static_cast<float>(-1 + (c + 1) * wx);
    const auto y0 = static_cast<float>(-1 + r * wy), y1 = static_cast<float>(-1 + (r + 1) * wy);
    q.xyz.insert(q.xyz.end(), {x0, y0, z, x1, y0, z, x1, y1, z, x0, y1, z});
    q.island.push_back(id);
  };
  for (int r = 0; r < bins_y; ++r)
    for (int c = 0; c < bins_x; ++c) {
      const std::size_t i = static_cast<std::size_t>(r) * static_cast<std::size_t>(bins_x) + static_cast<std::size_t>(c);
      if (i < island_id.size() && island_id[i] >= 2) quad(r, c, island_id[i]);
      const std::size_t flag = static_cast<std::size_t>(bins_y - 1 - r) * static_cast<std::size_t>(bins_x) +
                               static_cast<std::size_t>(c);
      if (flag < picked.size() && picked[flag] != 0) quad(r, c, 0);
    }
  return q;
}

// Builds one full-width quad per flagged row, just above z 0. Rows beyond row_flags are skipped.
std::vector<float> flagged_row_quads(std::span<const bool> row_flags, int bins_y) {
  std::vector<float> q;
  if (bins_y < 1 || bins_y > kHistogramSide) return q;
  const double wy = 2.0 / bins_y;
  constexpr float z = 0.002f;
  for (int r = 0; r < bins_y && static_cast<std::size_t>(r) < row_flags.size(); ++r) {
    if (!row_flags[static_cast<std::size_t>(r)]) continue;
    const auto y0 = static_cast<float>(-1 + r * wy), y1 = static_cast<float>(-1 + (r + 1) * wy);
    q.insert(q.end(), {-1.0f, y0, z, 1.0f, y0, z, 1.0f, y1, z, -1.0f, y1, z});
  }
  return q;
}

// Builds two curves over n levels spread evenly from kCurveLeft to kCurveRight: volume over
// hull_total, and bins over hull_area. Each is clamped to 0..1, mapped to y -1..1 and stored as x,
// y pairs. Fewer than 2 levels give nothing, since the x step divides by n - 1.
WaterCurves water_level_curves(std::span<const float> level_volume, std::span<const std::int32_t> level_bins,
                               double hull_total, std::int32_t hull_area) {
  WaterCurves w;
  const std::size_t n = std::min(level_volume.size(), level_bins.size());
  if (n < 2 || !(hull_total > 0) || hull_area <= 0) return w;
  for (std::size_t l = 0; l < n; ++l) {
    const auto x = static_cast<float>(kCurveLeft + (kCurveRight - kCurveLeft) * static_cast<double>(l) / (n - 1));
    const double d = std::clamp(level_volume[l] / hull_total, 0.0, 1.0);
    const double h = std::clamp(static_cast<double>(level_bins[l]) / hull_area, 0.0, 1.0);
    // std::clamp passes a NaN through unchanged, hence the isfinite check here.
    w.data.insert(w.data.end(), {x, static_cast<float>(-1 + 2 * (std::isfinite(d) ? d : 0.0))});
    w.hull.insert(w.hull.end(), {x, static_cast<float>(-1 + 2 * h)});
  }
  return w;
}

// Builds one triangle from the origin per positive sector of the chosen class, six floats each.
// Each sector is centred on k * step and its radius is capped at 1. Because x is sin and y is cos,
// angles run from +y towards +x.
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

// Gives the levels of one sky layer's facets as shares of its largest finite value. Facets that
// are non-finite or not positive read 0. When nothing is positive, the result is all zeros of the
// asked length.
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

// Raises a block on each facet: a top quad at kSkyBlockBase + kSkyBlockRise * level and four wall
// quads down to kSkyBlockBase. Each facet therefore adds 5 quads and 5 level entries.
SkyBlocks sky_facet_blocks(int resolution, std::span<const float> level) {
  SkyBlocks out;
  const int r = held_sky_resolution(resolution);
  const double pi = std::numbers::pi;
  const double half = 0.9 * pi / r;  // half a facet's angular width, a little gap between blocks
  const std::size_t facets = std::min(level.size(), static_cast<std::size_t>(sky_facet_count(r)));
  out.xyz.reserve(facets * 5 * 4 * 3);
  out.level.reserve(facets * 5);
  std::size_t f = 0;
  // The rings and azimuths as the builder numbers the facets (sky_sphere.cpp).
  for (int ring = 0; f < facets; ++ring) {
    // Rings sit at polar angles pi/r, 3pi/r and so on, below pi, each with floor(r sin t) facets.
    // Example: r 10 gives five rings, and the one at 0.5pi holds 10 facets.
    const double t = pi / r + ring * (2 * pi / r);
    if (!(t < pi)) break;
    const int n = static_cast<int>(r * std::sin(t));
    const double a_step = n > 0 ? 2 * pi / n : 0.0;
    for (int j = 0; j < n && f < facets; ++j, ++f) {
      const double a = j * a_step;
      // d is the facet's unit direction. cos(t - pi) is -cos t, so the first ring lies near y -1.
      const std::array<double, 3> d{std::cos(a) * std::sin(t), std::cos(t - pi), std::sin(a) * std::sin(t)};
      // Two tangent directions: along the ring and towards the poles.
      const std::array<double, 3> u{-std::sin(a), 0.0, std::cos(a)};
      // w is d cross u.
      const std::array<double, 3> w{d[1] * u[2] - d[2] * u[1], d[2] * u[0] - d[0] * u[2], d[0] * u[1] - d[1] * u[0]};
      const float l = std::clamp(std::isfinite(level[f]) ? level[f] : 0.0f, 0.0f, 1.0f);
      const double top = kSkyBlockBase + kSkyBlockRise * l;
      auto corner = [&](double radius, int c) {
        static constexpr int su[4] = {-1, 1, 1, -1}, sw[4] = {-1, -1, 1, 1};
        for (std::size_t i = 0; i < 3; ++i)
          out.xyz.push_back(static_cast<float>(radius * (d[i] + half * (su[c] * u[i] + sw[c] * w[i]))));
      };
      for (int c = 0; c < 4; ++c) corner(top, c);
      out.level.push_back(l);
      for (int c = 0; c < 4; ++c) {  // the walls
        corner(kSkyBlockBase, c);
        corner(kSkyBlockBase, (c + 1) % 4);
        corner(top, (c + 1) % 4);
        corner(top, c);
        out.level.push_back(l);
      }
    }
  }
  return out;
}

// ---- the GPS track ----

std::int64_t gps_track_points(const Visualisation& v, std::size_t position_values, std::size_t shadow_values,
                              std::size_t colour_values) {
  // Positions and shadows take 3 values per row and colours 4. The track has one point more than
  // its segments, capped by the rows held. No fix, or a negative segment count, draws nothing.
  if (v.gps_fix_count <= 0 || v.gps_segment_count < 0) return 0;
  const std::size_t rows = std::min({position_values / 3, shadow_values / 3, colour_values / 4});
  return std::min(static_cast<std::int64_t>(v.gps_segment_count) + 1, static_cast<std::int64_t>(rows));
}

// ---- parallel coordinates ----

double parallel_axis_x(int axis) { return axis - 2.5; }

namespace {

void append_box(std::vector<float>& out, double x0, double y0, double x1, double y1) {
  const auto a = static_cast<float>(x0), b = static_cast<float>(y0), c = static_cast<float>(x1),
             d = static_cast<float>(y1);
  out.insert(out.end(), {a, b, c, b, c, d, a, d});
}

}  // namespace

// For each axis this builds a vertical line at parallel_axis_x, boxes of two xy corner pairs
// centred on that axis with widths set by count over the axis maximum, and one selection band. A
// non-finite selection end reads 0; other ends clamp to -1..1, and the band spans them in either
// order.
ParallelFrame parallel_frame(const Visualisation& v) {
  ParallelFrame f;
  const double bin_height = 2.0 / kParallelBins;
  for (std::size_t a = 0; a < static_cast<std::size_t>(kParallelAxes); ++a) {
    const double x = parallel_axis_x(static_cast<int>(a));
    f.axes.insert(f.axes.end(), {static_cast<float>(x), -1.0f, static_cast<float>(x), 1.0f});
    const std::int32_t top = v.parallel_axis_max_count[a];
    if (top > 0)
      for (std::size_t b = 0; b < static_cast<std::size_t>(kParallelBins); ++b) {
        // Counts are clamped to 0..top, so no bar is wider than kParallelHistWidth.
        const std::int32_t n = std::clamp(v.parallel_axis_hist[a][b], 0, top);
        if (n == 0) continue;
        const double half = 0.5 * kParallelHistWidth * n / top, y = -1 + static_cast<double>(b) * bin_height;
        append_box(f.bars, x - half, y, x + half, y + bin_height);
      }
    auto limit = [](float l) { return std::isfinite(l) ? std::clamp(static_cast<double>(l), -1.0, 1.0) : 0.0; };
    const double upper = limit(v.parallel_selection[a][0]), lower = limit(v.parallel_selection[a][1]);
    append_box(f.bands, x - kParallelBandHalfWidth, std::min(lower, upper), x + kParallelBandHalfWidth,
               std::max(lower, upper));
  }
  return f;
}

// Each vertex takes 2 coordinates and 4 colour values, and the count is capped by both arrays. It
// is then cut to an even number so the lines come in whole pairs. Example: count 9 with 12 rows
// held gives 8.
std::size_t parallel_line_vertices(const Visualisation& v, const ParallelLines& lines) {
  if (v.parallel_vertex_count <= 0) return 0;
  const std::size_t held = std::min(lines.parallel_coords.size() / 2, lines.parallel_coords_c.size() / 4);
  const std::size_t n = std::min(static_cast<std::size_t>(v.parallel_vertex_count), held);
  return n - n % 2;
}

// ---- node-to-node paths ----

NodePathsDrawing node_paths(const Visualisation& v) {
  // Gathers the paths from the unique list and sorts them by instance count, most first, with ties
  // kept in list order. It keeps the first kNodePathRows and lays out each path's nodes as markers
  // along one row.
  NodePathsDrawing d;
  // Entry j + 1 of the unique list is path j: its length, then its nodes.
  struct Path {
    int unique;
    std::int32_t instances;
    std::span<const std::int32_t> nodes;
  };
  std::vector<Path> paths;
  const auto& unique = v.node_to_node_unique;
  const auto& counts = v.node_to_node_unique_instances;
  for (std::size_t j = 0; j + 1 < unique.size(); ++j) {
    const std::vector<std::int32_t>& e = unique[j + 1];
    if (e.empty() || e[0] <= 0) continue;
    // A path's stated length is used only up to the entries it holds and kNodePathMostNodes.
    const std::size_t length = std::min({static_cast<std::size_t>(e[0]), e.size() - 1,
                                         static_cast<std::size_t>(kNodePathMostNodes)});
    const std::int32_t instances = j < counts.size() ? std::max(counts[j], 0) : 0;
    paths.push_back({static_cast<int>(j), instances, std::span<const std::int32_t>(e).subspan(1, length)});
  }
  std::stable_sort(paths.begin(), paths.end(), [](const Path& a, const Path& b) { return a.instances > b.instances; });
  if (paths.size() > static_cast<std::size_t>(kNodePathRows)) paths.resize(kNodePathRows);
  std::size_t longest = 1;
  for (const Path& p : paths) longest = std::max(longest, p.nodes.size());
  // Markers run from kNodePathFirstX to 1, spaced by the longest path, so shorter paths stop
  // before 1. Rows take at least four slots of height: with two paths, rows are 0.5 high and
  // centred at y 0.75 and 0.25.
  const double step = longest > 1 ? (1 - kNodePathFirstX) / static_cast<double>(longest - 1) : 0;
  const double row_height = 2.0 / std::max<std::size_t>(paths.size(), 4);
  for (std::size_t i = 0; i < paths.size(); ++i) {
    const auto y = static_cast<float>(1 - (static_cast<double>(i) + 0.5) * row_height);
    // Each row records where its nodes start in values and how many it has, so marker floats 2k
    // and 2k + 1 belong to values[k].
    d.rows.push_back({paths[i].unique, paths[i].instances, y, d.values.size(), paths[i].nodes.size()});
    for (std::size_t k = 0; k < paths[i].nodes.size(); ++k) {
      d.markers.insert(d.markers.end(), {static_cast<float>(kNodePathFirstX + static_cast<double>(k) * step), y});
      d.values.push_back(paths[i].nodes[k]);
    }
  }
  return d;
}

// ---- the behavioural cascade ----

namespace {

constexpr double kCascadeOuterRadius = 0.45;  // of a root's share of the width
constexpr double kCascadeSphereOfStep = 0.3;  // a sphere's radius over the ring step
constexpr double kCascadeSphereOfArc = 0.4;   // ... and over its share of the ring

}  // namespace

// Lays out each root's rungs as concentric rings in its own share of the width, with rung l at
// radius l * ring_step. Its spheres are spread evenly round the ring, starting at the top. Layer 0
// has radius 0, so its spheres sit at the centre.
CascadeLayout cascade_layout(const CascadeState& c) {
  CascadeLayout out;
  const std::size_t roots = c.behavioural_cascade_roots.size();
  if (roots == 0) return out;
  const double share = 2.0 / static_cast<double>(roots);
  for (std::size_t r = 0; r < roots; ++r) {
    // A root with no rung counts or addresses ends the layout there.
    if (r >= c.bc_spheres_per_rung.size() || r >= c.behaviour_cascade_addresses.size()) break;
    const std::vector<std::int32_t>& per_rung = c.bc_spheres_per_rung[r];
    const std::vector<std::int64_t>& addresses = c.behaviour_cascade_addresses[r];
    // When bc_rung_spheres has one entry per rung, it gives each layer's first address. Otherwise
    // first runs on as the sum of the earlier rungs' counts.
    const bool firsts_kept = r < c.bc_rung_spheres.size() && c.bc_rung_spheres[r].size() == per_rung.size();
    const double cx = -1 + (static_cast<double>(r) + 0.5) * share;
    const double outer = kCascadeOuterRadius * std::min(share, 2.0);
    // Example: 4 roots give share 0.5 and outer 0.225, so 4 rungs give a ring step of 0.075.
    const double ring_step = outer / static_cast<double>(std::max<std::size_t>(per_rung.size(), 2) - 1);
    std::int64_t first = 0;  // the layer's first sphere in the address list
    for (std::size_t l = 0; l < per_rung.size(); ++l) {
      if (firsts_kept) first = c.bc_rung_spheres[r][l];
      // held is how many addresses after first are present, at most the rung's count. A negative
      // first holds none.
      const std::int64_t held =
          first < 0 ? 0
                    : std::clamp<std::int64_t>(static_cast<std::int64_t>(addresses.size()) - first, 0,
                                               std::max(per_rung[l], 0));
      const double ring = static_cast<double>(l) * ring_step;
      double radius = kCascadeSphereOfStep * ring_step;
      if (l > 0 && held > 0) {
        out.rings.push_back({static_cast<int>(r), static_cast<int>(l), static_cast<float>(cx), 0.0f,
                             static_cast<float>(ring)});
        // On a ring, a sphere's radius is also capped at kCascadeSphereOfArc of its share of the
        // ring's length, so crowded rings get smaller spheres.
        radius = std::min(radius, kCascadeSphereOfArc * 2 * std::numbers::pi * ring / static_cast<double>(held));
      }
      for (std::int64_t k = 0; k < held; ++k) {
        const double angle = 2 * std::numbers::pi * static_cast<double>(k) / static_cast<double>(held);
        out.spheres.push_back({static_cast<int>(r), static_cast<int>(l), static_cast<int>(k),
                               addresses[static_cast<std::size_t>(first + k)],
                               static_cast<float>(cx + ring * std::sin(angle)), static_cast<float>(ring * std::cos(angle)),
                               static_cast<float>(radius)});
      }
      if (!firsts_kept) first += std::max(per_rung[l], 0);
    }
  }
  return out;
}

// Picks the sphere whose disc holds (x, y) and whose centre is nearest. At equal distance the
// earlier sphere in layout order wins, and a point in no disc gives none.
std::optional<CascadeSphere> cascade_sphere_at(const CascadeLayout& l, double x, double y) {
  std::optional<CascadeSphere> best;
  double nearest = 0;
  for (const CascadeSphere& s : l.spheres) {
    const double d = std::hypot(x - s.x, y - s.y);
    if (d <= s.radius && (!best || d < nearest)) best = s, nearest = d;
  }
  return best;
}

// A layer takes its colour from bh_ring_structure_colour when that holds an RGB triple for it.
// Otherwise the colourmap is read at (layer + 1) / layers, so with 4 layers, layer 1 reads 0.5.
std::array<float, 3> cascade_layer_colour(const CascadeState& c, std::span<const double> bank, int map, int layer,
                                          int layers) {
  const auto at = static_cast<std::size_t>(std::max(layer, 0)) * 3;
  if (at + 3 <= c.bh_ring_structure_colour.size())
    return {c.bh_ring_structure_colour[at], c.bh_ring_structure_colour[at + 1], c.bh_ring_structure_colour[at + 2]};
  return colourmap_colour(bank, map, static_cast<double>(layer + 1) / std::max(layers, 1));
}

}  // namespace trevant
