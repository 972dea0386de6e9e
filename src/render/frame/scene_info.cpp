/*
 * Works out the text and geometry the 3-D scene's overlays are drawn from: help lines, channel
 * label lists, pie slices, the selected-instance box, k-means panels, the colour-map designer's
 * buttons, colour-bar titles and ranges, name-tag places and notices. Most functions read a
 * Visualisation without changing it and return strings or Rects in scene units. Box widths are
 * estimated as character count times kGlyphAdvance times a text size. Name tags are placed in
 * index order, and each tag already placed is an obstacle for the later ones. When a tag's usual
 * place is taken, nearest_clear_place and least_covering_place are tried in turn.
 */
#include "render/frame/scene_info.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <limits>
#include <utility>

#include "render/frame/font.h"
#include "render/frame/frame_setup.h"
#include "render/frame/scene_panels.h"
#include "vis3d/model/colourmaps.h"
#include "vis3d/model/visualisation.h"

namespace trevant {
namespace {

// The array's size is kHelpLines. Listing more lines than that fails to compile, and listing fewer
// leaves empty trailing entries.
constexpr std::array<std::string_view, kHelpLines> kHelp = {
    "Right-click on background to obtain vis-menu",
    "Right-click on Data (reset orientation) button for 3 sub-buttons",
    "Right-click on top sub-button for more menu items",
    "To autorotate a vis, left Alt and slow-drag the vis",
    "To cancel an autorotate, right-click on its centre",
    "To move a visual colourbar around, left Ctrl and drag it",
    "To move a manual-entry values box, left Shift and drag it",
    "Hover mouse over a button to show a graphic of its mouse interactions",
    "(some buttons are a combination of left, right, and/or mousewheel)",
    "To unhook from a vis, left-click then right-click on backdrop",
    "Unhook from current vis to interact with the colourbar generator",
    "Visuals can be rotation-linked by setting them to the same vis channel",
    "(bottom menu button to enable, mousewheel to select channel)",
    "Hold down left Alt to rotate plan-view with dead-reckoning visualisations",
    "Hold down CTRL and SHIFT and rotate mouse wheel to adjust vis axes font size"};

// These are the 48 channel names that every list built by base_then starts with, so an index below
// 48 means the same channel in each of those lists. Indices 4/5, 6/7 and 8/9 are the raw and
// smoothed Accel X, Y and Z, and 2/3 are the Geomag vectorial sums, which acceleration_axes and
// name_tag_text test for.
constexpr std::array<std::string_view, 48> kBase = {
    "Accel vectorial sum", "Accel sm vectorial sum", "Geomag vectorial sum", "Geomag sm vectorial sum",
    "Accel X", "Accel X smoothed", "Accel Y", "Accel Y smoothed", "Accel Z", "Accel Z smoothed", "Geomag X",
    "Geomag X smoothed", "Geomag X Normalised", "Geomag X Median", "Geomag Y", "Geomag Y smoothed",
    "Geomag Y Normalised", "Geomag Y Median", "Geomag Z", "Geomag Z smoothed", "Geomag Z Normalised",
    "Geomag Z Median", "Temperature", "Pressure", "Pressure smoothed", "VeDBA", "VeDBA smoothed", "ODBA",
    "ODBA smoothed", "VeSBA", "VeSBA smoothed", "VeSBA+", "VeSBA+ smoothed", "Angular velocity", "Analog",
    "Analog smoothed", "Geomag vectorial sum", "Geomag vectorial sum smoothed", "Pitch", "Pitch smoothed", "Roll",
    "Roll smoothed", "Heading", "Heading smoothed", "Longitude GPS", "Latitude GPS", "Altitude GPS", "Light level"};

// Copies kBase and appends the extras in order. For example, base_then({"Time"}) has 49 entries
// with "Time" at index 48.
std::vector<std::string_view> base_then(std::initializer_list<std::string_view> more) {
  std::vector<std::string_view> l(kBase.begin(), kBase.end());
  l.insert(l.end(), more);
  return l;
}

// Only the lists made by base_then share kBase's indexing. height_sum, vector, side_controls and
// the others after them are independent lists, each indexed from 0.
SceneLabelLists build_lists() {
  SceneLabelLists l;
  l.first_channel = base_then({"Time"});
  l.first_channel_altitude = base_then({"Altitude", "Climb rate", "Time"});
  l.second_channel = base_then({});
  l.second_channel_altitude = base_then({"Altitude", "Climb rate", "Compass heading 3D"});
  l.third_channel = base_then({"Altitude", "Climb rate"});
  l.height_modulation = base_then({"Time"});
  l.colour_by = base_then({"Time", "Marked Events", "Diff Pitch", "Diff Heading", "Diff O-Sphere (heading vs pitch)"});
  // Only colour_by's second entry is renamed here; every other base list keeps "Accel sm vectorial
  // sum" at index 1.
  l.colour_by[1] = "Accel vectorial smoothed sum";
  l.height_sum = {"Point density", "Accel vectorial sum", "Accel sm vectorial sum", "Geomag vectorial sum",
                  "Geomag sm vectorial sum", "VeDBA", "ODBA", "VeSBA", "Animal-g", "Diff Pitch", "Diff Heading",
                  "Diff OSphere", "Diff Roll"};
  l.vector = {"Acceleration raw", "Acceleration smoothed", "Geomagnetism raw", "Geomagnetism smoothed",
              "Heading and pitch"};
  l.channel_data = {"Accel smooth", "Geomag", "Geomag smooth"};
  l.side_controls = {"(Data) Sources (right-click for more controls)", "(Data) point pixel/line size",
                     "(Data) Pixel/line select", "(Sphere) Intensity", "(Sphere) Density", "(Sphere) Dot/Line size",
                     "(Sphere) Colour", "(Vectors) Line thickness", "(Vectors) Invert colours", "(Vectors) Magnitude",
                     "(Cogs) Opacity", "(Cogs) Divisions", "(Cogs) Thickness", "(Quads) Opacity", "(Quads) Colour",
                     "(Quads) Size", "(XYZ) Scale", "(XYZ) Separation", "(XYZ) Translate", "(XYZ) Sphere",
                     "Rotation sphere"};
  l.data_sources = {" Acceleration", " Geomagnetism", " Accel smoothed", " Geomag median filtered",
                    " Geomag normalised", " Accel normalised + height param: ", " Accel normalised",
                    " Geomag smoothed", " Speed (geomag #2)"};
  l.height_parameters = {" Accel normalised + height param: None (normalised)",
                         " Accel normalised + height param: Pressure",
                         " Accel normalised + height param: Smoothed pressure",
                         " Accel normalised + height param: Temperature",
                         " Accel normalised + height param: Time",
                         " Accel normalised + height param: VeDBA",
                         " Accel normalised + height param: VeSBA",
                         " Accel normalised + height param: ODBA",
                         " Accel normalised + height param: Animal-g",
                         " Accel normalised + height param: Surfaced"};
  l.histogram_side = {"(Data) Sources (right-click for more controls)", "Vertical scale adjust", "1D scale adjust",
                      "X scale adjust"};
  l.sphere_side = {"Data sources / control (right-click for more controls)", "Flatten sphere"};
  l.axis_directions = {"X", "-X", "Y", "-Y", "Z", "-z"};
  l.housings = {"Kestan", "Marlo", "Tivet", "Brisa"};
  return l;
}

// Takes exactly the n characters that general_9_digits reports writing into the 32-char buffer, so
// no terminator is needed.
std::string number_text(double v) {
  std::array<char, 32> b{};
  const int n = general_9_digits(v, b);
  return std::string(b.data(), static_cast<std::size_t>(n));
}

}  // namespace

std::span<const std::string_view, kHelpLines> help_page_lines() { return kHelp; }

// A function-local static, so the lists are built once on the first call (initialisation is
// thread-safe in C++11 and later). The returned reference stays valid for the rest of the program.
const SceneLabelLists& scene_label_lists() {
  static const SceneLabelLists lists = build_lists();
  return lists;
}

// A negative index or one at or past the end gives an empty view rather than failing. For example,
// i = -1 or i = list.size() both return "".
std::string_view label_entry(std::span<const std::string_view> list, int i) {
  return i >= 0 && static_cast<std::size_t>(i) < list.size() ? list[static_cast<std::size_t>(i)] : std::string_view();
}

// ---- pies ----

std::vector<PieSlice> pie_slices(std::span<const float> shares, std::span<const std::int32_t> sizes) {
  // Each positive share up to the tenth gets a slice covering its size in rim steps. Consecutive
  // slices share their boundary step, and every position is capped at kPieSteps.
  std::vector<PieSlice> slices;
  int start = 0;
  // Shares past the tenth are ignored.
  const std::size_t n = std::min<std::size_t>(shares.size(), 10);
  for (std::size_t v = 0; v < n; ++v) {
    // Written as !(x > 0) so that zero, negative and NaN shares are all skipped.
    if (!(shares[v] > 0)) continue;
    // A share with no matching size, or a size of 0 or 1, gives a one-step slice with first ==
    // last.
    const int size = v < sizes.size() ? std::clamp(sizes[v], 0, kPieSteps) : 0;
    PieSlice s;
    s.value = static_cast<int>(v);
    s.first = std::min(start, kPieSteps);
    // For example, with sizes 5 then 4 the first slice is 0..4 and the second starts at 4 and runs
    // 4..7.
    s.last = std::min(start + std::max(size - 1, 0), kPieSteps);
    slices.push_back(s);
    start += std::max(size - 1, 0);  // the next slice starts on this one's last step
  }
  // Only the final slice is marked closed; an empty result marks nothing.
  if (!slices.empty()) slices.back().closed = true;
  return slices;
}

ScenePt pie_rim(int step) {
  // Using sin for x and cos for y puts step 0 at the top (0, 1) and a quarter of kPieSteps near
  // (1, 0), so rising steps run clockwise.
  const double a = 2 * 3.1416 * step / kPieSteps;
  return {std::sin(a), std::cos(a)};
}

std::array<Rgb, 3> pie_colours(int value, std::span<const std::array<std::int32_t, 3>> colours) {
  // A value of 0 or below gives a grey triple. A value v > 0 uses colours[v - 1], and a v past the
  // table gives white. Each result is the base colour, then 0.7 and 0.85 of it: an entry of {255,
  // 0, 0} gives (1,0,0), (0.7,0,0) and (0.85,0,0).
  if (value <= 0) return {Rgb{0.5f, 0.5f, 0.5f}, Rgb{0.35f, 0.35f, 0.35f}, Rgb{0.425f, 0.425f, 0.425f}};
  Rgb c{1, 1, 1};
  if (static_cast<std::size_t>(value - 1) < colours.size()) {
    const auto& e = colours[static_cast<std::size_t>(value - 1)];
    c = {static_cast<float>(e[0]) / 255.0f, static_cast<float>(e[1]) / 255.0f, static_cast<float>(e[2]) / 255.0f};
  }
  const auto times = [&](float k) { return Rgb{c.r * k, c.g * k, c.b * k}; };
  return {c, times(0.7f), times(0.85f)};
}

// ---- selected instance ----

std::vector<std::string> selected_instance_lines(const Visualisation& v) {
  // Indexed by v.type. The empty names (types 12 and 14 to 16) and any type outside 0..16 fall
  // back to main_menu_lines(false)[type], which label_entry turns into "" when that is out of
  // range as well.
  static constexpr std::array<std::string_view, 17> kNames = {
      "General",   "X-Y", "XYZ",           "XYZ+Height",     "1D/2D hist ", "Spherial hist", "Orientation/pitch",
      "Rose",      "3D hist", "GPS",       "Point compass",  "Dead reckoning", "",          "Device orientation",
      "",          "",    ""};
  std::vector<std::string> l;
  l.push_back("Split origin: " + std::to_string(v.split_origin));
  l.push_back(std::string("This datafile? ") + (v.this_datafile ? "Yes" : "No"));
  // Event indices are stored from 0 and shown from 1. They are widened to 64 bits first so the +1
  // cannot overflow an int.
  l.push_back("Data start: " + std::to_string(static_cast<std::int64_t>(v.start_event) + 1));
  l.push_back("Data stop: " + std::to_string(static_cast<std::int64_t>(v.stop_event) + 1));
  std::string_view name = v.type >= 0 && v.type < 17 ? kNames[static_cast<std::size_t>(v.type)] : std::string_view();
  if (name.empty()) name = label_entry(main_menu_lines(false), v.type);
  l.emplace_back(name);
  // A rose (type 7) shows only the first entry of rose_class_max_previous.
  if (v.type == 7) l.push_back("Hist max: " + std::to_string(v.rose_class_max_previous[0]));
  if (v.type == 11) {  // what the last build of the track left
    l.push_back("Built on split: " + std::to_string(v.dr_split_number));
    l.push_back("Points: " + std::to_string(v.point_count));
    l.push_back("E-W: " + number_text(v.dr_extent_ew) + " m, N-S: " + number_text(v.dr_extent_ns) + " m");
    // Height lines appear only when dr_use_pitch_2 is set.
    if (v.dr_use_pitch_2)
      l.push_back("Heights: " + number_text(v.dr_height_min) + " to " + number_text(v.dr_height_max) + " (" +
                  number_text(v.dr_extent_height) + ")");
  }
  // A type 4 histogram shows bins_y, plus " x bins_x" only when its Y axis is enabled. Its ranges
  // come from limits_1d2d: entries 0..3 when ranges are local, 8..11 when they are locked (X from,
  // X to, Y from, Y to).
  if (v.type == 4) {
    l.push_back("Bins: " + std::to_string(v.bins_y) + (v.y_axis_enabled ? " x " + std::to_string(v.bins_x) : ""));
    std::size_t first = 0;
    std::string kind = "Local";
    if (v.opt_1d2d_hist_lock_ranges) {
      first = 8;
      kind = "Locked";
    }
    const auto& m = v.limits_1d2d;
    l.push_back(kind + " X: " + number_text(m[first]) + " to " + number_text(m[first + 1]));
    l.push_back(kind + " Y: " + number_text(m[first + 2]) + " to " + number_text(m[first + 3]));
  }
  return l;
}

// Starts from the per-type corner box, then widens it to fit the longest line and lowers it below
// the last line. Baselines start 0.12 under pos_y and step down by kSelectedLineStep, so with
// three lines y0 is at most pos_y - 0.12 - 2 × kSelectedLineStep - 0.02.
Rect selected_box(const Visualisation& v, std::span<const std::string> lines) {
  const ScenePt corner = selected_box_corner(v.type);
  Rect r{v.pos_x + 0.08, v.pos_y + corner.y, v.pos_x + corner.x, v.pos_y - 0.08};
  double baseline = v.pos_y - 0.12;
  for (const std::string& l : lines) {
    r.x1 = std::max(r.x1, v.pos_x + 0.09 + static_cast<double>(l.size()) * kGlyphAdvance * kSelectedTextSize + 0.02);
    r.y0 = std::min(r.y0, baseline - 0.02);
    baseline -= kSelectedLineStep;
  }
  return r;
}

// Returns the right-edge and bottom offsets from the instance's position. These are minimum sizes
// that selected_box only ever enlarges.
ScenePt selected_box_corner(int type) {
  if (type == 4) return {0.81, -0.415};
  if (type == 7) return {0.6, -0.325};
  if (type == 11) return {0.9, -0.45};  // four lines of the last build more
  return {0.6, -0.29};
}

// ---- k-means ----

std::string kmeans_value_text(double value) {
  // Fits the number into kKmeansValueChars, then right-pads it to exactly that width so the
  // columns line up. Spaces are used after an exponent, because zeros appended there would change
  // the exponent's digits.
  std::string t = fit_number_text(to_string_with_precision(value, 6), value, kKmeansValueChars);
  const bool exponent = t.find('e') != std::string::npos;
  if (t.size() < static_cast<std::size_t>(kKmeansValueChars)) t.append(kKmeansValueChars - t.size(), exponent ? ' ' : '0');
  return t;
}

std::string kmeans_node_line(double a, double b, double c) {
  // Three fixed-width values separated by four spaces, matching the column headers in
  // kmeans_panels.
  return kmeans_value_text(a) + "    " + kmeans_value_text(b) + "    " + kmeans_value_text(c);
}

std::vector<std::string> kmeans_stddev_lines(int k, std::span<const float> rms, std::span<const std::int32_t> counts) {
  std::vector<std::string> l;
  // A k of 0 or less returns no lines at all, not even the header.
  if (k <= 0) return l;
  l.emplace_back("Node StdDev");
  // The number of rows is the smallest of k, rms.size() and counts.size(), so a short span just
  // shortens the list. A node with a zero count shows "0 datapoints" instead of its rms.
  const std::size_t n = std::min({static_cast<std::size_t>(k), rms.size(), counts.size()});
  for (std::size_t i = 0; i < n; ++i) {
    std::string line = "(" + std::to_string(i + 1) + "): ";
    line += counts[i] == 0 ? std::string("0 datapoints") : number_text(rms[i]);
    l.push_back(std::move(line));
  }
  return l;
}

// ---- k-means panels ----

namespace {

// Appends to the caller's vector by reference. Each line of a box sits at the same x, starting at
// y_first and stepping down by 0.04.
struct BoxBuilder {
  std::vector<InfoBox>& out;
  void add(Rect r, double x, double y_first, std::vector<std::string> lines) {
    InfoBox b{r, {}};
    double y = y_first;
    for (std::string& l : lines) {
      b.lines.push_back({x, y, std::move(l)});
      y -= 0.04;
    }
    out.push_back(std::move(b));
  }
};

// Shows twice the stored value; for example, a stored 0.25 reads "X: 0.5".
std::string doubled(std::string_view axis, double v) { return std::string(axis) + number_text(2.0 * v); }

// True only when X, Y and Z are each the raw or smoothed acceleration channel of that axis in
// kBase.
bool acceleration_axes(const Visualisation& v) {
  return (v.channel_x == 4 || v.channel_x == 5) && (v.channel_y == 6 || v.channel_y == 7) &&
         (v.channel_z == 8 || v.channel_z == 9);
}

}  // namespace

// Builds each k-means panel that currently applies, in a fixed order, then grows every box to fit
// its lines. A hidden instance gets no panels.
std::vector<InfoBox> kmeans_panels(const Visualisation& v, double x0, double y0, double xl0) {
  std::vector<InfoBox> out;
  if (v.hidden) return out;
  BoxBuilder b{out};
  // k is clamped to 0..kKmeansNodes, which bounds the per-node loops below.
  const int k = std::clamp(v.kmeans_k, 0, static_cast<int>(kKmeansNodes));
  if (v.kmeans_add_node) {
    // The index is clamped to the last node, so nodes_added at or past kKmeansNodes shows the last
    // slot.
    const auto n = static_cast<std::size_t>(std::clamp(v.kmeans_nodes_added, 0, static_cast<int>(kKmeansNodes) - 1));
    b.add({x0 - 0.02, y0 - 0.24, x0 + 0.32, y0 - 0.01}, x0, y0 - 0.06,
          {"Add nodes", "Manual coords", doubled("X: ", v.kmeans_manual_x[n]), doubled("Y: ", v.kmeans_manual_y[n]),
           doubled("Z: ", v.kmeans_manual_z[n])});
  }
  // Seeding from manual nodes with none added clusters nothing: said, with what to do.
  const bool waiting = v.kmeans_enabled && v.kmeans_manual_seed == 1 && v.kmeans_nodes_added <= 0;
  // The hint shows only while the add-node panel is closed.
  if (waiting && !v.kmeans_add_node)
    b.add({x0 - 0.02, y0 - 0.2, x0 + 1.06, y0 - 0.01}, x0, y0 - 0.06,
          {"K-means: no manual node added, nothing clustered", "Tick \"Add node\" and click in the plot to add nodes,",
           "or choose random seeding"});
  // A 1-D/2-D histogram's k-means groups its bins: its nodes carry no point statistics to show.
  const bool clustering = v.kmeans_enabled && v.kmeans_manual_seed < 2 && k > 0 && v.type != 4 && !waiting;
  // The table's box grows 0.09 per node, and each node gets two lines: its means and, 0.04 below,
  // its spread.
  if (clustering && !v.exclude_sphere && !v.include_sphere) {
    const double y = y0 - 0.2;
    InfoBox box{{x0 - 0.02, y - 0.16 - 0.09 * k, x0 + 1.06, y - 0.07}, {}};
    box.lines.push_back({x0, y - 0.1, "Node mean Ch1  Node mean Ch2  Node mean Ch3"});
    box.lines.push_back({x0, y - 0.14, "Variance Ch1   Variance Ch2   Variance Ch3"});
    for (int n = 0; n < k; ++n) {
      const auto i = static_cast<std::size_t>(n);
      box.lines.push_back({x0, y - 0.2 - 0.09 * n, kmeans_node_line(v.kmeans_mean_x[i], v.kmeans_mean_y[i], v.kmeans_mean_z[i])});
      box.lines.push_back({x0, y - 0.24 - 0.09 * n, kmeans_node_line(v.kmeans_sd_x[i], v.kmeans_sd_y[i], v.kmeans_sd_z[i])});
    }
    out.push_back(std::move(box));
  }
  // The std-dev panel shows only with scale_mode 0, no distant loops and acceleration channels on
  // all three axes. Past four nodes it moves up 0.04 per extra node, so k = 6 lifts it by 0.08.
  if (clustering && v.scale_mode == 0 && !v.distant_loops && acceleration_axes(v)) {
    const double up = k > 4 ? 0.04 * (k - 4) : 0.0;
    b.add({xl0 + 0.44, y0 - 0.08 - 0.04 * k + up, xl0 + 0.88, y0 - 0.01 + up}, xl0 + 0.46, y0 - 0.05 + up,
          kmeans_stddev_lines(k, v.kmeans_rms_dist, v.kmeans_count));
  }
  // The exclude-sphere panel sits 0.2 below y0, in the column where the node table would be.
  if (v.exclude_sphere) {
    const double y = y0 - 0.2;
    b.add({x0 - 0.02, y - 0.38, x0 + 0.32, y - 0.07}, x0, y - 0.1,
          {"Exclude", "Sphere coords", doubled("X: ", v.exclude_sphere_x), doubled("Y: ", v.exclude_sphere_y),
           doubled("Z: ", v.exclude_sphere_z), "r: " + number_text(v.exclude_sphere_diameter),
           "%: " + number_text(v.sphere_percentage)});
  }
  if (v.include_sphere) {
    const double y = y0 - 0.54;
    b.add({x0 - 0.02, y - 0.18, x0 + 0.38, y - 0.07}, x0, y - 0.1,
          {"Include spheres", "Radius " + number_text(v.include_sphere_diameter)});
  }
  // Only nodes with a positive loop count get a panel, stacked 0.3 apart in the order met. The
  // stack starts 0.14 lower when the include-sphere panel is shown above it.
  if (v.distant_loops && k > 0 && v.exclude_sphere) {
    int shown = 0;
    for (std::size_t n = 0; n < kKmeansNodes; ++n) {
      if (v.loop_node_count[n] <= 0) continue;
      const double y = y0 - 0.54 - (v.include_sphere ? 0.14 : 0.0) - 0.3 * shown++;
      b.add({x0 - 0.02, y - 0.34, x0 + 0.36, y - 0.07}, x0, y - 0.1,
            {"Sphere/Node #" + std::to_string(n + 1), "X: " + number_text(v.loop_mean_x[n]),
             "Y: " + number_text(v.loop_mean_y[n]), "Z: " + number_text(v.loop_mean_z[n]),
             "Loop count: " + std::to_string(v.loop_node_count[n]), "SD: " + number_text(v.loop_dist_sd[n])});
    }
  }
  // The loops kept as references ("Store orbits as references"), beside the loops of the moment.
  if (v.loops_as_references && k > 0 && v.exclude_sphere) {
    int shown = 0;
    for (std::size_t n = 0; n < kKmeansNodes; ++n) {
      if (v.ref_loop_node_count[n] <= 0) continue;
      // Reference panels form a second column 0.4 to the right, stacked the same way as the
      // current loops.
      const double x = x0 + 0.4, y = y0 - 0.54 - (v.include_sphere ? 0.14 : 0.0) - 0.3 * shown++;
      b.add({x - 0.02, y - 0.34, x + 0.36, y - 0.07}, x, y - 0.1,
            {"Ref sphere #" + std::to_string(n + 1), "X: " + number_text(v.ref_loop_mean_x[n]),
             "Y: " + number_text(v.ref_loop_mean_y[n]), "Z: " + number_text(v.ref_loop_mean_z[n]),
             "Loop count: " + std::to_string(v.ref_loop_node_count[n]), "SD: " + number_text(v.ref_loop_dist_sd[n])});
    }
  }
  // A row longer than its box ran over the box's edge ("(10): 0 datapoints"), and a first row's
  // capitals touched its top edge ("Exclude"): the box grows to its rows with a margin.
  const double cap = kGlyphGridHeight / kGlyphGridUnitsPerSize * kKmeansPanelTextSize;
  for (InfoBox& box : out)
    for (const InfoLine& l : box.lines) {
      box.box.x1 = std::max(box.box.x1, l.x + static_cast<double>(l.text.size()) * kGlyphAdvance * kKmeansPanelTextSize + 0.02);
      box.box.y1 = std::max(box.box.y1, l.y + cap + 0.01);
      box.box.y0 = std::min(box.box.y0, l.y - 0.01);
    }
  return out;
}

// ---- the colour-map designer ----

namespace {
// Five buttons spaced 0.08 apart, from 0.95 downwards, all at kDesignerButtonX.
constexpr std::array<DesignerButton, kDesignerButtons> kDesignerButtonTable = {{{"Store current map", 0.95},
                                                                             {"Import map", 0.87},
                                                                             {"Export map", 0.79},
                                                                             {"Set map name", 0.71},
                                                                             {"Show custom maps", 0.63}}};
// An index outside the definition reads as 0.
std::int32_t definition_value(std::span<const std::int32_t> d, int i) {
  return i >= 0 && static_cast<std::size_t>(i) < d.size() ? d[static_cast<std::size_t>(i)] : 0;
}
}  // namespace

// The range -2..2 is split into 1000 bars, each 0.004 wide; bar 500 spans x 0 to 0.004.
Rect designer_bar(int i) { return {-2 + 4.0 * i / 1000, 0.72, -2 + 4.0 * (i + 1) / 1000, 0.98}; }

ScenePt designer_stop_button(std::span<const std::int32_t> definition, int k) {
  // Button k belongs to colour stop k / 3 and colour row k % 3 (rows at y 0.69, 0.66 and 0.63).
  // The first stop sits at entry 0 and the last at the final entry. Each stop between them reads
  // its entry from the definition after the 3 × kColourmapStops colour values: k = 4 gives stop 1
  // and row 1, at the entry stored at index 3 × kColourmapStops.
  const int stop = std::clamp(k, 0, kDesignerStopButtons - 1) / 3, colour = std::clamp(k, 0, kDesignerStopButtons - 1) % 3;
  int entry = 0;
  if (stop == kColourmapStops - 1) entry = kColourmapEntries - 1;
  else if (stop > 0) entry = std::clamp(definition_value(definition, 3 * kColourmapStops + stop - 1), 0, kColourmapEntries - 1);
  return {-2 + 4.0 * entry / 1000, 0.69 - 0.03 * colour};
}

Rect designer_stop_button_rect(std::span<const std::int32_t> definition, int k, bool hovered) {
  const ScenePt c = designer_stop_button(definition, k);
  return button_rect(c.x, c.y, kDesignerStopHalfSize, kDesignerStopHalfSize, hovered);
}

std::span<const DesignerButton, kDesignerButtons> designer_buttons() { return kDesignerButtonTable; }

Rect designer_button_rect(int i, bool hovered) {
  // The index is clamped, so any out-of-range i gets the first or last button.
  const double y = kDesignerButtonTable[static_cast<std::size_t>(std::clamp(i, 0, kDesignerButtons - 1))].y;
  return button_rect(kDesignerButtonX, y, kDesignerButtonHalfSize, kDesignerButtonHalfSize, hovered);
}

std::string designer_title(bool name_set, std::string_view name, bool instance_engaged) {
  std::string t = name_set ? "Click Store current map to save (" + std::string(name) + ")"
                           : std::string("Click Set map name and then Store current map to save");
  if (instance_engaged) t += " Deselect visual to adjust";
  return t;
}

std::vector<std::string> designer_stop_value_lines(int controls_val, std::span<const std::int32_t> definition) {
  // controls_val counts from 1, and anything outside 1..kDesignerStopButtons returns no lines.
  if (controls_val < 1 || controls_val > kDesignerStopButtons) return {};
  // Values 4, 5 and 6 all give stop 2, whose red, green and blue are at definition indices 3, 4
  // and 5.
  const int stop = (controls_val + 2) / 3;  // from 1
  const int first = 3 * (stop - 1);
  return {"Red:   " + std::to_string(definition_value(definition, first)),
          "Green: " + std::to_string(definition_value(definition, first + 1)),
          "Blue:  " + std::to_string(definition_value(definition, first + 2)), "(0 - 255 max)"};
}

// ---- colour bars ----

// "Colour bar: On" shows the bar of any instance's colour map; a dead-reckoning track has one only
// while it is coloured by altitude.
bool shows_colour_bar(const Visualisation& v) {
  // With dr_correction_hairs on, the bar shows even when the colour-map toggle is off.
  const bool coloured = v.type != 11 || v.dr_colour_by_alt;
  return v.created && !v.hidden && ((v.toggle_view_colourmap && coloured) || v.dr_correction_hairs);
}

std::span<const double> colour_bar_map(const Visualisation& v, std::span<const double> bank, std::span<const double> working) {
  // Dynamic colouring uses the first kColourmapValues of the working map, or nothing if it is
  // shorter. Otherwise the map index (0 while correction hairs are on) selects a block of
  // kColourmapValues in the bank: map 2 starts at 2 × kColourmapValues. An index outside the bank,
  // or a bank too short, gives an empty span.
  if (!v.dr_correction_hairs && v.osphere_dyncolour)
    return working.size() >= static_cast<std::size_t>(kColourmapValues) ? working.first(kColourmapValues)
                                                                         : std::span<const double>();
  const int m = v.dr_correction_hairs ? 0 : v.colourmap_index;
  if (m < 0 || m >= kColourmapBankMaps) return {};
  const std::size_t first = static_cast<std::size_t>(m) * kColourmapValues;
  if (bank.size() < first + kColourmapValues) return {};
  return bank.subspan(first, kColourmapValues);
}

std::string glyph_label_text(const Visualisation& v, const LabelTable& table, int n, int a) {
  // table.field is a pointer to a member, so one function reads whichever label table the caller
  // names.
  const std::vector<std::int32_t>& cells = v.*table.field;
  if (n < 0 || a < 0 || n >= table.labels_per_axis) return {};
  // Each axis has axis_cells cells and each label slot_cells of them. With 100 and 20, axis 1
  // label 2 starts at cell 140, which holds the glyph count; the glyph codes follow it.
  const std::size_t first = static_cast<std::size_t>(table.axis_cells) * static_cast<std::size_t>(a) +
                            static_cast<std::size_t>(table.slot_cells) * static_cast<std::size_t>(n);
  if (first >= cells.size()) return {};
  // The count is clamped to 0..max_glyphs. Reading also stops at the end of the cells, so a short
  // vector gives a truncated label.
  const int count = std::clamp(cells[first], 0, table.max_glyphs);
  std::string t;
  for (int i = 1; i <= count && first + static_cast<std::size_t>(i) < cells.size(); ++i)
    t.push_back(static_cast<char>(reverse_form1_convert_ascii_to_font(cells[first + static_cast<std::size_t>(i)])));
  return t;
}

ColourBarLabels colour_bar_labels(const Visualisation& v, std::span<const std::string_view> colour_by) {
  ColourBarLabels l;
  // Correction hairs show only the range error's limits, with no title.
  if (v.type == 11 && v.dr_correction_hairs) {
    l.range_error = true;
    l.upper = number_text(v.dr_range_error_max);
    l.lower = number_text(v.dr_range_error_min);
    return l;
  }
  if (v.type == 11) {  // the range the track's colours span
    // Any setting outside 1..5 leaves the title and both values empty.
    switch (v.dr_colour_by_alt_3) {
      case 1: l.title = "VeDBA"; l.upper = number_text(v.dr_vedba_max); l.lower = number_text(v.dr_vedba_min); break;
      case 2: l.title = "VeSBA+"; l.upper = number_text(v.dr_vesba_max); l.lower = number_text(v.dr_vesba_min); break;
      case 3: l.title = "PPAM"; l.upper = number_text(v.dr_ppam_max); l.lower = number_text(v.dr_ppam_min); break;
      case 4: l.title = v.dr_altitude_metres ? "Altitude" : "Pressure"; l.upper = number_text(v.dr_alt_max); l.lower = number_text(v.dr_alt_min); break;
      case 5:
        l.title = "Event";
        l.upper = std::to_string(static_cast<std::int64_t>(v.stop_event) + 1);
        l.lower = std::to_string(static_cast<std::int64_t>(v.start_event) + 1);
        break;
      default: break;
    }
    return l;
  }
  // Types 1 to 3 take their titles from glyph labels stored on the instance; type 6 takes its
  // title from the colour_by list.
  if (v.type == 1 || v.type == 2) l.title = glyph_label_text(v, kDot1d2dColourLabels, v.channel_colour, 0);
  if (v.type == 3) l.title = glyph_label_text(v, kDot3dColourLabels, v.channel_colour, 0);
  if (v.type == 6) l.title = std::string(label_entry(colour_by, v.channel_x));
  switch (v.type) {
    case 1: case 2: case 3: case 6:
      // In colour_by, index 48 is "Time", the first entry after kBase; for it the bar is labelled
      // with the 1-based start and stop events.
      if (v.type == 6 && v.channel_x == 48) {
        l.upper = std::to_string(static_cast<std::int64_t>(v.start_event) + 1);
        l.lower = std::to_string(static_cast<std::int64_t>(v.stop_event) + 1);
      } else {
        // full_colour selects limits 14 and 15, otherwise 6 and 7, as lower and upper.
        l.upper = number_text(v.limits_2d3d[v.full_colour ? 15 : 7]);
        l.lower = number_text(v.limits_2d3d[v.full_colour ? 14 : 6]);
      }
      break;
    case 4:
      l.upper = number_text(v.hist_max_height);
      l.lower = "0";
      break;
    case 8:
      l.upper = std::to_string(v.hist3d_max_count);
      l.lower = std::to_string(v.hist3d_min_count);
      break;
    default:
      break;
  }
  return l;
}

// ---- clear places ----

bool rects_meet(const Rect& a, const Rect& b) { return a.x0 < b.x1 && b.x0 < a.x1 && a.y0 < b.y1 && b.y0 < a.y1; }

std::optional<ScenePt> nearest_clear_place(ScenePt wanted, const Rect& extent, std::span<const Rect> taken,
                                           const Rect& within, double gap, const std::function<bool(ScenePt)>& allowed) {
  // A place exactly `gap` from an edge is clear: the rounding of the sums does not close it.
  const double keep = std::max(gap - 1e-9, 0.0);
  // A place is clear when the extent lies within `within` (allowing 1e-9), touches no grown taken
  // rect, and passes `allowed`. An empty `allowed` function accepts every place.
  const auto clear = [&](ScenePt c) {
    const Rect r{c.x + extent.x0, c.y + extent.y0, c.x + extent.x1, c.y + extent.y1};
    constexpr double kSlack = 1e-9;
    if (r.x0 < within.x0 - kSlack || r.x1 > within.x1 + kSlack || r.y0 < within.y0 - kSlack || r.y1 > within.y1 + kSlack)
      return false;
    for (const Rect& o : taken)
      if (rects_meet(r, {o.x0 - keep, o.y0 - keep, o.x1 + keep, o.y1 + keep})) return false;
    return !allowed || allowed(c);
  };
  if (clear(wanted)) return wanted;
  // The candidate coordinates are the wanted one, the ones that put the extent flush with within's
  // edges, and the ones a gap away from each taken rect's sides. With a taken x1 of 0.5, a gap of
  // 0.1 and an extent.x0 of -0.2, the candidate x is 0.8, putting the left edge at 0.6. Every x is
  // paired with every y.
  std::vector<double> xs{wanted.x, within.x0 - extent.x0, within.x1 - extent.x1};
  std::vector<double> ys{wanted.y, within.y0 - extent.y0, within.y1 - extent.y1};
  for (const Rect& o : taken) {
    xs.push_back(o.x1 + gap - extent.x0);
    xs.push_back(o.x0 - gap - extent.x1);
    ys.push_back(o.y1 + gap - extent.y0);
    ys.push_back(o.y0 - gap - extent.y1);
  }
  // Nearest first: the first clear place met is the answer.
  struct Candidate {
    double d;
    ScenePt c;
  };
  std::vector<Candidate> order;
  order.reserve(xs.size() * ys.size());
  for (const double x : xs)
    for (const double y : ys) order.push_back({std::hypot(x - wanted.x, y - wanted.y), {x, y}});
  // A stable sort keeps insertion order among equal distances, so ties go to earlier candidates,
  // starting with the wanted place.
  std::stable_sort(order.begin(), order.end(), [](const Candidate& a, const Candidate& b) { return a.d < b.d; });
  for (const Candidate& k : order)
    if (clear(k.c)) return k.c;
  // Returns nothing only when every candidate fails.
  return std::nullopt;
}

// Always returns a place. It picks the candidate with the lowest cost: 100 times the area on
// keep_clear plus the area on cover_least, with each rect grown by gap. Costs within 1e-9 of each
// other go to the candidate nearest the wanted place.
ScenePt least_covering_place(ScenePt wanted, const Rect& extent, std::span<const Rect> keep_clear,
                             std::span<const Rect> cover_least, const Rect& within, double gap, double* covered) {
  const auto span_of = [](double lo, double hi, double e0, double e1) {  // the centres inside [lo, hi]
    return std::pair{lo - e0, hi - e1};
  };
  const auto [cx0, cx1] = span_of(within.x0, within.x1, extent.x0, extent.x1);
  const auto [cy0, cy1] = span_of(within.y0, within.y1, extent.y0, extent.y1);
  // When the extent is wider than the range (lo > hi), the centre goes to the midpoint; otherwise
  // the value is clamped into the range.
  const auto inside = [](double v, double lo, double hi) { return lo > hi ? (lo + hi) / 2 : std::clamp(v, lo, hi); };
  // The places tried: the wanted one, those where the extent meets an edge of something or of
  // `within`, and an even grid over the view.
  std::vector<double> xs{wanted.x, cx0, cx1}, ys{wanted.y, cy0, cy1};
  const auto edges = [&](std::span<const Rect> rs) {
    for (const Rect& o : rs) {
      xs.insert(xs.end(), {o.x1 + gap - extent.x0, o.x0 - gap - extent.x1});
      ys.insert(ys.end(), {o.y1 + gap - extent.y0, o.y0 - gap - extent.y1});
    }
  };
  edges(keep_clear);
  edges(cover_least);
  // Adds 25 evenly spaced values per axis from cx0 to cx1, ends included.
  constexpr int kGrid = 24;
  for (int i = 0; i <= kGrid; ++i) {
    xs.push_back(cx0 + (cx1 - cx0) * i / kGrid);
    ys.push_back(cy0 + (cy1 - cy0) * i / kGrid);
  }
  // Every candidate is clamped, so the extent stays within `within` whenever it fits there.
  for (double& x : xs) x = inside(x, cx0, cx1);
  for (double& y : ys) y = inside(y, cy0, cy1);
  const auto area_on = [gap](const Rect& r, std::span<const Rect> rs) {
    double a = 0;
    for (const Rect& o : rs) {
      const double w = std::min(r.x1, o.x1 + gap) - std::max(r.x0, o.x0 - gap);
      const double h = std::min(r.y1, o.y1 + gap) - std::max(r.y0, o.y0 - gap);
      if (w > 0 && h > 0) a += w * h;
    }
    return a;
  };
  // An area of 0.01 on keep_clear costs as much as an area of 1.0 on cover_least.
  constexpr double kFixedWeight = 100.0;
  ScenePt best = {inside(wanted.x, cx0, cx1), inside(wanted.y, cy0, cy1)};
  double best_cost = std::numeric_limits<double>::infinity(), best_d = best_cost;
  for (const double x : xs)
    for (const double y : ys) {
      const Rect r{x + extent.x0, y + extent.y0, x + extent.x1, y + extent.y1};
      const double cost = kFixedWeight * area_on(r, keep_clear) + area_on(r, cover_least);
      const double d = std::hypot(x - wanted.x, y - wanted.y);
      constexpr double kSame = 1e-9;
      if (cost < best_cost - kSame || (cost <= best_cost + kSame && d < best_d)) {
        best = {x, y};
        best_cost = cost;
        best_d = d;
      }
    }
  // The area reported back is the unweighted sum of both kinds of overlap.
  if (covered != nullptr) {
    const Rect r{best.x + extent.x0, best.y + extent.y0, best.x + extent.x1, best.y + extent.y1};
    *covered = area_on(r, keep_clear) + area_on(r, cover_least);
  }
  return best;
}

// ---- name tags ----

std::string name_tag_text(int i, const Visualisation& v) {
  std::string name = v.name;
  // A type 11 instance with all_mag_alignment is named by channel: X on 2 or 3 (the Geomag
  // vectorial sums) reads "All mag data", any other "All acc data". Tags number from 1.
  if (v.type == 11 && v.all_mag_alignment) name = v.channel_x == 2 || v.channel_x == 3 ? "All mag data" : "All acc data";
  return "(" + std::to_string(i + 1) + ") " + name;
}

ScenePt name_tag_centre(const Visualisation& v) {
  // The usual place is 0.15 above the instance's top. If yc + 0.1 would pass kNameTagHighestYc,
  // the tag is lowered by the excess, so an overshoot of 0.05 moves it down 0.05.
  double y = v.pos_y + 0.15 + v.scale + v.label_height;
  const double yc = v.pos_y + 0.06 + v.scale + v.label_height;
  if (yc + 0.1 > kNameTagHighestYc) y -= yc + 0.1 - kNameTagHighestYc;
  return {v.pos_x, y};
}

Rect name_tag_rect(int i, const Visualisation& v, ScenePt c) {
  // n is the tag text's length in characters, which sets both the bar's length and the text's
  // width.
  const double n = static_cast<double>(name_tag_text(i, v).size());
  // The bar's outline as drawn (its rounded ends reach a radius beyond its corners' centres) and
  // the text, whose letters such as "g" have tails below the bar.
  const Rect bar = rounded_bar(c.x, c.y, (n - 1) * kNameTagHalfStep).bounds();
  // The text is centred on c.x at kNameTagCharStep per character, and its baseline is 0.0175 below
  // the centre.
  const double text_x0 = c.x - (n - 1) / 2 * kNameTagCharStep - 0.01, baseline = c.y - 0.0175;
  const double cap = kGlyphGridHeight / kGlyphGridUnitsPerSize * kNameTagSize;
  return {std::min(bar.x0, text_x0), std::min(bar.y0, baseline - kTextTailDepth * kNameTagSize),
          std::max(bar.x1, text_x0 + n * kGlyphAdvance * kNameTagSize), std::max(bar.y1, baseline + cap)};
}

Rect name_tag_ground(const Rect& tag) {
  // Grows the tag by half the gap on each side, so two touching grounds are a full gap apart.
  constexpr double m = kNameTagGap / 2;
  return {tag.x0 - m, tag.y0 - m, tag.x1 + m, tag.y1 + m};
}

Rect instance_area(const Visualisation& v) {
  const double s = v.scale;
  // The start and stop times lie below the axes, down to 1.5 of the scale, wherever they are written
  // (the dot plots always write them).
  const bool times = v.type == 1 || v.type == 2 || v.type == 5 || v.start_time_glyphs[0] != 0 || v.stop_time_glyphs[0] != 0;
  // With times shown, the area reaches 1.6 of the scale below the centre instead of 1.0.
  const double below = times ? 1.6 * s : s;
  const Rect drawn{v.pos_x - s, v.pos_y - below, v.pos_x + s, v.pos_y + s + v.label_height};
  if (!shows_colour_bar(v)) return drawn;
  // The colour bar keeps its size whatever the instance's: from its centre up to its title and
  // down to its lower value, its values written right of it.
  const Rect bar{v.pos_x, v.pos_y - kColourBarBelow, v.pos_x + kColourBarRight, v.pos_y + kColourBarAbove};
  return {std::min(drawn.x0, bar.x0), std::min(drawn.y0, bar.y0), std::max(drawn.x1, bar.x1), std::max(drawn.y1, bar.y1)};
}

std::array<Rect, 2> axis_label_areas(const Visualisation& v) {
  const double s = v.scale;
  // The vertical axis's name just above its end, the horizontal one's right of its end, the
  // dot plots' longest names (the labels sit 1.08 of the scale out, in the label font).
  return {Rect{v.pos_x - s, v.pos_y + s, v.pos_x + s, v.pos_y + kAxisLabelOut * s + kAxisLabelHeight},
          Rect{v.pos_x + s, v.pos_y - kAxisLabelHeight, v.pos_x + kAxisLabelOut * s + kAxisLabelWidth,
               v.pos_y + kAxisLabelHeight}};
}

// Returns a centre for every instance. Hidden ones, and ones with labels off, keep their usual
// place (lowered out of the bar) and are not added as obstacles.
std::vector<ScenePt> name_tag_places(std::span<const Visualisation> created, std::span<const Rect> keep_clear,
                                     double half_w, double top) {
  // The view below the global buttons' bar (a view of odd height has its top a little below 1.5).
  const Rect view{-half_w, -top, half_w, top - kGlobalBarDepth};
  std::vector<ScenePt> out(created.size());
  std::vector<Rect> placed;
  const auto shown = [&](std::size_t j) { return created[j].created && !created[j].hidden; };
  for (std::size_t i = 0; i < created.size(); ++i) {
    const Visualisation& v = created[i];
    const int n = static_cast<int>(i);
    ScenePt p = name_tag_centre(v);
    // Lowered as far as it reaches up into the bar.
    if (const double over = name_tag_rect(n, v, p).y1 - view.y1; over > 0) p.y -= over;
    out[i] = p;
    // Skipped instances never enter `placed`, so later tags may lie where theirs would be.
    if (!shown(i) || !v.show_hide_label) continue;
    // What a tag is never put on: the notices, the menu, the strip (keep_clear) and the tags placed
    // before it; what it keeps off while it can: the other instances with their axes' names.
    std::vector<Rect> fixed(keep_clear.begin(), keep_clear.end());
    fixed.insert(fixed.end(), placed.begin(), placed.end());
    std::vector<Rect> instances;
    for (std::size_t j = 0; j < created.size(); ++j) {
      if (j == i || !shown(j)) continue;
      instances.push_back(instance_area(created[j]));
      for (const Rect& l : axis_label_areas(created[j])) instances.push_back(l);
    }
    const Rect own = instance_area(v);
    // Lowered below the global buttons' bar, the tag may lie on its own instance's labels.
    const bool lowered = p.y < v.pos_y + 0.15 + v.scale + v.label_height - 1e-9;
    const Rect here = name_tag_rect(n, v, p);
    const auto inside = [&](const Rect& r) { return r.x0 >= view.x0 && r.x1 <= view.x1 && r.y0 >= view.y0 && r.y1 <= view.y1; };
    const auto on_any = [](const Rect& r, std::span<const Rect> rs) {
      return std::any_of(rs.begin(), rs.end(), [&](const Rect& o) { return rects_meet(r, o); });
    };
    // Apart from the notices, the menu, the strip and the other tags by the gap (which holds the
    // outlines' smoothed edges and, over a patterned backdrop, the plain ground about each tag),
    // as a tag moved to a clear place is; a place exactly the gap away is apart.
    const double keep = kNameTagGap - 1e-9;
    const auto apart = [&](const Rect& r) { return !on_any({r.x0 - keep, r.y0 - keep, r.x1 + keep, r.y1 + keep}, fixed); };
    // The current place stands only if it lies within the view, avoids its own instance when
    // lowered, keeps the gap from fixed, and touches no other instance or axis label.
    const bool clear_here = inside(here) && !(lowered && rects_meet(here, own)) && apart(here) && !on_any(here, instances);
    if (!clear_here) {
      // Beside, above or below whatever it lay on (or nearest the view where it reached out of it),
      // never on its own instance, wholly in the view below the global buttons' bar, and near its
      // instance: within kNameTagReach of its usual place, else within twice that. With no clear
      // place there, on as little of the other instances as may be within kNameTagReach. Only
      // where even that would lie on a notice, the menu, the strip or another tag does it go
      // further.
      const Rect extent = name_tag_rect(n, v, {0, 0});
      const auto near = [&](double reach) {
        return Rect{std::max(view.x0, p.x + extent.x0 - reach), std::max(view.y0, p.y + extent.y0 - reach),
                    std::min(view.x1, p.x + extent.x1 + reach), std::min(view.y1, p.y + extent.y1 + reach)};
      };
      std::vector<Rect> obstacles = fixed;
      obstacles.insert(obstacles.end(), instances.begin(), instances.end());
      obstacles.push_back(own);
      std::vector<Rect> cover(instances);
      cover.push_back(own);
      const auto at_rect = [&](ScenePt c) { return name_tag_rect(n, v, c); };
      const auto sound = [&](ScenePt c) { return inside(at_rect(c)) && apart(at_rect(c)); };
      // The fallbacks are tried from strictest to loosest: clear within reach, clear within twice
      // the reach, least covering within reach, clear anywhere in the view, and least covering in
      // the whole view.
      if (const auto c = nearest_clear_place(p, extent, obstacles, near(kNameTagReach), kNameTagGap)) {
        out[i] = *c;
      } else if (const auto c2 = nearest_clear_place(p, extent, obstacles, near(2 * kNameTagReach), kNameTagGap)) {
        out[i] = *c2;
      } else if (const ScenePt a = least_covering_place(p, extent, fixed, cover, near(kNameTagReach), kNameTagGap); sound(a)) {
        out[i] = a;
      } else if (const auto far = nearest_clear_place(p, extent, obstacles, view, kNameTagGap)) {
        out[i] = *far;
      } else {
        // No clear place: never on another tag or a notice, and on as little of the instances as
        // may be, below the global buttons' bar.
        out[i] = least_covering_place(p, extent, fixed, cover, view, kNameTagGap);
      }
    }
    // Whatever branch chose the place, its rect becomes a fixed obstacle for the tags that follow.
    placed.push_back(name_tag_rect(n, v, out[i]));
  }
  return out;
}

// ---- rotation corrections ----

std::string rotation_correction_line(const std::array<float, 3>& a) {
  // The array's order is the reverse of the labels: a[2] is shown as X and a[0] as Z.
  return "Xcorr " + to_string_with_precision(a[2], 6) + " Ycorr " + to_string_with_precision(a[1], 6) + " Zcorr " +
         to_string_with_precision(a[0], 6);
}

// ---- notices ----

bool orientation_axes_conflict(int a, int b, int c) {
  // Each pair of values 0/1, 2/3 and 4/5 names one axis in two directions, so 2 (Y) and 3 (-Y)
  // conflict.
  const int x = a / 2, y = b / 2, z = c / 2;
  return x == y || y == z || x == z;
}

// Each notice has a fixed offset (0.16 up to 0.48, 0.08 apart) and reads its own hovered slot, so
// a notice keeps its row whether or not the others show.
std::vector<Notice> scene_notices(const NoticeInputs& in) {
  std::vector<Notice> out;
  int tracking = 0;
  // Adds one for each tracking instance that is not type 13.
  for (const Visualisation& v : in.created) tracking += v.type != 13 && v.tracking;
  if (tracking > 0) {
    const std::string tail = " that will update when changing viewing data-limits in 2D window (2D data tracking mode enabled)";
    out.push_back({0.16, "Notice (data tracking)",
                   tracking == 1 ? "Note that there is 1 visual" + tail
                                 : "Note that there are " + std::to_string(tracking) + " visuals" + tail,
                   in.hovered[0]});
  }
  const Visualisation* e = in.engaged;
  // Only engaged instances of types 6, 7, 9 and 11 get the rotation notice.
  if (e != nullptr && (e->type == 6 || e->type == 7 || e->type == 9 || e->type == 11))
    out.push_back({0.24, "Notice (rotation)",
                   "Current visualisation uses the alternative rotation method. Hold Alt and move mouse for 3rd axis "
                   "rotation",
                   in.hovered[1]});
  if (e != nullptr && in.colourmap_designer)
    out.push_back({0.32, "Notice (colourmap)",
                   "To interact with the colourmap designer, please right-click on desktop to disassociate from any "
                   "visuals",
                   in.hovered[2]});
  if (e != nullptr && e->type == 13 && orientation_axes_conflict(e->channel_x, e->channel_y, e->channel_z))
    out.push_back({0.4, "Notice (orientation conflict)",
                   "Current orientation visualisation attributes in conflict i.e. >1 axis same as another",
                   in.hovered[3]});
  if (in.acc_mag_rotation_corrected)
    out.push_back({0.48, "Notice (acc/mag base data require updating)",
                   "Acc/Mag data modified by Rotation Correction. Please update data by clicking the Resolution button "
                   "to recalc base data",
                   in.hovered[4]});
  return out;
}

std::string building_sign_text(int slot, const Visualisation& v) { return "Building " + name_tag_text(slot, v) + " ..."; }

Rect building_sign_box(std::string_view text) {
  // The box is centred on x = 0, its half-width being half the estimated text width plus 0.05.
  const double half = static_cast<double>(text.size()) * kGlyphAdvance * kBuildingSignTextSize / 2 + 0.05;
  return {-half, kBuildingSignBaseline - 0.05, half, kBuildingSignBaseline + 0.12};
}

// A square of half-size kNoticeHalfSize centred at x0, d below y0.
Rect notice_icon(double x0, double y0, double d) {
  return {x0 - kNoticeHalfSize, y0 - d - kNoticeHalfSize, x0 + kNoticeHalfSize, y0 - d + kNoticeHalfSize};
}

std::vector<Rect> notice_areas(const NoticeInputs& in, double x0, double y0, double font_size, bool as_drawn) {
  std::vector<Rect> out;
  // With as_drawn false every hovered flag is cleared, so the areas come from the notices as they
  // look when not hovered.
  NoticeInputs titles = in;  // a hovered notice's long text is a passing box over the scene
  if (!as_drawn) titles.hovered = {};
  for (const Notice& n : scene_notices(titles)) {
    const Rect icon = notice_icon(x0, y0, n.d);
    const double w = static_cast<double>(n.text().size()) * kGlyphAdvance * font_size;
    // The title's tails ("g", ")") reach below its baseline.
    const double tails = y0 - n.d - kNoticeBaselineDy - kTextTailDepth * font_size;
    // Each area spans the icon and the title's estimated width, and reaches down to the lower of
    // the icon and the title's tails.
    out.push_back({icon.x0, std::min(icon.y0, tails), std::max(icon.x1, x0 + kNoticeTextDx + w), icon.y1});
  }
  // Each created type 12 instance adds a rotation-correction area. Its width comes from the longer
  // of its correction line and the drag line, and it reaches one line step below the notice
  // baseline.
  for (const Visualisation& v : in.created) {
    if (!v.created || v.type != 12) continue;
    const Rect icon = notice_icon(x0, y0, kRotationCorrectionD);
    const double n = static_cast<double>(std::max(rotation_correction_line(v.correction_angles).size(),
                                                  kRotationCorrectionDragLine.size()));
    out.push_back({icon.x0, y0 - kRotationCorrectionD - kNoticeBaselineDy - kRotationCorrectionLineStep - 0.01,
                   x0 + kNoticeTextDx + n * kGlyphAdvance * kRotationCorrectionTextSize, icon.y1});
  }
  return out;
}

}  // namespace trevant
