/*
 * Supplies the geometry, text and hit tests behind the scene's panels: the add-instance menu, the
 * numeric keypads, the four limits panels, each instance's turn, the rotation sphere and its
 * out-of-sphere arrows, the axis gizmo and the limits shared by linked instances. limits_panel
 * turns a Visualisation into rows that carry a vertical slot, two values and box ids.
 * limits_value_box, limits_tick_box, limits_panel_area, limits_box_at and limits_tick_at all place
 * those rows from the same origin and row step, so a click lands on the box that is drawn there.
 * scene_panel_states binds each panel kind to its SceneFrameState members, so the four panels can
 * share one code path.
 */
#include "render/frame/scene_panels.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <numbers>

#include "render/frame/font.h"
#include "vis3d/model/visualisation.h"

namespace trevant {
namespace {

// Indexed by instance type: main_menu_line_type returns a line's own index, so "3D hist plot" at
// index 8 is type 8. add_menu_lines overwrites entry 0 with the count of instances left.
constexpr std::array<std::string_view, kMainMenuLines> kMenuLines = {
    "Removed",         "XY plot",       "XYZ plot",       "XYZ+Height plot",     "1D/2D hist plot", "Spherial hist plot",
    "Orientation/pitch plot", "Rose plot", "3D hist plot", "GPS",                "Point compass",   "Dead reckoning",
    "Rotation correction",    "Device orientation", "Behavioural cascade", "Full magnetometry", "Parallel coordinates"};
constexpr std::array<std::string_view, kQuillanMenuLines> kQuillanLines = {"XY plot", "XYZ plot", "1D/2D hist plot",
                                                                         "3D hist plot", "Rotation correction"};
// The type of each Quillan line, read from kMenuLines' indices: "XY plot" is 1, "1D/2D hist plot"
// is 4 and "Rotation correction" is 12.
constexpr std::array<int, kQuillanMenuLines> kQuillanTypes = {1, 2, 4, 8, 12};

// Offsets from the keypad centre in three columns 0.13 apart and rows 0.13 apart. Clr and Del
// share the bottom row at its two ends and leave the middle empty. The array index is the key
// number that keypad_key_at returns.
constexpr std::array<KeypadKey, kKeypadKeys> kKeys = {{{"1", -0.13, -0.03},
                                                       {"2", 0, -0.03},
                                                       {"3", 0.13, -0.03},
                                                       {"4", -0.13, -0.16},
                                                       {"5", 0, -0.16},
                                                       {"6", 0.13, -0.16},
                                                       {"7", -0.13, -0.29},
                                                       {"8", 0, -0.29},
                                                       {"9", 0.13, -0.29},
                                                       {".", -0.13, -0.42},
                                                       {"0", 0, -0.42},
                                                       {"-", 0.13, -0.42},
                                                       {"Clr", -0.13, -0.55},
                                                       {"Del", 0.13, -0.55}}};

constexpr double kKeypadDy = -0.0375;
// Together these put row 0's value boxes 0.6346 - 0.55 = 0.0846 below the panel origin.
constexpr double kValuesBelowOrigin = 0.6346, kValuesAbove = 0.55;

// Column-major product a * b.
Matrix4f multiply(const Matrix4f& a, const Matrix4f& b) {
  // Element (row r, column c) sits at index c * 4 + r and is the dot product of row r of a and
  // column c of b.
  Matrix4f m{};
  for (int c = 0; c < 4; ++c)
    for (int r = 0; r < 4; ++r) {
      float s = 0;
      for (int k = 0; k < 4; ++k) s += a[static_cast<std::size_t>(k * 4 + r)] * b[static_cast<std::size_t>(c * 4 + k)];
      m[static_cast<std::size_t>(c * 4 + r)] = s;
    }
  return m;
}

// glRotate's matrix about a unit axis.
Matrix4f rotation_about(double degrees, int axis) {
  // Axis 0 gives i = 1 and j = 2, so column 1 becomes (0, c, s, 0) and y turns towards z, as
  // glRotate turns about x.
  const double a = degrees * std::numbers::pi / 180.0;
  const auto c = static_cast<float>(std::cos(a)), s = static_cast<float>(std::sin(a));
  Matrix4f m = kIdentity4f;
  const int i = (axis + 1) % 3, j = (axis + 2) % 3;  // the plane turned: i towards j
  m[static_cast<std::size_t>(i * 4 + i)] = c;
  m[static_cast<std::size_t>(j * 4 + j)] = c;
  m[static_cast<std::size_t>(i * 4 + j)] = s;
  m[static_cast<std::size_t>(j * 4 + i)] = -s;
  return m;
}

// Type 8 in its alternate view; the sphere and gizmo tests treat it like the types they exclude.
bool alt_view_histogram(const Visualisation& v) { return v.type == 8 && v.opt_3dhist_alt_view; }

}  // namespace

// ---- menu ----

std::span<const std::string_view> main_menu_lines(bool quillan) {
  if (quillan) return kQuillanLines;
  return kMenuLines;
}

int main_menu_line_type(bool quillan, int line) {
  const int n = quillan ? kQuillanMenuLines : kMainMenuLines;
  if (line < 0 || line >= n) return -1;
  return quillan ? kQuillanTypes[static_cast<std::size_t>(line)] : line;
}

std::string instances_left_line(int made) {
  // The clamp keeps the count within 0..kVisualisationSlots, so making more than
  // kVisualisationSlots instances still shows "None left".
  const int left = std::clamp(kVisualisationSlots - made, 0, kVisualisationSlots);
  if (left == 0) return "None left: restart";
  return std::to_string(left) + " more can be made";
}

std::vector<std::string> add_menu_lines(bool quillan, int made) {
  const std::span<const std::string_view> types = main_menu_lines(quillan);
  std::vector<std::string> lines(types.begin(), types.end());
  // Quillan appends the count after its types. The main menu replaces "Removed" at index 0
  // instead, so every line index still equals its type.
  if (quillan)
    lines.push_back(instances_left_line(made));
  else
    lines.front() = instances_left_line(made);
  return lines;
}

RoundedBox main_menu_line_box(ScenePt centre, int line) {
  return rounded_bar(centre.x, menu_line_y(centre.y, line), kMainMenuHalfWidth);
}

// Returns the first line whose rounded bar holds the point, or -1. It uses the same count and
// boxes as the drawn menu.
int main_menu_line_at(ScenePt centre, bool quillan, double x, double y) {
  const int n = static_cast<int>(main_menu_lines(quillan).size());
  for (int i = 0; i < n; ++i)
    if (main_menu_line_box(centre, i).contains(x, y)) return i;
  return -1;
}

// ---- keypads ----

std::span<const KeypadKey, kKeypadKeys> keypad_keys() { return kKeys; }

ScenePt keypad_centre(ScenePanel panel, ScenePt origin) {
  // Panels with wider rows push their keypad further right: DrThreshold by 1.32, DrStart by 0.65
  // and all others by 0.5.
  double dx = 0.5;
  if (panel == ScenePanel::DrThreshold) dx = 1.32;
  if (panel == ScenePanel::DrStart) dx = 0.65;
  return {origin.x + dx, origin.y + kKeypadDy};
}

double keypad_reach_right(ScenePanel panel) {
  // Takes the farther of the value line's half width and the rightmost key's edge (0.13 +
  // kKeySquareRadius). The centre is computed for origin (0, 0), so the result is relative to the
  // panel origin.
  double reach = kKeypadHalfWidth;  // the value line under the keys is the widest part
  for (const KeypadKey& k : kKeys) reach = std::max(reach, k.dx + kKeySquareRadius);
  return keypad_centre(panel, {0, 0}).x + reach;
}

RoundedBox keypad_key_box(ScenePt centre, int key) {
  // An out-of-range key is clamped, so it yields the first or last key's box rather than reading
  // past the table.
  const KeypadKey& k = kKeys[static_cast<std::size_t>(std::clamp(key, 0, kKeypadKeys - 1))];
  return rounded_key_square(centre.x + k.dx, centre.y + k.dy);
}

int keypad_key_at(ScenePt centre, double x, double y) {
  for (int k = 0; k < kKeypadKeys; ++k)
    if (keypad_key_box(centre, k).contains(x, y)) return k;
  return -1;
}

// Accepts only text that from_chars consumes completely as a finite double. "1.5" gives 1.5, while
// "", "-", "12a" and overflowing text give nullopt.
std::optional<double> keypad_number(std::string_view typed) {
  double v = 0;
  const char* end = typed.data() + typed.size();
  const auto [p, ec] = std::from_chars(typed.data(), end, v);
  if (typed.empty() || ec != std::errc() || p != end || !std::isfinite(v)) return std::nullopt;
  return v;
}

double keypad_value(std::string_view typed) { return keypad_number(typed).value_or(0); }

// The minus shows whether it was pressed or typed first. "-" alone therefore shows a minus on the
// value 0 that keypad_value falls back to.
bool keypad_minus(std::string_view typed, bool negative) { return negative || (!typed.empty() && typed.front() == '-'); }

std::string keypad_value_line(std::string_view typed, bool negative) {
  return value_line_text(keypad_value(typed), keypad_minus(typed, negative));
}

std::span<const ScenePanelState, kScenePanels> scene_panel_states() {
  using S = SceneFrameState;
  // A function-local constexpr table. Each row holds pointers to one panel's members of
  // SceneFrameState, and panel_origin reads the origin through them.
  static constexpr std::array<ScenePanelState, kScenePanels> kStates = {{
      {ScenePanel::Limits2d3d, &S::which_3d_set_2d3d_limits, &S::which_3d_view_2d3d_limits,
       &S::which_3d_2d3d_limits_panel_x, &S::which_3d_2d3d_limits_panel_y, &S::which_3d_view_2d3d_limits_box,
       &S::which_3d_view_2d3d_limits_box_ready},
      {ScenePanel::Hist1d2d, &S::which_3d_set_1d2d_hist_limits, &S::which_3d_view_1d2d_hist_limits,
       &S::which_3d_1d2d_hist_limits_panel_x, &S::which_3d_1d2d_hist_limits_panel_y,
       &S::which_3d_view_1d2d_hist_limits_box, &S::which_3d_view_1d2d_hist_limits_box_ready},
      {ScenePanel::DrThreshold, &S::which_3d_set_dr_vedba_threshold_coeff, &S::which_3d_view_dr_threshold_coeff,
       &S::which_3d_dr_threshold_coeff_panel_x, &S::which_3d_dr_threshold_coeff_panel_y,
       &S::which_3d_view_dr_threshold_coeff_box, &S::which_3d_view_dr_threshold_coeff_box_ready},
      {ScenePanel::DrStart, &S::which_3d_set_dr_define_long_lat_alt, &S::which_3d_dr_define_long_lat_alt,
       &S::which_3d_dr_define_long_lat_alt_panel_x, &S::which_3d_dr_define_long_lat_alt_panel_y,
       &S::which_3d_dr_define_long_lat_alt_box, &S::which_3d_dr_define_long_lat_alt_box_ready},
  }};
  return kStates;
}

ScenePt panel_origin(const SceneFrameState& s, const ScenePanelState& p) { return {s.*p.origin_x, s.*p.origin_y}; }

// ---- limits panels ----

std::array<std::string_view, kLimits2d3dRows> limits_2d3d_labels(int type) {
  // Type 3 uses only the height and colour ranges.
  if (type == 3)
    return {"Height range", "Not used",         "Not used", "Extremes range Col",
            "Set Height range", "Not used", "Not used", "Set Col range"};
  // Rows 0-3 show extreme ranges and rows 4-7 the settable ranges; limits_panel makes only rows
  // 4-7 editable.
  std::array<std::string_view, kLimits2d3dRows> l = {"Extremes rng Ch1", "Extremes rng Ch2", "Extremes rng Ch3",
                                                     "Extremes range Col", "Set range Ch1", "Set range Ch2",
                                                     "Set range Ch3", "Set Col range"};
  if (type == 6) {
    // Type 6 keeps only the colour rows.
    l[0] = l[1] = l[2] = l[6] = "Not used";
    l[4] = l[5] = "not used";
  }
  // Type 1 has no third channel and type 8 no colour row.
  if (type == 1) l[2] = l[6] = "Not used";
  if (type == 8) l[3] = l[7] = "Not used";
  return l;
}

std::string_view limits_2d3d_header(int type) {
  return type == 6 ? "O-Sphere colour min/max limits" : "2D/3D  min/max limits";
}

LimitsPanel limits_panel(ScenePanel kind, ScenePt origin, const Visualisation& v,
                         std::span<const std::string> category_names) {
  LimitsPanel p;
  p.kind = kind;
  p.origin = origin;
  // Returns a reference to the row just pushed so the caller can set its extra fields. Each caller
  // finishes with that reference before the next add, which may reallocate rows.
  auto add = [&p](int row, std::string label, double a, double b, int left, int right) -> LimitsRow& {
    LimitsRow r;
    r.row = row;
    r.label = std::move(label);
    r.val1 = a;
    r.val2 = b;
    r.left_box = left;
    r.right_box = right;
    p.rows.push_back(std::move(r));
    return p.rows.back();
  };
  switch (kind) {
    case ScenePanel::Limits2d3d: {
      p.header = limits_2d3d_header(v.type);
      const auto labels = limits_2d3d_labels(v.type);
      for (int i = 0; i < kLimits2d3dRows; ++i) {
        const int r = i - 3;  // editable rows count from 1
        // Row i reads the pair limits_2d3d[2i], [2i+1]. Row 4 gets boxes 1 and 2 and row 7 gets
        // boxes 7 and 8. Rows 0-3 get 0, which limits_box_at skips.
        add(i, std::string(labels[static_cast<std::size_t>(i)]), v.limits_2d3d[static_cast<std::size_t>(2 * i)],
            v.limits_2d3d[static_cast<std::size_t>(2 * i + 1)], r > 0 ? 2 * r - 1 : 0, r > 0 ? 2 * r : 0);
      }
      break;
    }
    case ScenePanel::Hist1d2d: {
      p.header = "1D/2D histogram min/max limits";
      const auto& l = v.limits_1d2d;
      // The rows skip slots 2 and 3, so these rows sit where the 2D/3D panel puts the same kinds
      // of row. Box ids run 1 to 8.
      add(0, "Extremes rng Ch1", l[0], l[1], 0, 0);
      add(1, "Extremes rng Ch2", l[2], l[3], 0, 0);
      add(4, "Set range Ch1", l[8], l[9], 1, 2).outside_label = v.limits_exceed_x;
      add(5, "Set range Ch2", l[10], l[11], 3, 4).outside_label = v.limits_exceed_y;
      // Bins show y first and then x. With locked ranges, the bin width row shows the user's
      // widths instead of the computed ones.
      add(6, "Set Bins Ch1/2", v.bins_y, v.bins_x, 5, 6);
      if (v.opt_1d2d_hist_lock_ranges)
        add(7, "Set Bin width Ch1/2", v.user_bin_width_x, v.user_bin_width_y, 7, 8);
      else
        add(7, "Set Bin width Ch1/2", v.bin_width_x, v.bin_width_y, 7, 8);
      break;
    }
    case ScenePanel::DrThreshold: {
      p.header = "DR VeDBA Threshold/Coefficient";
      p.box_left = -0.17;
      p.box_right = 0.24;
      p.box_half_width = 0.18;
      p.n_max = 10;
      p.individual = v.dr_marked_events;
      const auto& c = v.dr_threshold_coeff;
      const auto& ticks = v.dr_threshold_mode;  // ticked: steps from VeDBA; clear: constant steps
      if (!p.individual) {
        LimitsRow& r = add(0, "Threshold/Coeff", c[0], c[1], 1, 2);
        r.tick_box = 1;
        r.tick = ticks[0];
      } else {
        // One row per category, with values c[2k+2] and c[2k+3], boxes 2k+1 and 2k+2, and tick
        // k+1. When names run short, the label is just " (k+1)".
        for (int k = 0; k < kThresholdRows; ++k) {
          const auto uk = static_cast<std::size_t>(k);
          std::string name = uk < category_names.size() ? category_names[uk] : std::string();
          name += " (" + std::to_string(k + 1) + ")";
          LimitsRow& r = add(k, std::move(name), c[2 * uk + 2], c[2 * uk + 3], 2 * k + 1, 2 * k + 2);
          r.tick_box = k + 1;
          r.tick = ticks[uk];
        }
      }
      break;
    }
    case ScenePanel::DrStart: {
      p.header = "DR Starting Coordinates";
      p.header_half_width = 0.45;
      p.label_offset = {-0.7, -0.08};
      // Left boxes are 0, so only the current coordinates (boxes 1-3) can be edited; the stored
      // values are shown alone.
      add(0, "Longitude", v.dr_start_long_stored, v.dr_start_long, 0, 1);
      add(1, "Latitude", v.dr_start_lat_stored, v.dr_start_lat, 0, 2);
      add(2, "Altitude", v.dr_start_alt_stored, v.dr_start_alt, 0, 3);
      break;
    }
  }
  return p;
}

// Each row sits kLimitsRowStep below the previous one.
ScenePt limits_row_line(ScenePt origin, int row) { return {origin.x, origin.y - kLimitsRowStep * row}; }

double limits_values_y(ScenePt origin, int row) {
  return origin.y - kValuesBelowOrigin - kLimitsRowStep * row + kValuesAbove;
}

RoundedBox limits_value_box(const LimitsPanel& p, const LimitsRow& r, bool right) {
  // Row r's box is centred box_left or box_right from the origin, with the panel's own half width,
  // so DrThreshold's narrower boxes come from its fields.
  return rounded_bar(p.origin.x + (right ? p.box_right : p.box_left), limits_values_y(p.origin, r.row),
                     p.box_half_width);
}

Rect limits_tick_box(const LimitsPanel& p, const LimitsRow& r) {
  // A 0.07-wide square centred 0.07 right of the right value box's outer edge.
  const double x = p.origin.x + p.box_right + p.box_half_width + 0.07, y = limits_values_y(p.origin, r.row);
  return {x - 0.035, y - 0.035, x + 0.035, y + 0.035};
}

// Text widths are estimated as characters × kGlyphAdvance × size, and the height as the capital
// height from the glyph grid.
Rect limits_panel_area(const LimitsPanel& p) {
  const double cap = kGlyphGridHeight / kGlyphGridUnitsPerSize;
  const ScenePt top = limits_row_line(p.origin, 0);
  Rect a = rounded_bar(top.x - 0.27, top.y, p.header_half_width).bounds();
  const auto add = [&a](const Rect& r) {
    a = {std::min(a.x0, r.x0), std::min(a.y0, r.y0), std::max(a.x1, r.x1), std::max(a.y1, r.y1)};
  };
  // A text whose baseline is at (x, y): its capitals' box.
  const auto text = [&](std::string_view t, double x, double y, double size) {
    add({x, y, x + static_cast<double>(t.size()) * kGlyphAdvance * size, y + cap * size});
  };
  const double header_w = static_cast<double>(p.header.size()) * kGlyphAdvance * 0.3;
  // The header text is centred near the header bar at size 0.3, one half cap height above and
  // below the row 0 line.
  add({top.x - 0.265 - header_w / 2, top.y - cap * 0.15, top.x - 0.265 + header_w / 2, top.y + cap * 0.15});
  // Labels are lowered by half a cap height so they centre on their row line.
  const double label_dy = -cap * kLimitsLabelFontSize / 2;
  if (p.individual)
    text(kIndividualSettingsLine, p.origin.x - 0.15, p.origin.y - 0.8 + label_dy, kLimitsLabelFontSize);
  for (const LimitsRow& r : p.rows) {
    const ScenePt line = limits_row_line(p.origin, r.row);
    text(r.label, line.x + p.label_offset.x, line.y + p.label_offset.y + label_dy, kLimitsLabelFontSize);
    if (r.outside_label)
      text(kOutsideLimitsLabel, line.x + p.label_offset.x + 1.18, line.y + p.label_offset.y + label_dy,
           kLimitsLabelFontSize);
    add(limits_value_box(p, r, false).bounds());
    add(limits_value_box(p, r, true).bounds());
    if (r.tick_box != 0) {
      const Rect t = limits_tick_box(p, r);
      add(t);
      text(kVedbaCoeffTickLabel, t.x1 + 0.035, (t.y0 + t.y1) / 2 - cap * kLimitsFontSize / 2, kLimitsFontSize);
    }
  }
  constexpr double kMargin = 0.03;
  // The union of every drawn part, grown by 0.03 on each side.
  return {a.x0 - kMargin, a.y0 - kMargin, a.x1 + kMargin, a.y1 + kMargin};
}

int limits_box_at(const LimitsPanel& p, double x, double y) {
  for (const LimitsRow& r : p.rows) {
    // Rows are tried in order, left box before right. A box id of 0 means not editable and is
    // never hit, and 0 is returned for a miss.
    if (r.left_box && limits_value_box(p, r, false).contains(x, y)) return r.left_box;
    if (r.right_box && limits_value_box(p, r, true).contains(x, y)) return r.right_box;
  }
  return 0;
}

int limits_tick_at(const LimitsPanel& p, double x, double y) {
  for (const LimitsRow& r : p.rows)
    if (r.tick_box && limits_tick_box(p, r).contains(x, y)) return r.tick_box;
  return 0;
}

// ---- turns ----

bool turned_by_angles(int type) { return type == 4 || type == 6 || type == 7 || type == 9 || type == 11; }

Matrix4f turn_by_angles(float ax, float ay, float az) {
  // Applies x, then y and z negated, as Rx(ax) · Ry(-ay) · Rz(-az).
  return multiply(multiply(rotation_about(ax, 0), rotation_about(-ay, 1)), rotation_about(-az, 2));
}

void spin_instance(Visualisation& v, double x_degrees, double y_degrees, double z_degrees) {
  // An existing comment notes that type 11 is skipped here, so the angle branch below acts only on
  // types 4, 6, 7 and 9.
  if (v.type == 11) return;  // the track turns by its own view angles
  if (turned_by_angles(v.type)) {
    // std::remainder keeps each angle within [-180, 180]: 170 + 20 gives -170.
    v.rotation_angles[0] = static_cast<float>(std::remainder(v.rotation_angles[0] + x_degrees, 360.0));
    v.rotation_angles[1] = static_cast<float>(std::remainder(v.rotation_angles[1] + y_degrees, 360.0));
    v.rotation_angles[2] = static_cast<float>(std::remainder(v.rotation_angles[2] + z_degrees, 360.0));
    return;
  }
  const Matrix4f spin = multiply(multiply(rotation_about(x_degrees, 0), rotation_about(y_degrees, 1)),
                                 rotation_about(z_degrees, 2));
  // The spin is multiplied on the left, so it acts after the stored turn rather than inside it.
  v.rotation_matrix = multiply(spin, v.rotation_matrix);
}

Matrix4f instance_turn(const Visualisation& v) {
  // A dead-reckoning instance aligned to all magnetometer data turns by its matrix.
  if (turned_by_angles(v.type) && !(v.type == 11 && v.all_mag_alignment)) return turn_by_angles(v.rotation_angles[0], v.rotation_angles[1], v.rotation_angles[2]);
  return v.rotation_matrix;
}

// ---- rotation sphere ----

bool shows_rotation_sphere(const Visualisation& v) {
  switch (v.type) {
    // Types 4, 6, 7, 10, 11 and 16 and the alternate 3D histogram have no rotation sphere.
    case 4: case 6: case 7: case 10: case 11: case 16: return false;
    default: return !alt_view_histogram(v);
  }
}

bool shows_engaged_sphere(const Visualisation& v) {
  if (v.hidden) return false;
  switch (v.type) {
    case 1: case 4: case 6: case 7: case 10: case 16: return false;
    // Dead reckoning shows the engaged sphere only when aligned to all magnetometer data, the case
    // in which instance_turn uses the matrix.
    case 11: return v.all_mag_alignment;
    default: return !alt_view_histogram(v);
  }
}

bool shows_out_of_sphere_arrows(int type) { return type == 2 || type == 3 || type == 5 || type == 8 || type == 13; }

// Gives x, y pairs, four floats per line. Each of the two arcs, at 22-66 and 202-246 degrees on
// radius + 0.15, is made of 44 one-degree segments plus four head lines, so the result is 96 lines
// or 384 floats.
std::vector<float> out_of_sphere_arrows(double radius) {
  std::vector<float> xy;  // line pairs
  const double r = radius + 0.15;
  auto at = [](double rr, double deg, std::vector<float>& o) {
    const double a = deg * std::numbers::pi / 180.0;
    o.push_back(static_cast<float>(rr * std::cos(a)));
    o.push_back(static_cast<float>(rr * std::sin(a)));
  };
  for (const double from : {22.0, 202.0}) {
    for (double d = from; d < from + 44; d += 1) {
      at(r, d, xy);
      at(r, d + 1, xy);
    }
    // Arrow heads at both ends: from the arc's end back 5 degrees to radius - 0.05 and + 0.05.
    for (const auto& [end, back] : {std::pair{from, from + 5}, std::pair{from + 44, from + 39}}) {
      for (const double rr : {radius + 0.1, radius + 0.2}) {
        at(r, end, xy);
        at(rr, back, xy);
      }
    }
  }
  return xy;
}

std::vector<float> rotation_sphere_points(double radius, int sphere_num_points) {
  const double n = std::max(sphere_num_points, 1);
  // Each meridian runs from angle 0 towards pi in the x-y plane and is then turned about x by
  // `turn`. For example, n = 4 gives 11 points 18 degrees apart on each of 20 meridians 18 degrees
  // apart, which is 660 floats. For odd n, per_half rounds down: n = 1 gives two 72-degree steps
  // that reach 144 degrees.
  const int per_half = static_cast<int>(std::floor(2.5 * n));  // steps of pi / 2.5n across pi
  const double step = std::numbers::pi / (2.5 * n);
  const int turns = static_cast<int>(std::ceil(2.0 * 2.5 * n));  // 180 / 2.5n degrees each, through 360
  std::vector<float> xyz;
  // Exactly the number of floats the loops push.
  xyz.reserve(static_cast<std::size_t>(turns * (per_half + 1) * 3));
  for (int t = 0; t < turns; ++t) {
    const double turn = t * step;  // the same angle in radians
    const double ct = std::cos(turn), st = std::sin(turn);
    for (int k = 0; k <= per_half; ++k) {
      const double a = k * step;
      const double x = radius * std::cos(a), y0 = radius * std::sin(a);
      xyz.push_back(static_cast<float>(x));
      xyz.push_back(static_cast<float>(y0 * ct));
      xyz.push_back(static_cast<float>(y0 * st));
    }
  }
  return xyz;
}

// ---- gizmo ----

bool shows_axis_gizmo(const Visualisation& v) {
  // The gizmo needs perspective boxes. Dead reckoning shows it only when not aligned to all
  // magnetometer data, the reverse of the engaged sphere.
  if (!v.perspective_boxes) return false;
  switch (v.type) {
    case 4: case 6: case 7: case 10: case 14: return false;
    case 11: return !v.all_mag_alignment;
    default: return !alt_view_histogram(v);
  }
}

// Integer division truncates: far 100 gives (98 / 2) = -49, and far 7 gives -2.
double gizmo_depth(int perspective_far) { return -static_cast<double>((perspective_far - 2) / 2); }

double gizmo_scale(double fov_degrees, int perspective_far) {
  // The view's half height at the gizmo's depth, depth × tan(fov / 2). With fov 60 and far 100
  // that is 49 × 0.577 ≈ 28.3, so the scale is about 18.9.
  const double half_height = -gizmo_depth(perspective_far) * std::tan(fov_degrees * std::numbers::pi / 360.0);
  return half_height / 1.5;
}

// ---- common limits ----

CommonLimits common_linked_limits(std::span<const Visualisation> created) {
  // The first linked instance seeds all four pairs; each later one widens them with the smaller
  // lows and the larger highs. If no instance is linked, `any` stays false.
  CommonLimits c;
  for (const Visualisation& v : created) {
    if (!v.vis_link) continue;  // the "Link" row
    for (std::size_t p = 0; p < 4; ++p) {
      const double lo = v.limits_2d3d[2 * p], hi = v.limits_2d3d[2 * p + 1];
      c.limits[2 * p] = c.any ? std::min(c.limits[2 * p], lo) : lo;
      c.limits[2 * p + 1] = c.any ? std::max(c.limits[2 * p + 1], hi) : hi;
    }
    c.any = true;
  }
  return c;
}

}  // namespace trevant
