// The drawing of the 3-D instances without GL: which block each type draws, its frame and axis
// labels, and the checks every value read from a record, a pool or a list passes before it is
// drawn. The GL side is instance_drawing_gl.h; tests reach these rules on plain values.
//
// An instance is drawn in its own coordinates: the data fill the cube -1 ... 1 on each axis, and
// the placement (position, scale and turn of the record) takes that cube into the scene. Each
// instance first draws its frame (axis lines through the origin, the 2-D types x and y only) and
// the axis labels its type reads from the record's glyph tables, then its block over the pools.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "render/frame/scene_panels.h"
#include "vis3d/builders/cascade.h"
#include "vis3d/builders/parallel_node.h"
#include "vis3d/builders/rose.h"
#include "vis3d/model/labels.h"
#include "vis3d/model/vis_table.h"

namespace trevant {

// ---- blocks ----
enum class InstanceBlock : std::uint8_t {
  None,                // type 0 ("Removed") and codes with no type: nothing at all
  Points,              // types 1, 2, 3, 6, 12, 15: the point rows with their colours
  Histogram1d2d,       // type 4: bars of bin_heights
  SphericalHistogram,  // type 5: facets of the subdivided icosahedron
  RosePlot,            // type 7: sectors per class
  Histogram3d,         // type 8: occupied cells
  PointCompass,        // type 10: arrow and animal mesh
  DeadReckoning,       // type 11: the dead-reckoning block (a hook; skipped while hidden)
  DeviceOrientation,   // type 13: the housing in each of the 24 orientations
  GpsTrack,            // type 9: the fixes as a line with its shadow on the ground
  BehaviouralCascade,  // type 14: each root as rings of spheres
  ParallelCoordinates, // type 16: six axes, their histograms and bands, a polyline per event
  NodeToNode,          // type 50: the unique paths with their instance counts
};
InstanceBlock instance_block(int type);

enum class InstanceFrame : std::uint8_t { None, Axes2d, Axes3d };
InstanceFrame instance_frame(int type);

// ---- labels ----
// One axis label: the glyph table, the label (list position) and axis block, and where it is
// written in the instance's coordinates.
struct AxisLabel {
  const LabelTable* table = nullptr;
  int label = 0, axis = 0;
  std::array<double, 3> at{};
};
// The labels an instance prints: each axis's channel name at the end of its axis, the colour
// channel's name below the frame, the orientation sphere's six axis names, the device
// orientation's housing name.
std::vector<AxisLabel> axis_labels(const Visualisation& v);
// A glyph of the stroke font; glyphs outside 0 ... 84 are left out of a label.
bool drawable_glyph(std::int32_t glyph);

// The minimum and maximum printed at the two ends of each axis (x, y, z in turn): the record's
// data limits (`limits_2d3d` pairs), or the common limits of the linked instances while the
// instance is linked. Two axes for the X-Y dot plot, three for the XYZ plots and the 3-D
// histogram, none for the other types; an axis whose limits are not finite prints none.
struct AxisLimits {
  int axes = 0;
  std::array<double, 6> values{};
  std::array<bool, 3> shown{};
  // Where each value's label sits along its axis: where a point of that value is drawn (the ends
  // of the frame, +-1, for the types that fill it).
  std::array<double, 6> at{-1, 1, -1, 1, -1, 1};
};
AxisLimits axis_limits(const Visualisation& v, const CommonLimits& linked);
// The two labels of an axis closer than room[axis] along it (a small range draws both values near
// one place, and one label was printed over the other) move apart about their middle until
// room[axis] lies between them; labels further apart stay where their values are drawn.
void keep_limit_labels_apart(AxisLimits& l, const std::array<double, 3>& room);
// The point compass's reading: the heading channel (degrees x 4096) at `event` (the left white
// line's), with the line written under the compass; without a split, no heading and why.
struct CompassReading {
  bool shown = false;
  double degrees = 0;
  std::string text;
};
CompassReading compass_reading(std::span<const std::int32_t> heading, std::int64_t event);
// The text of one limit: 3 decimals in at most 7 characters.
std::string limit_text(double value);

// ---- pools ----
// Points a block draws: `point_count` held to the rows the pools hold (3 values per point, 4 per
// colour; no colour pool holds nothing); a negative count draws none.
std::int64_t drawable_points(std::int64_t point_count, std::size_t point_values, std::size_t colour_values);
// A colour-map index that names a map of the bank (0 ... 49); others are not looked up.
bool colourmap_index_valid(int index);
// Entry of `map` for v in 0 ... 1 (trunc(999 v)); grey v when the map index is not valid or the
// bank does not hold it.
std::array<float, 3> colourmap_colour(std::span<const double> bank, int map, double v);

// ---- index lists ----
// True when every index of `indices` lies below `vertex_count`.
bool indices_within(std::span<const std::uint32_t> indices, std::size_t vertex_count);
// The whole triangles (3 indices each) of `indices` whose corners all lie below `vertex_count`;
// a trailing part-triangle is dropped.
std::vector<std::uint32_t> checked_triangles(std::span<const std::uint32_t> indices, std::size_t vertex_count);

// ---- meshes and housings ----
inline constexpr int kAnimalMeshes = 9;
// The mesh slot (from 0) of `animal_mesh_index` (1 ... 9), or nothing for an index outside that
// range, a mesh not loaded or one without a whole vertex.
std::optional<std::size_t> animal_mesh_slot(int animal_mesh_index, const std::vector<std::vector<float>>& meshes);
// The housing choices of `device_orientation_selection`: 0 ... 3.
bool housing_choice_valid(int device_orientation_selection);

// One device orientation's placement of the housing: up to two turns (degrees about axis 0 x,
// 1 y, 2 z), from the five integers of its entry (turn count, angle, axis, angle, axis).
struct OrientationTurns {
  int count = 0;
  std::array<float, 2> degrees{};
  std::array<int, 2> axis{};
};
inline constexpr int kDeviceOrientationCount = 24;
inline constexpr int kOrientationEntryValues = 5;
// Nothing for an orientation outside the table or an entry with a count outside 0 ... 2 or an
// axis outside 0 ... 2.
std::optional<OrientationTurns> orientation_turns(std::span<const std::int32_t> table, int orientation);
// The centre of orientation k's housing in the instance: a grid of 6 columns and 4 rows.
std::array<double, 2> orientation_cell_centre(int orientation);
inline constexpr double kOrientationCellStep = 0.33, kOrientationHousingScale = 0.75;

// ---- the histograms ----
inline constexpr int kHistogramSide = 300;  // the 1-D/2-D histogram's bins are a 300 x 300 grid
// Bars of the 1-D/2-D histogram: `bins_x` x `bins_y` bins (row times bins_x + column) held to
// what `heights` holds and to the grid; each occupied bin one quad, x and y in -1 ... 1 and the
// height (over the highest bin) along z; a 1-D histogram (`two_d` off) stands its bars along y.
// 4 corners x 3 values per bar in `xyz`, its height fraction per bar in `level`.
struct HistogramBars {
  std::vector<float> xyz;
  std::vector<float> level;
  std::vector<std::int32_t> cell;  // each bar's bin (row-major, x fastest)
};
HistogramBars histogram_bars(std::span<const double> heights, int bins_x, int bins_y, bool two_d);
// The cumulative frequency of the first row of bins as a line strip (3 values a vertex), from
// (-1, -1) through each bin's right edge at its running count over `total` along y (-1 ... 1): on
// a 1-D histogram among its bars (z = 0), on a 2-D one over the tallest bars (z = 1), where it is
// seen from above. Empty without bins or a total above 0.
std::vector<float> cumulative_curve(std::span<const std::int32_t> cumulative, int bins_x, double total, bool two_d);

inline constexpr int kHist3dSide = 100;  // the pool holds 100 x 100 x 100 cells
// The occupied cells of an n-cubed histogram (bin (ix, iy, iz) at (iz n + iy) n + ix), n held to
// what `counts` holds: the cell centres in -1 ... 1 (3 values each) and each count over the
// largest.
struct Hist3dCells {
  std::vector<float> xyz;
  std::vector<float> level;
};
Hist3dCells hist3d_cells(std::span<const std::int32_t> counts, int n);
// The same cells as blocks: a cube at each cell centre whose side grows with its count (from
// kHist3dBlockLeast of the cell's width for the least count up to kHist3dBlockMost at the
// largest). 6 faces x 4 corners x 3 values per cell in `xyz`, the cell's level per face in `level`.
inline constexpr double kHist3dBlockLeast = 0.3, kHist3dBlockMost = 0.9;
Hist3dCells hist3d_blocks(std::span<const std::int32_t> counts, int n);

// ---- the XYZ dot plot's aids ----
// The three axis histograms as bars: x's bars stand on the x axis at y = z = -1 (rising in y),
// y's on the y axis at x = z = -1 (reaching in x), z's on the z axis at x = y = -1 (rising in y);
// a bar of `top` counts kAxisBarTall high (the builder's largest count; with none above 0 the
// largest held), none taller. 4 corners x 3 values per bar. Empty for a histogram without counts
// or bins outside 1 ... the counts held.
inline constexpr double kAxisBarTall = 0.3;
std::vector<float> axis_histogram_bars(std::span<const float> counts, int bins, int axis, float top = 0);
// A wire sphere as three great circles (x-y, x-z and y-z planes) of `segments` lines each, as
// line pairs (6 values per line).
std::vector<float> wire_sphere(double cx, double cy, double cz, double radius, int segments = 48);

// ---- the 1-D/2-D histogram's islands and water levels ----
// The bins of an island (`island_id` 2 or more, row-major bins_x by bins_y) as quads at their
// own height (as histogram_bars places them) with their island number (2 ...) per quad in
// `island`; and the bins picked for a selection (flags counted from the top row), likewise with
// 0 in `island`.
struct IslandQuads {
  std::vector<float> xyz;
  std::vector<std::int32_t> island;
};
IslandQuads island_quads(std::span<const double> heights, std::span<const std::int32_t> island_id,
                         std::span<const std::uint8_t> picked, int bins_x, int bins_y);
// The rows flagged for "Mark flagged rows" (row_flags, counted from the bottom row y = -1) as
// flat quads on the floor (z 0.002) across the histogram, 12 values per quad; in 1-D (bins_y 1)
// the first flag covers the floor.
std::vector<float> flagged_row_quads(std::span<const bool> row_flags, int bins_y);
// The water-level curves as line strips, x from kCurveLeft to kCurveRight over the levels 0 ...
// 100 and y from -1 (0 %) to 1 (100 %): "% data" (level_volume / hull_total) first, then
// "% convex hull" (level_bins / hull_area), 2 values per point; empty when the lists or the totals
// are empty.
inline constexpr double kCurveLeft = 1.15, kCurveRight = 1.95;
struct WaterCurves {
  std::vector<float> data, hull;
};
WaterCurves water_level_curves(std::span<const float> level_volume, std::span<const std::int32_t> level_bins,
                               double hull_total, std::int32_t hull_area);

// ---- the rose plot ----
// Class c's sectors as triangles (centre and two rim points, x y pairs), from the builder's
// layout (rose.h): sector k of the class at c x 72 + k spans 5 k - 2.5 to 5 k + 2.5 degrees
// clockwise from +y, its radius the sector's height (already over its class's largest, held to 1).
// Nothing for a class outside 0 ... 9 or heights the pool lacks.
std::vector<float> rose_sectors(std::span<const double> heights, int rose_class);

// ---- the spherical histogram ----
// Facet f of layer `layer` over the facets the index list holds: its value over the layer's
// largest, one per facet; empty for a layer outside 0 ... 12 or values the pool lacks.
std::vector<float> sky_facet_levels(std::span<const double> sky, int layer, std::size_t facets);
// The facets of resolution `resolution` (held as the builder holds it) as blocks ("buildings") on
// a sphere, each standing at its facet's own direction (as the scene draws it, sky_sphere.h): a
// top square at radius kSkyBlockBase + kSkyBlockRise x level, facing out, and four walls down to
// the base radius. 5 quads (4 corners x 3 values each) per facet in `xyz`, the facet's level per
// quad in `level`; facets beyond `level` are left out.
inline constexpr double kSkyBlockBase = 0.6, kSkyBlockRise = 0.4;
struct SkyBlocks {
  std::vector<float> xyz;
  std::vector<float> level;
};
SkyBlocks sky_facet_blocks(int resolution, std::span<const float> level);

// ---- the GPS track ----
// The track's points: the fixes the last build drew (gps_segment_count + 1 when it had fixes),
// held to the rows the position, shadow and colour pools hold (3, 3 and 4 values per row).
std::int64_t gps_track_points(const Visualisation& v, std::size_t position_values, std::size_t shadow_values,
                              std::size_t colour_values);

// ---- parallel coordinates ----
// The block is drawn in line units (axis a at x = a - 2.5, values -1 ... 1 on y), taken into the
// instance's cube by kParallelXScale along x.
inline constexpr double kParallelXScale = 0.4;
inline constexpr double kParallelHistWidth = 0.5;  // the largest bin's bar, centred on its axis
inline constexpr double kParallelBandHalfWidth = 0.06;
double parallel_axis_x(int axis);
// The axes (two x, y vertices each), the bars of the axis histograms (four corners each: bin b of
// 100 spans y -1 + b / 50 ... -1 + (b + 1) / 50, its width the bin over the axis's largest) and
// each axis's band (four corners, the lower and upper limit held to -1 ... 1).
struct ParallelFrame {
  std::vector<float> axes, bars, bands;
};
ParallelFrame parallel_frame(const Visualisation& v);
// The line vertices that can be drawn: `parallel_vertex_count` held to whole segments the lists
// hold (2 values per vertex, 4 per colour).
std::size_t parallel_line_vertices(const Visualisation& v, const ParallelLines& lines);

// ---- node-to-node paths ----
// The unique paths as rows, the most frequent first (ties in their order), at most
// kNodePathRows of them: each path's nodes as markers from left to right, its instance count
// written at the left.
inline constexpr int kNodePathRows = 12;
inline constexpr int kNodePathMostNodes = kNodeToNodeNodes + 1;  // the longest path and its terminating node
inline constexpr double kNodePathCountX = -1.0, kNodePathFirstX = -0.6;
struct NodePathRow {
  int unique = 0;             // unique path j
  std::int32_t instances = 0;  // paths equal to it
  float y = 0;
  std::size_t first = 0, count = 0;  // its markers
};
struct NodePathsDrawing {
  std::vector<float> markers;        // x, y per node
  std::vector<std::int32_t> values;  // node value per marker
  std::vector<NodePathRow> rows;
};
NodePathsDrawing node_paths(const Visualisation& v);

// ---- the behavioural cascade ----
// Root r of R stands at x = -1 + (r + 0.5) 2 / R; its layer 0 (the root) at the centre, layer l
// on a ring of radius l times the ring step, sphere k of n at 360 k / n degrees clockwise from +y.
// One sphere per address the root's list holds, layer by layer in list order.
struct CascadeSphere {
  int root = 0, layer = 0, cell = 0;
  std::int64_t address = 0;
  float x = 0, y = 0, radius = 0;
};
struct CascadeRing {
  int root = 0, layer = 0;
  float x = 0, y = 0, radius = 0;
};
struct CascadeLayout {
  std::vector<CascadeSphere> spheres;
  std::vector<CascadeRing> rings;  // layers 1 and above
};
CascadeLayout cascade_layout(const CascadeState& c);
// The sphere of the layout under instance point (x, y) (the nearest whose radius holds it), or
// nothing.
std::optional<CascadeSphere> cascade_sphere_at(const CascadeLayout& l, double x, double y);
// The colour of layer `layer` of `layers`: the ring's entry of `bh_ring_structure_colour` when it
// holds one, else the colour map's entry at (layer + 1) / layers (the outer ring the map's top).
std::array<float, 3> cascade_layer_colour(const CascadeState& c, std::span<const double> bank, int map, int layer,
                                          int layers);

}  // namespace trevant
