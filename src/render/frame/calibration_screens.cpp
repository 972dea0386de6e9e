/*
 * Computes, without GL, what the magnetometer calibration screens draw and where: the open screen
 * from four flags, the split's event window and the vertex runs of bookmarks and of the view
 * within a row of pass data, a one-point-per-pixel thinning, the wire globe and dashed ring, the
 * search map's cells and texture, the ring radius and side boxes that shrink around the strip and
 * texts, and the wrapped and placed instruction lines. Each function takes spans, optionals and
 * numbers and returns a value, with no state kept between calls. calibration_text_layout builds on
 * wrap_instructions and placed_line_rect, and search_map_image walks search_map_cells, so a change
 * to those reaches their callers.
 */
#include "render/frame/calibration_screens.h"

#include <algorithm>
#include <cmath>

#include "render/frame/font.h"
#include "render/frame/frame_setup.h"
#include "render/frame/scene_info.h"

namespace trevant {
namespace {

// With step = kPi / n the last latitude ring lies at 3.14 rad, where sin is about 0.0016, so it is
// a ring of radius about 0.0006 rather than a single point.
constexpr double kPi = 3.14;  // the globe's own rounding of pi
constexpr double kGlobeRadius = 0.4;

// Both ends must lie in [w0, w1): with w0 = 100 and w1 = 200, a bookmark from 150 to 200 is not
// inside, because stop must stay below w1.
bool inside(const Bookmark& b, EventWindow w) { return b.start >= w.w0 && b.start < w.w1 && b.stop > w.w0 && b.stop < w.w1; }

}  // namespace

// The order of the tests sets precedence: the multi-synth flag wins over synth, which wins over
// bookmark selection; max_ellipse only matters when bm_selection is set.
CalibrationScreen calibration_screen(bool bm_selection, bool max_ellipse, bool mag_synth, bool multi_mag_synth) {
  if (multi_mag_synth) return CalibrationScreen::MultiSynth;
  if (mag_synth) return CalibrationScreen::Synth;
  if (bm_selection) return max_ellipse ? CalibrationScreen::Ellipsoid : CalibrationScreen::Bookmarks;
  return CalibrationScreen::None;
}

// ---- screen 1 ----

EventWindow calibration_split_window(std::int64_t split_val, std::int64_t p) {
  // A split below 1 or a period of 0 or less gives the window {0, 0}, which no bookmark can lie
  // inside.
  if (split_val < 1 || p <= 0) return {};
  // With P = 1000, splits 1, 2, 3 and 4 start at 0, 500, 1000 and 1500, so each window overlaps
  // half of the one before.
  std::int64_t w0 = ((split_val - 1) / 2) * p;
  if (split_val % 2 == 0) w0 += p / 2;
  return {w0, w0 + p};
}

VertexRun view_run(std::int64_t left, std::int64_t right, std::int64_t row_events) {
  // The upper bound is held to at least 0 so that clamp keeps lo <= hi when row_events is
  // negative.
  const std::int64_t first = std::clamp<std::int64_t>(left, 0, std::max<std::int64_t>(row_events, 0));
  // Right is inclusive, hence + 1; the floor at `first` keeps the count from going negative. Left
  // -5, right 9 and 8 events give first 0 and count 8.
  const std::int64_t last = std::clamp<std::int64_t>(right + 1, first, std::max<std::int64_t>(row_events, 0));
  return {first, last - first};
}

std::vector<DrawnBookmark> screen1_bookmarks(std::span<const Bookmark> items, std::span<const bool> category_enabled,
                                             EventWindow window, std::int64_t row_events, bool mag_only) {
  std::vector<DrawnBookmark> out;
  // Everything between the first and the last inside bookmark is walked, including bookmarks in
  // between that are not inside themselves.
  const auto first = std::find_if(items.begin(), items.end(), [&](const Bookmark& b) { return inside(b, window); });
  if (first == items.end()) return out;
  const auto last = std::find_if(items.rbegin(), items.rend(), [&](const Bookmark& b) { return inside(b, window); });
  const auto end = last.base();  // one past the last inside
  for (auto it = first; it != end; ++it) {
    const int o = it->order;
    // The order number indexes the same store. `it` supplies the position, start and stop, while
    // the bookmark at the order number supplies the enabled flag, the category and the
    // magnetometer flag.
    if (o < 0 || static_cast<std::size_t>(o) >= items.size()) continue;  // an order number beyond the store
    const Bookmark& ordered = items[static_cast<std::size_t>(o)];
    const int c = ordered.category;
    const bool category_on = c >= 0 && static_cast<std::size_t>(c) < category_enabled.size() &&
                             category_enabled[static_cast<std::size_t>(c)];
    if (ordered.enabled == 0 || !category_on) continue;
    if (mag_only && ordered.selected_mag_correction == 0) continue;
    // Points start - w0 ... stop - w0 - 2, held within the row.
    const std::int64_t from = std::int64_t{it->start} - window.w0, to = std::int64_t{it->stop} - window.w0 - 1;
    // With w0 = 100, start 110 and stop 120, the run is a = 10, b = 19, count 9; with 15 events
    // per row, b becomes 15 and the count 5.
    const std::int64_t a = std::clamp<std::int64_t>(from, 0, std::max<std::int64_t>(row_events, 0));
    const std::int64_t b = std::clamp<std::int64_t>(to, a, std::max<std::int64_t>(row_events, 0));
    // Runs that clamping leaves empty, for example a bookmark whose start lies past the row's end,
    // are dropped.
    if (b <= a) continue;
    out.push_back({static_cast<int>(it - items.begin()), o, {a, b - a}});
  }
  return out;
}

std::span<const double> pass_data_row(std::span<const double> pass_data, int row, std::int64_t row_events) {
  if (row < 0 || row_events <= 0) return {};
  // Rows are stored one after another, each row_events x 3 doubles. Row 7 of 1000 events starts at
  // double 21000 and needs at least 24000 doubles.
  const auto first = static_cast<std::size_t>(row) * static_cast<std::size_t>(row_events) * 3;
  const auto n = static_cast<std::size_t>(row_events) * 3;
  if (pass_data.size() < first + n) return {};
  return pass_data.subspan(first, n);
}

std::vector<float> first_point_per_pixel(std::span<const double> xyz, std::int64_t first, std::int64_t count,
                                         const std::array<double, 16>& m, int width, int height) {
  std::vector<float> kept;
  // The count is cut to the vertices that exist from `first` on; a first past the end gives n <= 0
  // and an empty result.
  const std::int64_t n = std::min<std::int64_t>(count, static_cast<std::int64_t>(xyz.size() / 3) - first);
  if (first < 0 || n <= 0 || width <= 0 || height <= 0) return kept;
  // One flag per viewport pixel records whether an earlier point already landed there.
  std::vector<bool> taken(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
  for (std::int64_t i = first; i < first + n; ++i) {
    const double* p = &xyz[static_cast<std::size_t>(3 * i)];
    // The column-major matrix is applied to (x, y, z, 1) to get clip coordinates.
    const double x = m[0] * p[0] + m[4] * p[1] + m[8] * p[2] + m[12];
    const double y = m[1] * p[0] + m[5] * p[1] + m[9] * p[2] + m[13];
    const double z = m[2] * p[0] + m[6] * p[1] + m[10] * p[2] + m[14];
    const double w = m[3] * p[0] + m[7] * p[1] + m[11] * p[2] + m[15];
    bool keep = true;
    // Only points with w > 0 and depth within the clip range are tested; all others keep their
    // default keep = true.
    if (w > 0 && std::abs(z) <= w) {
      // Normalised device x from -1 to 1 maps to pixels 0 to width, so x/w = 0 with a width of 100
      // lands on pixel 50; x/w = 1 falls out at px = width.
      const double px = std::floor((x / w + 1) / 2 * width), py = std::floor((y / w + 1) / 2 * height);
      if (px >= 0 && px < width && py >= 0 && py < height) {
        const auto k = static_cast<std::size_t>(py) * static_cast<std::size_t>(width) + static_cast<std::size_t>(px);
        // The first point on a pixel is kept, and every later point on that pixel is dropped.
        keep = !taken[k];
        taken[k] = true;
      }
    }
    if (keep) kept.insert(kept.end(), {static_cast<float>(p[0]), static_cast<float>(p[1]), static_cast<float>(p[2])});
  }
  return kept;
}

// ---- shapes ----

LineStrips wire_globe(int n) {
  // Holding n to at least 1 keeps the step finite and gives at least one ring and two
  // half-meridians.
  n = std::max(n, 1);
  const double step = kPi / n;
  LineStrips g;
  auto point = [&](double x, double y, double z) {
    g.xyz.insert(g.xyz.end(), {static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)});
  };
  // Latitude rings at polar angles k step (k = 0 ... n, the angles below pi + step), each round t =
  // j step (j = 0 ... 2n, below 2 pi + step); counted in whole steps so rounding adds no ring.
  for (int k = 0; k <= n; ++k) {
    const double p = k * step;
    for (int j = 0; j <= 2 * n; ++j) {
      const double t = j * step;
      point(kGlobeRadius * std::sin(p) * std::cos(t), kGlobeRadius * std::cos(p), kGlobeRadius * std::sin(p) * std::sin(t));
    }
    // Each ring has 2n + 1 points; the last, at t = 2n step = 6.28, lands next to the first, so
    // the strip nearly closes the ring.
    g.counts.push_back(2 * n + 1);
  }
  // Half-meridians (t = 0 ... pi), turned about y by 180/n degrees each for 360 degrees: 2n of them.
  for (int m = 0; m < 2 * n; ++m) {
    const double phi = m * step;
    for (int j = 0; j <= n; ++j) {
      const double t = j * step;
      const double y = kGlobeRadius * std::cos(t), z = kGlobeRadius * std::sin(t);
      // The half-meridian (0, y, z) is turned about y by phi, so m = 0 lies in the y-z plane at x
      // = 0.
      point(z * std::sin(phi), y, z * std::cos(phi));
    }
    g.counts.push_back(n + 1);
  }
  return g;
}

std::vector<float> dashed_ring() {
  std::vector<float> xy;
  // k runs from 0 to 597 (597 x 0.0105 = 6.2685; 598 x 0.0105 = 6.279 is past the end), giving 598
  // points.
  for (int k = 0; k * 0.0105 <= 6.2705 + 1e-9; ++k) {
    const double a = k * 0.0105;
    xy.push_back(static_cast<float>(std::cos(a)));
    xy.push_back(static_cast<float>(std::sin(a)));
  }
  // An odd last point would have no partner to make a dash with; the 598 points made here form 299
  // dashes and none is dropped.
  if ((xy.size() / 2) % 2 == 1) xy.resize(xy.size() - 2);  // joined in pairs
  return xy;
}

// ---- screen 2 ----

std::vector<SearchCell> search_map_cells(int speed) {
  const int s = std::max(speed, 1);  // a speed of 0 or below would never leave the first row
  std::vector<SearchCell> cells;
  // Rows of b hold cells of a. At s = 10, a takes -179, -169, ... 161 (35 values), and cell (-169,
  // -179) reads grid index 10.
  for (int b = -179; b < 180 - s; b += s)
    for (int a = -179; a < 180 - s; a += s)
      cells.push_back({a, b, static_cast<std::size_t>(a + 179) + 360 * static_cast<std::size_t>(b + 179)});
  return cells;
}

SearchMapImage search_map_image(std::span<const double> grid, int speed) {
  const int s = std::max(speed, 1);
  SearchMapImage img;
  // This loop counts the cells per side with the same bounds that search_map_cells uses, so the
  // texture and the cell list agree.
  for (int a = -179; a < 180 - s; a += s) ++img.cells;
  while (img.texture_side < img.cells) img.texture_side *= 2;
  img.x0 = -179 / 180.0;
  // At s = 10, x1 = (-179 + 350) / 180 = 171/180; the texels past `cells` stay black and lie
  // outside x0 ... x1.
  img.x1 = (-179 + img.cells * s) / 180.0;
  const auto side = static_cast<std::size_t>(img.texture_side);
  img.rgb.assign(side * side * 3, 0);
  const auto byte = [](float v) { return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); };
  for (const SearchCell& cell : search_map_cells(s)) {
    // A grid that is too short makes its missing cells read 0, so they turn grey.
    const double v = cell.grid < grid.size() ? grid[cell.grid] : 0.0;
    const Rgb k = v > 0 ? elevation_ramp(v) : Rgb{0.5f, 0.5f, 0.5f};
    // Each cell's texel is recovered from its a and b: a = -169 at s = 10 is column 1.
    const auto i = static_cast<std::size_t>((cell.a + 179) / s), j = static_cast<std::size_t>((cell.b + 179) / s);
    std::uint8_t* p = &img.rgb[3 * (j * side + i)];
    p[0] = byte(k.r);
    p[1] = byte(k.g);
    p[2] = byte(k.b);
  }
  return img;
}

double calibration_ring_radius(std::optional<double> strip_top, std::span<const Rect> keep_clear) {
  constexpr double kGap = kRingAboveStrip;
  double r = 1.0;
  // The strip's top lies below the centre, so its distance is -strip_top; a top at -0.7 leaves r =
  // 0.65.
  if (strip_top) r = std::min(r, -*strip_top - kGap);
  // The square round the ring shrinks until it keeps the gap from every area: each shrinking can
  // only clear areas, so a pass that changes nothing ends it.
  for (bool changed = true; changed && r > 0.4;) {
    changed = false;
    for (const Rect& k : keep_clear) {
      // Areas wholly outside the square of half side r + gap do not limit the ring.
      if (k.x1 <= -r - kGap || k.x0 >= r + kGap || k.y1 <= -r - kGap || k.y0 >= r + kGap) continue;
      double fit = 0;  // the largest radius clear of k
      // An area wholly above or below the centre allows a radius that ends a gap short of its near
      // edge, for example 0.65 for an area starting at y = 0.7. Clearing it in x or in y is
      // enough, hence the max. An area that spans both axes leaves fit 0.
      if (k.y0 > 0) fit = k.y0 - kGap;
      else if (k.y1 < 0) fit = -k.y1 - kGap;
      if (k.x0 > 0) fit = std::max(fit, k.x0 - kGap);
      else if (k.x1 < 0) fit = std::max(fit, -k.x1 - kGap);
      if (fit < r) {
        r = fit;
        changed = true;
      }
    }
  }
  // An area across the centre drives r to 0, and the clamp lifts it back to 0.4.
  return std::clamp(r, 0.4, 1.0);
}

double square_marker(double v) { return std::clamp(v, -0.4, 0.4); }

// ---- texts and buttons ----

SideBoxes calibration_side_boxes(std::optional<double> strip_top, double view_top) {
  // Below the global buttons' bar (widened across the view while the strip is shown or a button is
  // hovered) and above the view's foot or the shown strip.
  const double top = std::min(kSideBoxY + kSideBoxHalf, view_top - kGlobalBarDepth - kRingAboveStrip);
  const double floor = strip_top ? *strip_top + kRingAboveStrip : -view_top + kRingAboveStrip;
  // The two boxes stack four half sides between top and floor. A top of 1.6 and a floor of -1 give
  // a half of 0.65 and a scale of 0.8125: the upper box spans 0.3 ... 1.6 and the lower one -1 ...
  // 0.3.
  const double half = std::clamp((top - floor) / 4, 0.1, kSideBoxHalf);
  SideBoxes b;
  b.scale = half / kSideBoxHalf;
  b.upper = {kSideBoxX - half, top - 2 * half, kSideBoxX + half, top};
  b.lower = {kSideBoxX - half, top - 4 * half, kSideBoxX + half, top - 2 * half};
  return b;
}

ScenePt side_box_marker(const SideBoxes& b, bool upper, const std::array<double, 3>& c) {
  const double h = b.half(), k = b.scale;
  // x is mirrored in both boxes; the upper box uses -cy and the lower one +cz, each scaled and
  // held to the box's half side.
  return {std::clamp(-c[0] * k, -h, h), std::clamp((upper ? -c[1] : c[2]) * k, -h, h)};
}

std::optional<std::array<double, 3>> side_box_centre(const SideBoxes& b, ScenePt p, const std::array<double, 3>& c) {
  // The upper box is tested first; the offset from the box's centre, divided by the scale, undoes
  // side_box_marker. With scale 0.5, a point 0.1 right of the centre gives x = -0.2.
  for (const bool upper : {true, false}) {
    const Rect& box = b.box(upper);
    if (!box.contains(p.x, p.y)) continue;
    const double u = (p.x - (box.x0 + box.x1) / 2) / b.scale, v = (p.y - (box.y0 + box.y1) / 2) / b.scale;
    if (upper) return std::array<double, 3>{-u, -v, c[2]};
    return std::array<double, 3>{-u, c[1], v};
  }
  return std::nullopt;
}

std::optional<double> calibration_view_floor(std::optional<double> strip_top) {
  if (!strip_top) return std::nullopt;
  return *strip_top + kRingAboveStrip;
}

ScreenTexts calibration_instructions(CalibrationScreen screen, int selection, int selections) {
  ScreenTexts t;
  switch (screen) {
    case CalibrationScreen::None:
      break;
    case CalibrationScreen::Bookmarks:
      // Lines with a dy of 1 or more form the lower block that wrap_instructions and
      // calibration_text_layout place apart; here every line stays in the upper block.
      t.size_factor = 1.5;
      t.lines = {{"Please create bookmarks of data and, then hold down the left Alt key, and right-mouse-click, to "
                  "select for use in mag-correction",
                  0.2, 0.08},
                 {"Left sphere = current data view, centre sphere = current bookmarked data, right sphere = bookmarked "
                  "data sets for mag correction",
                  0.2, 0.16},
                 {"Click the button below/centre when the sphere on the right has a good sphere of points with no "
                  "outliers",
                  0.2, 0.32}};
      break;
    case CalibrationScreen::Ellipsoid:
      t.size_factor = 1.5;
      // The last three lines (dy 2.5 ... 2.66) are the lower block, written near the view's foot.
      t.lines = {{"Now, you can use the mouse to rotate the spheres to check for sphericity", 0.2, 0.08},
                 {"Left shift + left mouse click within the central lined square to adjust the orientation of the "
                  "white line",
                  0.2, 0.16},
                 {"(so that it passes through the brightest points of the left sphere)", 0.5, 0.24},
                 {"This will force the system to adjust the aspect ratio of the ellipsoid, and show the result in the "
                  "sphere on the right",
                  0.2, 0.32},
                 {"Use mouse wheel to adjust the scale, left-shift + mousewheel to adjust colouring", 0.2, 0.4},
                 {"Click the top button above/centre when you are ready to apply the correction to the mag data", 0.2,
                  2.5},
                 {"or Right-click mouse to build a search/heat map - use left shift+LMB to adjust (blue = best "
                  "sphericity)",
                  0.2, 2.58},
                 {"Click the bottom button above/centre to create a synthetic sphere with which to align to your data "
                  "for data correction",
                  0.2, 2.66}};
      break;
    case CalibrationScreen::MultiSynth: {
      const std::vector<std::string> l = {
          "Please adjust the position of the sphere to replace the incomplete magnetometer data",
          "Shift key + 'mouse move' to adjust the sphere position in the perspective boxes. Ctrl and mousewheel to "
          "adjust sphere size",
          "Shift key + mousewheel to adjust synth sphere intensity",
          "Click the upper button to accept the selection's offset correction",
          "Ctrl + mousewheel on the upper button to flip through all selected mag spheres (" +
              std::to_string(selection + 1) + " of " + std::to_string(selections) + ")",
          "Click the lower button (or right-click) to cancel this operation", "Mousewheel adjusts main sphere radius"};
      // The lines follow each other a step of 0.08 apart from 0.08 on, all at dx 0.7.
      for (std::size_t i = 0; i < l.size(); ++i) t.lines.push_back({l[i], 0.7, 0.08 * static_cast<double>(i + 1)});
      break;
    }
    case CalibrationScreen::Synth: {
      const std::vector<std::string> l = {
          "Please adjust the position of the sphere to replace the incomplete magnetometer data",
          "Shift key to adjust the sphere in the perspective boxes. Ctrl and mousewheel to adjust sphere size",
          "Shift key + mousewheel to adjust synth sphere intensity",
          "Click the button to accept the sphere and use for magnetometer correction; right-click to leave without "
          "applying anything"};
      for (std::size_t i = 0; i < l.size(); ++i) t.lines.push_back({l[i], 0.7, 0.08 * static_cast<double>(i + 1)});
      break;
    }
  }
  return t;
}

namespace {

// `text` cut at blanks into pieces of at most `max_chars` characters (a longer word is cut).
std::vector<std::string> wrap_words(const std::string& text, std::size_t max_chars) {
  // A width of 0 would cut words into empty pieces without shortening them, and the loop at the
  // cut would never end.
  max_chars = std::max<std::size_t>(max_chars, 1);
  std::vector<std::string> out;
  std::string line;
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find(' ', at);
    if (end == std::string::npos) end = text.size();
    std::string word = text.substr(at, end - at);
    at = end + 1;
    // Runs of blanks give empty words, which are skipped.
    if (word.empty()) continue;
    if (!line.empty() && line.size() + 1 + word.size() <= max_chars) {
      line += ' ';
      line += word;
      continue;
    }
    if (!line.empty()) out.push_back(line);
    // A word longer than the width is cut into full pieces, and its rest starts the next line:
    // "abcdefg" at 3 gives "abc", "def" and then "g" carried on.
    while (word.size() > max_chars) {
      out.push_back(word.substr(0, max_chars));
      word.erase(0, max_chars);
    }
    line = word;
  }
  // An empty text still yields one empty piece, so every input line keeps its place.
  if (!line.empty() || out.empty()) out.push_back(line);
  return out;
}

}  // namespace

ScreenTexts wrap_instructions(const ScreenTexts& t, double left, double right, double font_size) {
  constexpr double kCharStep = 0.12, kLowerBlock = 1.0;
  const double char_width = kCharStep * font_size * t.size_factor;
  std::vector<std::vector<std::string>> pieces;
  int lower_extra = 0;
  for (const InstructionLine& l : t.lines) {
    const double room = right - (left + l.dx);
    // At least one character per piece, even when the room is narrower than one character.
    const auto max_chars = char_width > 0 && room > char_width ? static_cast<std::size_t>(room / char_width) : std::size_t{1};
    pieces.push_back(wrap_words(l.text, max_chars));
    // The lower block's extra pieces are counted beforehand to move the block up by them.
    if (l.dy >= kLowerBlock) lower_extra += static_cast<int>(pieces.back().size()) - 1;
  }
  ScreenTexts out;
  out.size_factor = t.size_factor;
  double shift = 0;
  bool lower = false;
  for (std::size_t i = 0; i < t.lines.size(); ++i) {
    const InstructionLine& l = t.lines[i];
    if (!lower && l.dy >= kLowerBlock) {
      lower = true;
      // On reaching the lower block, the carried shift is replaced by minus its extra pieces. Over
      // the block the shift climbs back to 0, so its last piece stays at its own dy.
      shift = -kInstructionLineStep * lower_extra;
    }
    for (const std::string& piece : pieces[i]) {
      out.lines.push_back({piece, l.dx, l.dy + shift});
      shift += kInstructionLineStep;
    }
    // Only a line's extra pieces push the lines below it. In the upper block a line at 0.08 cut in
    // two gives pieces at 0.08 and 0.16, and the next line at 0.16 moves to 0.24.
    shift -= kInstructionLineStep;
  }
  return out;
}

namespace {

// The next piece of words[at...] of at most `max_chars` characters (a longer word is cut), the
// words taken moved past.
std::string next_piece(std::vector<std::string>& words, std::size_t& at, std::size_t max_chars) {
  max_chars = std::max<std::size_t>(max_chars, 1);
  std::string piece;
  while (at < words.size()) {
    std::string& word = words[at];
    // A word too long for the width is cut only when it opens a piece; its rest stays at `at` for
    // the next call.
    if (piece.empty() && word.size() > max_chars) {
      piece = word.substr(0, max_chars);
      word.erase(0, max_chars);
      return piece;
    }
    // The word that does not fit is left at `at` to open the next piece; once the words run out
    // the piece returned is empty.
    if (!piece.empty() && piece.size() + 1 + word.size() > max_chars) break;
    if (!piece.empty()) piece += ' ';
    piece += word;
    ++at;
  }
  return piece;
}

std::vector<std::string> words_of(const std::string& text) {
  std::vector<std::string> out;
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find(' ', at);
    if (end == std::string::npos) end = text.size();
    // Empty runs between blanks give no word.
    if (end > at) out.push_back(text.substr(at, end - at));
    at = end + 1;
  }
  return out;
}

}  // namespace

std::vector<PlacedLine> calibration_text_layout(const ScreenTexts& raw, const std::string& spread, double xl0, double yt0,
                                                double font_size, double floor, std::optional<double> right,
                                                std::span<const Rect> buttons) {
  constexpr double kLowerBlock = 1.0, kCharStep = 0.12;
  // The right end by default lies 0.05 inside -xl0, the mirror of the left edge.
  const double left = xl0 + 0.08, end = right ? *right : -xl0 - 0.05;
  const double size = raw.size_factor * font_size, char_width = kCharStep * size;
  // The wrapped copy serves only the lower block; the upper block is cut piece by piece below,
  // against the buttons.
  const ScreenTexts t = wrap_instructions(raw, left, end, font_size);
  std::vector<PlacedLine> out;
  double lowest = 0, lower_first = -1, lower_last = 0;  // the upper block's last dy; the lower block's
  // The upper block piece by piece: a piece that would lie on a view button (its letters' tails
  // included) ends left of it (the buttons stood on the last lines of the ellipsoid screen), and
  // each later piece pushes the lines below it down a step.
  double shift = 0;
  for (const InstructionLine& l : raw.lines) {
    if (l.dy >= kLowerBlock) continue;
    std::vector<std::string> words = words_of(l.text);
    std::size_t at = 0;
    // The loop runs at least once, so an empty line still writes an empty piece and keeps its
    // step.
    for (bool first = true; first || at < words.size(); first = false) {
      // Every later piece adds a step that carries over to the upper lines that follow.
      if (!first) shift += kInstructionLineStep;
      const double dy = l.dy + shift, y = yt0 - 0.1 - dy;
      // Only the band's height matters here: with empty text its x extent is a single point.
      const Rect band = placed_line_rect({"", left + l.dx, y}, size);
      double line_end = end;
      for (const Rect& b : buttons)
        if (band.y0 < b.y1 && band.y1 > b.y0 && b.x0 < line_end)
          line_end = std::min(line_end, b.x0 - kRingAboveStrip);
      const double room = line_end - (left + l.dx);
      const auto max_chars = char_width > 0 && room > char_width ? static_cast<std::size_t>(room / char_width) : std::size_t{1};
      out.push_back({next_piece(words, at, max_chars), left + l.dx, y});
      lowest = std::max(lowest, dy);
    }
  }
  for (const InstructionLine& l : t.lines) {
    if (l.dy < kLowerBlock) continue;
    if (lower_first < 0) lower_first = l.dy;
    lower_last = std::max(lower_last, l.dy);
  }
  double above = lowest;  // the dy of the last line written above the lower block
  if (!spread.empty()) {
    // Ended left of the buttons: the long figures after a refused step ran under them.
    ScreenTexts one;
    one.size_factor = t.size_factor;
    one.lines.push_back({spread, 0, 0});
    const double dy = lowest + 2 * kInstructionLineStep;
    for (const InstructionLine& l : wrap_instructions(one, xl0 + 0.28, -kViewButtonHalfWidth - 0.1, font_size).lines) {
      out.push_back({l.text, xl0 + 0.28, yt0 - 0.1 - dy - l.dy});
      // The spread's last line becomes the line the lifted lower block must stay a step below.
      above = dy + l.dy;
    }
  }
  // The lower block over the strip: lifted to a step above the strip's top, as far as the lines
  // above leave room. Lifted, it reaches up beside the central square: its lines then end left of
  // the square and of the lines through it.
  double lift = 0;
  ScreenTexts lower = t;
  // Lift only when the lowest lower line would lie below one step above the floor; the block is
  // then wrapped again at kLiftedLinesRight, which can add pieces, so its first and last dy are
  // recomputed.
  if (lower_first >= 0 && (yt0 - 0.1 - lower_last) - (floor + kInstructionLineStep) < 0) {
    ScreenTexts raw_lower;
    raw_lower.size_factor = raw.size_factor;
    for (const InstructionLine& l : raw.lines)
      if (l.dy >= kLowerBlock) raw_lower.lines.push_back(l);
    lower = wrap_instructions(raw_lower, left, kLiftedLinesRight, font_size);
    lower_first = -1;
    lower_last = 0;
    for (const InstructionLine& l : lower.lines) {
      if (lower_first < 0) lower_first = l.dy;
      lower_last = std::max(lower_last, l.dy);
    }
    const double want = (yt0 - 0.1 - lower_last) - (floor + kInstructionLineStep);
    // The lift covers the shortfall but not more than the room above the block: a shortfall of 0.3
    // with the block at 2.5 and the lines above ending at 0.4 gives 0.3; with no room the lift is
    // 0.
    if (want < 0) lift = std::min(-want, std::max(0.0, lower_first - (above + kInstructionLineStep)));
  }
  for (const InstructionLine& l : lower.lines)
    if (l.dy >= kLowerBlock) out.push_back({l.text, left + l.dx, yt0 - 0.1 - l.dy + lift});
  return out;
}

int calibration_view_buttons(CalibrationScreen screen) {
  switch (screen) {
    case CalibrationScreen::Ellipsoid:
    case CalibrationScreen::MultiSynth:
      // These counts match the view buttons that calibration_view_button places, numbered from 0.
      return 2;
    case CalibrationScreen::Bookmarks:
    case CalibrationScreen::Synth:
      return 1;
    case CalibrationScreen::None:
      break;
  }
  return 0;
}

Rect calibration_view_button(double yt0, int i, bool hovered) {
  // Button 0 stands 0.65 below the view's top and every other index 0.73 below, both centred at x
  // = 0.
  return button_rect(0, yt0 - (i == 0 ? 0.65 : 0.73), kViewButtonHalfWidth, kViewButtonHalfHeight, hovered);
}

Rect placed_line_rect(const PlacedLine& l, double size) {
  // The width counts one glyph advance per character at this size.
  return {l.x, l.y - kTextTailDepth * size, l.x + static_cast<double>(l.text.size()) * kGlyphAdvance * size,
          l.y + kGlyphGridHeight / kGlyphGridUnitsPerSize * size};
}

}  // namespace trevant
