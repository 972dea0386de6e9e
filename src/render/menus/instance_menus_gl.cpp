#include "render/menus/instance_menus_gl.h"

#include <GL/gl.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/app.h"
#include "render/frame/font.h"
#include "render/frame/font_gl.h"
#include "render/frame/frame_gl.h"
#include "render/frame/frame_rules.h"
#include "render/frame/frame_setup.h"
#include "render/frame/frame_setup_gl.h"
#include "render/frame/scene_panels_gl.h"
#include "render/frame/scene_places.h"
#include "render/frame/widgets_gl.h"
#include "vis3d/builders/builders_state.h"
#include "vis3d/model/vis_model_state.h"
#include "vis3d/model/visualisation.h"

namespace trevant {
namespace {

void set_colour(Rgb c) { glColor3f(c.r, c.g, c.b); }

// Rows without effect: grey text and outline, no state button.
constexpr Rgb kDimmedRow{0.35f, 0.35f, 0.35f};
bool dimmed(const MenuRow& r) { return !r.no_effect.empty(); }

// Appends the row's text, left-aligned in its bar, the capital height halved about the bar's
// centre line.
void append_row_text(const WidgetContext& w, const MenuRow& r) {
  const double cap_height = kGlyphGridHeight / kGlyphGridUnitsPerSize * kMenuFontSize;
  append_text(w.font, *w.buffers, fitted_menu_text(r.text), r.box.cx - r.box.corner_x, r.box.cy - cap_height / 2,
              kOverlayZ, kMenuFontSize);
}

// The texts go in four passes, one colour each: headers, the lit row, the other rows, rows
// without effect.
constexpr int kTextPasses = 4;
int text_pass(const MenuRow& r) {
  if (r.header) return 0;
  if (dimmed(r)) return 3;
  return r.lit ? 1 : 2;
}

// The bar's fill as triangles across it between the outline's upper and lower chains, each from
// left to right: the same outline, so the same pixels, as fill_rounded's fan from the centre,
// whose long thin triangles the software renderer tests over many more pixels (the fans took
// about half of a menu frame).
void fill_bar(const RoundedBox& b, double z) {
  const Outline o = rounded_outline(b);
  std::vector<ScenePt> upper, lower;
  for (int i = 0; i + 1 < o.count; ++i) {  // the last point closes the outline
    const ScenePt& p = o.points[static_cast<std::size_t>(i)];
    (p.y > b.cy ? upper : lower).push_back(p);
  }
  std::reverse(lower.begin(), lower.end());
  if (upper.empty() || lower.empty()) return;
  glBegin(GL_TRIANGLES);
  std::size_t i = 0, j = 0;
  auto put = [z](const ScenePt& p) { glVertex3d(p.x, p.y, z); };
  while (i + 1 < upper.size() || j + 1 < lower.size()) {
    put(upper[i]);
    put(lower[j]);
    if (j + 1 >= lower.size() || (i + 1 < upper.size() && upper[i + 1].x <= lower[j + 1].x))
      put(upper[++i]);
    else
      put(lower[++j]);
  }
  glEnd();
}

bool g_kept_text = true;
int g_rows_from_pixels = 0;

// The menu's text geometry, kept from one frame to the next until a row's text, place or pass
// changes: per pass the glyphs' strokes as the end points of separate line segments (x, y, z
// each), drawn in one call. Redrawing 1,300 characters stroke by stroke every frame cost more than
// the rest of the menu.
struct KeptMenuText {
  struct Row {
    std::string_view text;  // fitted_menu_text of the row's text
    double x = 0, y = 0;
    int pass = 0;
    bool operator==(const Row&) const = default;
  };
  std::vector<std::string> texts;  // the rows' texts the views above look at
  std::vector<Row> rows;
  const std::int32_t* font = nullptr;
  std::array<std::vector<double>, kTextPasses> ends;
  // Per row the box around its strokes' end points in scene units (x0 > x1 for a row without
  // strokes), and its segments' end points: `count` from `first` in its pass's array.
  std::vector<Rect> bounds;
  struct Span {
    int pass = 0;
    std::size_t first = 0, count = 0;
  };
  std::vector<Span> spans;

  static Row row_of(const MenuRow& r) {
    const double cap_height = kGlyphGridHeight / kGlyphGridUnitsPerSize * kMenuFontSize;
    return {fitted_menu_text(r.text), r.box.cx - r.box.corner_x, r.box.cy - cap_height / 2, text_pass(r)};
  }
  bool holds(const WidgetContext& w, std::span<const MenuRow> now) const {
    if (font != w.font.data.data() || now.size() != rows.size()) return false;
    for (std::size_t k = 0; k < now.size(); ++k)
      if (!(row_of(now[k]) == rows[k])) return false;
    return true;
  }
  // The strokes each pass appends to the text buffers (as the stroke-by-stroke drawing does),
  // split into segments.
  void make(const WidgetContext& w, std::span<const MenuRow> now) {
    font = w.font.data.data();
    texts.clear();
    rows.clear();
    for (const MenuRow& r : now) texts.emplace_back(fitted_menu_text(r.text));
    for (std::size_t k = 0; k < now.size(); ++k) {
      Row row = row_of(now[k]);
      row.text = texts[k];
      rows.push_back(row);
    }
    bounds.assign(now.size(), Rect{1, 1, 0, 0});
    spans.assign(now.size(), Span{});
    for (int pass = 0; pass < kTextPasses; ++pass) {
      TextBuffers& b = *w.buffers;
      b.reset();
      // The strokes of row k are strokes first_stroke[k] ... first_stroke[k + 1] of the pass.
      std::vector<std::size_t> pass_rows;
      std::vector<std::int64_t> first_stroke;
      for (std::size_t k = 0; k < now.size(); ++k) {
        if (text_pass(now[k]) != pass) continue;
        const std::int64_t from = b.main_array_pointer;
        pass_rows.push_back(k);
        first_stroke.push_back(b.strip_counter);
        append_row_text(w, now[k]);
        const double* q = b.alpha_numeric_draw_list.data();
        for (std::int64_t i = from; i < b.main_array_pointer; ++i) {
          const double x = q[3 * i], y = q[3 * i + 1];
          Rect& box = bounds[k];
          if (i == from) box = {x, y, x, y};
          box = {std::min(box.x0, x), std::min(box.y0, y), std::max(box.x1, x), std::max(box.y1, y)};
        }
      }
      first_stroke.push_back(b.strip_counter);
      std::vector<double>& out = ends[static_cast<std::size_t>(pass)];
      out.clear();
      // Where each stroke's segments start in `out` (end points, three values each).
      const auto strokes = static_cast<std::size_t>(std::max<std::int64_t>(b.strip_counter, 0));
      std::vector<std::size_t> stroke_start(strokes + 1, 0);
      const double* p = b.alpha_numeric_draw_list.data();
      std::size_t first = 0;
      const auto points = static_cast<std::size_t>(b.main_array_pointer);
      std::int64_t s = 0;
      for (; s < b.strip_counter; ++s) {
        stroke_start[static_cast<std::size_t>(s)] = out.size() / 3;
        const std::int32_t n = b.alpha_numeric_draw_list_strips[static_cast<std::size_t>(s)];
        if (n <= 0) continue;
        if (first + static_cast<std::size_t>(n) > points) break;
        for (std::size_t i = first; i + 1 < first + static_cast<std::size_t>(n); ++i)
          out.insert(out.end(), p + 3 * i, p + 3 * i + 6);
        first += static_cast<std::size_t>(n);
      }
      for (; s <= b.strip_counter; ++s) stroke_start[static_cast<std::size_t>(s)] = out.size() / 3;
      for (std::size_t r = 0; r < pass_rows.size(); ++r) {
        const std::size_t from = stroke_start[static_cast<std::size_t>(first_stroke[r])];
        spans[pass_rows[r]] = {pass, from, stroke_start[static_cast<std::size_t>(first_stroke[r + 1])] - from};
      }
    }
  }
};

KeptMenuText& kept_menu_text() {
  static KeptMenuText kept;
  return kept;
}

// Where the current matrices and viewport put scene points: window pixels from the lower left
// corner, as glReadPixels counts them.
struct WindowMap {
  std::array<GLint, 4> viewport{};
  std::array<GLdouble, 16> projection{}, modelview{};
  bool operator==(const WindowMap&) const = default;
  static WindowMap current() {
    WindowMap m;
    glGetIntegerv(GL_VIEWPORT, m.viewport.data());
    glGetDoublev(GL_PROJECTION_MATRIX, m.projection.data());
    glGetDoublev(GL_MODELVIEW_MATRIX, m.modelview.data());
    return m;
  }
  ScenePt to_window(double x, double y, double z) const {
    double eye[4], clip[4];
    for (int r = 0; r < 4; ++r)
      eye[r] = modelview[r] * x + modelview[4 + r] * y + modelview[8 + r] * z + modelview[12 + r];
    for (int r = 0; r < 4; ++r)
      clip[r] = projection[r] * eye[0] + projection[4 + r] * eye[1] + projection[8 + r] * eye[2] +
                projection[12 + r] * eye[3];
    const double w = clip[3] != 0 ? clip[3] : 1;
    return {viewport[0] + (clip[0] / w + 1) / 2 * viewport[2], viewport[1] + (clip[1] / w + 1) / 2 * viewport[3]};
  }
};

// The menu's texts as the pixels a frame drew them with, put back in the frames after it. After
// a frame has drawn a row's text from the kept geometry, the rectangle of pixels around its
// strokes is read back; the rectangle lies inside the row's bar, where the bar's opaque fill hides
// everything drawn before it, so it holds only what the menu itself draws there (bar, outlines,
// state button, text). While the row's look and its neighbours' (whose outlines lie close) stay
// as they were, and the colours and the view too, frames put those pixels back, all rows' in one
// texture drawn as quads at the same whole pixels without blending: the same pixels as drawing
// the strokes again, where the software renderer smooths about 6,500 text segments a frame
// otherwise. A row that changes (the pointer moving onto another row) is drawn and read back
// alone. The texture lives only during the frame's drawing (made and freed as the frame's other
// images are), so no GL object outlives its context.
struct KeptMenuPixels {
  // Everything the menu draws into a row's rectangle.
  struct Look {
    std::string text;
    double cx = 0, cy = 0, corner_x = 0, corner_y = 0, radius = 0;
    bool header = false, lit = false, dimmed = false, held = false, chosen = false, delete_ = false;
    bool operator==(const Look&) const = default;
  };
  // What every row's pixels depend on besides its look.
  struct Shared {
    Rgb text{};
    int text_scheme = 0;
    const std::int32_t* font = nullptr;
    WindowMap map;
    bool operator==(const Shared&) const = default;
  };
  // A rectangle in window pixels (lower left corner and size) and its place in the texture.
  struct Piece {
    int x = 0, y = 0, w = 0, h = 0;
    int tx = 0, ty = 0;
  };
  struct Row {
    std::optional<Look> look;  // the look its pixels were read with; none: not yet drawn
    bool taken = false;        // false: its strokes reach past its bar's fill, or it has none
    Piece piece;
    std::vector<std::uint8_t> rgba;  // piece.w x piece.h, four bytes a pixel
  };
  Shared shared;
  std::vector<Row> rows;
  // The texture of every taken row, made again after a read.
  bool texture_stale = true;
  int texture_w = 0, texture_h = 0;
  std::vector<std::uint8_t> texture;

  static Look look_of(const MenuRow& r) {
    const bool delete_ = r.table_entry != nullptr && r.table_entry->hover == &InstanceMenuFlags::which_3d_delete_ready;
    return {std::string(fitted_menu_text(r.text)), r.box.cx, r.box.cy, r.box.corner_x, r.box.corner_y,
            r.box.radius, r.header, r.lit, dimmed(r), r.held, r.chosen, delete_};
  }
  static Shared shared_of(const WidgetContext& w) {
    return {w.text, w.text_scheme, w.font.data.data(), WindowMap::current()};
  }

  // Which rows' pixels can be put back in a frame drawing `now`; forgets every row when the
  // colours, the view or the number of rows changed.
  std::vector<bool> reusable(const WidgetContext& w, std::span<const MenuRow> now) {
    Shared s = shared_of(w);
    if (!(s == shared) || rows.size() != now.size()) {
      shared = std::move(s);
      rows.assign(now.size(), Row{});
      texture_stale = true;
    }
    std::vector<bool> same(now.size()), out(now.size());
    for (std::size_t k = 0; k < now.size(); ++k) same[k] = rows[k].look && *rows[k].look == look_of(now[k]);
    for (std::size_t k = 0; k < now.size(); ++k)
      out[k] = rows[k].taken && same[k] && (k == 0 || same[k - 1]) && (k + 1 == now.size() || same[k + 1]);
    return out;
  }

  // Whether the pixel centres of the rectangle lie at least half a pixel inside the bar's filled
  // outline (convex), in window pixels.
  static bool inside_bar(const Piece& p, const RoundedBox& box, const WindowMap& m) {
    const Outline o = rounded_outline(box);
    std::vector<ScenePt> corners;
    for (int i = 0; i + 1 < o.count; ++i) {
      const ScenePt& q = o.points[static_cast<std::size_t>(i)];
      corners.push_back(m.to_window(q.x, q.y, kOverlayZ));
    }
    if (corners.size() < 3) return false;
    double area = 0;
    for (std::size_t i = 0; i < corners.size(); ++i) {
      const ScenePt& a = corners[i];
      const ScenePt& b = corners[(i + 1) % corners.size()];
      area += a.x * b.y - b.x * a.y;
    }
    const double turn = area < 0 ? -1 : 1;
    const ScenePt centres[4] = {{p.x + 0.5, p.y + 0.5}, {p.x + p.w - 0.5, p.y + 0.5}, {p.x + 0.5, p.y + p.h - 0.5},
                                {p.x + p.w - 0.5, p.y + p.h - 0.5}};
    for (std::size_t i = 0; i < corners.size(); ++i) {
      const ScenePt& a = corners[i];
      const ScenePt& b = corners[(i + 1) % corners.size()];
      const double length = std::hypot(b.x - a.x, b.y - a.y);
      if (length < 1e-9) continue;
      for (const ScenePt& c : centres)
        if (turn * ((b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x)) / length < 0.5) return false;
    }
    return true;
  }

  // Reads back the rectangle of row k's text, just drawn from `text` (the row stays untaken when
  // its strokes reach past its bar's filled part or out of the view, or it has none).
  void take(std::size_t k, const MenuRow& r, const KeptMenuText& text) {
    Row& row = rows[k];
    row.look = look_of(r);
    row.taken = false;
    row.rgba.clear();
    texture_stale = true;
    const Rect& b = text.bounds[k];
    if (b.x0 > b.x1) return;
    const WindowMap& m = shared.map;
    // Smoothed strokes colour the pixels whose centres lie up to a little more than a pixel from
    // their lines (1.0 to 1.3 under the software renderer); two pixels leave room.
    constexpr double kReach = 2.0;
    const ScenePt lo = m.to_window(b.x0, b.y0, kOverlayZ), hi = m.to_window(b.x1, b.y1, kOverlayZ);
    Piece p;
    // The pixels whose centres lie within the reach of the strokes' box.
    p.x = static_cast<int>(std::ceil(std::min(lo.x, hi.x) - kReach - 0.5));
    p.y = static_cast<int>(std::ceil(std::min(lo.y, hi.y) - kReach - 0.5));
    p.w = static_cast<int>(std::floor(std::max(lo.x, hi.x) + kReach - 0.5)) + 1 - p.x;
    p.h = static_cast<int>(std::floor(std::max(lo.y, hi.y) + kReach - 0.5)) + 1 - p.y;
    if (!inside_bar(p, r.box, m) || p.x < m.viewport[0] || p.y < m.viewport[1] ||
        p.x + p.w > m.viewport[0] + m.viewport[2] || p.y + p.h > m.viewport[1] + m.viewport[3])
      return;
    row.piece = p;
    row.rgba.resize(4 * static_cast<std::size_t>(p.w) * static_cast<std::size_t>(p.h));
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    glPixelStorei(GL_PACK_SKIP_ROWS, 0);
    glPixelStorei(GL_PACK_SKIP_PIXELS, 0);
    glReadPixels(p.x, p.y, p.w, p.h, GL_RGBA, GL_UNSIGNED_BYTE, row.rgba.data());
    row.taken = true;
  }

  // Places every taken row's pixels on shelves of a square-ish texture.
  void make_texture() {
    texture_stale = false;
    int widest = 0, area = 0;
    for (const Row& r : rows)
      if (r.taken) widest = std::max(widest, r.piece.w), area += r.piece.w * r.piece.h;
    texture_w = 1;
    while (texture_w < widest || texture_w * texture_w < area) texture_w *= 2;
    int x = 0, y = 0, shelf = 0;
    for (Row& r : rows) {
      if (!r.taken) continue;
      if (x + r.piece.w > texture_w) x = 0, y += shelf, shelf = 0;
      r.piece.tx = x, r.piece.ty = y;
      x += r.piece.w, shelf = std::max(shelf, r.piece.h);
    }
    texture_h = 1;
    while (texture_h < y + shelf) texture_h *= 2;
    texture.assign(4 * static_cast<std::size_t>(texture_w) * static_cast<std::size_t>(texture_h), 0);
    for (const Row& r : rows) {
      if (!r.taken) continue;
      const Piece& p = r.piece;
      for (int line = 0; line < p.h; ++line)
        std::copy_n(r.rgba.begin() + 4 * static_cast<std::ptrdiff_t>(line) * p.w, 4 * p.w,
                    texture.begin() + 4 * (static_cast<std::ptrdiff_t>(p.ty + line) * texture_w + p.tx));
    }
  }

  // Puts the pixels of the rows marked in `which` back: colour and alpha as read, the depth
  // buffer as the bars left it.
  void draw(const std::vector<bool>& which) {
    if (std::find(which.begin(), which.end(), true) == which.end()) return;
    if (texture_stale) make_texture();
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
    glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, texture_w, texture_h, 0, GL_RGBA, GL_UNSIGNED_BYTE, texture.data());
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    glPushAttrib(GL_ENABLE_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_TEXTURE_2D);
    glDisable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    // Whole window pixels: a quad's edges on pixel edges, each pixel centre on its texel's centre.
    const WindowMap& m = shared.map;
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glOrtho(m.viewport[0], m.viewport[0] + m.viewport[2], m.viewport[1], m.viewport[1] + m.viewport[3], -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    const double sw = 1.0 / texture_w, sh = 1.0 / texture_h;
    glBegin(GL_QUADS);
    for (std::size_t k = 0; k < rows.size(); ++k) {
      if (!which[k]) continue;
      const Piece& p = rows[k].piece;
      glTexCoord2d(p.tx * sw, p.ty * sh);
      glVertex2i(p.x, p.y);
      glTexCoord2d((p.tx + p.w) * sw, p.ty * sh);
      glVertex2i(p.x + p.w, p.y);
      glTexCoord2d((p.tx + p.w) * sw, (p.ty + p.h) * sh);
      glVertex2i(p.x + p.w, p.y + p.h);
      glTexCoord2d(p.tx * sw, (p.ty + p.h) * sh);
      glVertex2i(p.x, p.y + p.h);
    }
    glEnd();
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopAttrib();
    glBindTexture(GL_TEXTURE_2D, 0);
    glDeleteTextures(1, &name);
  }
};

KeptMenuPixels& kept_menu_pixels() {
  static KeptMenuPixels kept;
  return kept;
}

}  // namespace

std::vector<MenuRow> engaged_menu_rows(const App& app, double half_width) {
  return engaged_instance_menu_rows(app, half_width);
}

void draw_menu_rows(const WidgetContext& w, std::span<const MenuRow> rows) {
  // In passes of one kind each, so the driver batches a pass into a few draws: the bars, their
  // outlines, the held rows' outlines, the state buttons, then the texts by colour.
  const double z = kOverlayZ;
  const bool white = w.text_scheme == 5;
  const Rgb text = white ? Rgb{1, 1, 1} : w.text;
  const Rgb accent = white ? Rgb{1, 1, 1} : swapped(w.text);
  const Rgb button_colour = frame_button_colour(w.text_scheme);
  glLineWidth(1.0f);
  for (const MenuRow& r : rows) {
    set_colour(r.header ? kMenuHeaderBar : r.lit && !dimmed(r) ? accent : kMenuLineBar);
    if (g_kept_text)
      fill_bar(r.box, z);
    else
      fill_rounded(r.box, z);
  }
  set_colour(accent);
  for (const MenuRow& r : rows)
    if (!r.header && !r.lit && !dimmed(r)) outline_rounded(r.box, z);
  set_colour(kDimmedRow);
  for (const MenuRow& r : rows)
    if (dimmed(r)) outline_rounded(r.box, z);
  glLineWidth(3.0f);
  glColor4f(kTrackingMagenta.r, kTrackingMagenta.g, kTrackingMagenta.b, kTrackingMagenta.a);
  for (const MenuRow& r : rows)
    if (!r.header && r.held) outline_rounded(r.box, z);
  glLineWidth(1.0f);
  // The state button at the bar's right end: lit, held and chosen as the toolkit's buttons are.
  for (const MenuRow& r : rows) {
    if (r.header || dimmed(r)) continue;
    const ScenePt b = menu_state_button(r);
    const bool delete_ = r.table_entry != nullptr && r.table_entry->hover == &InstanceMenuFlags::which_3d_delete_ready;
    button(w, z, false, button_colour, r.lit, b.x, b.y, kMenuStateButtonHalfSize, kMenuStateButtonHalfSize, delete_,
           r.chosen, r.held, false, false);
  }
  glLineWidth(1.0f);
  if (w.buffers == nullptr) return;
  const Rgb colours[kTextPasses] = {Rgb{1, 1, 0}, Rgb{0, 0, 0}, text, kDimmedRow};
  if (!g_kept_text) {
    g_rows_from_pixels = 0;
    for (int pass = 0; pass < kTextPasses; ++pass) {
      w.buffers->reset();
      for (const MenuRow& r : rows)
        if (text_pass(r) == pass) append_row_text(w, r);
      set_colour(colours[pass]);
      draw_text_buffers(*w.buffers, 0, 1, 2, 1, 1, 1);
    }
    return;
  }
  KeptMenuPixels& pixels = kept_menu_pixels();
  const std::vector<bool> reused = pixels.reusable(w, rows);
  pixels.draw(reused);
  g_rows_from_pixels = static_cast<int>(std::count(reused.begin(), reused.end(), true));
  if (g_rows_from_pixels == static_cast<int>(rows.size())) return;
  KeptMenuText& kept = kept_menu_text();
  if (!kept.holds(w, rows)) kept.make(w, rows);
  // The other rows' texts from the kept geometry: by pass, each pass's rows in one call when none
  // of them is put back.
  glEnableClientState(GL_VERTEX_ARRAY);
  for (int pass = 0; pass < kTextPasses; ++pass) {
    const std::vector<double>& ends = kept.ends[static_cast<std::size_t>(pass)];
    if (ends.empty()) continue;
    set_colour(colours[pass]);
    glVertexPointer(3, GL_DOUBLE, 0, ends.data());
    if (g_rows_from_pixels == 0) {
      glDrawArrays(GL_LINES, 0, static_cast<GLsizei>(ends.size() / 3));
      continue;
    }
    for (std::size_t k = 0; k < rows.size(); ++k) {
      const KeptMenuText::Span& span = kept.spans[k];
      if (reused[k] || span.pass != pass || span.count == 0) continue;
      glDrawArrays(GL_LINES, static_cast<GLint>(span.first), static_cast<GLsizei>(span.count));
    }
  }
  glDisableClientState(GL_VERTEX_ARRAY);
  for (std::size_t k = 0; k < rows.size(); ++k)
    if (!reused[k]) pixels.take(k, rows[k], kept);
}

void set_kept_menu_text(bool on) { g_kept_text = on; }
int menu_rows_from_kept_pixels() { return g_rows_from_pixels; }

void instance_menus_layer(const render_frame_inputs& in, RenderOutputs& out) {
  const App& app = in.app;
  if (!app.vis3d.opengl_new_system_enable || magnetometer_screen_open(app)) return;
  const double half_width = scene_half_width(in.opengl_3d_width_val, in.opengl_3d_height_val);
  const std::vector<MenuRow> rows = engaged_menu_rows(app, half_width);
  if (rows.empty()) return;
  TextBuffers buffers = frame_text_buffers(out);
  const WidgetContext w = frame_widget_context(in, buffers);
  ReSizeGLScene(in.opengl_3d_width_val, in.opengl_3d_height_val);
  {
    LayerDrawingState drawing;
    draw_menu_rows(w, rows);
    // A hovered row without effect says so on the second help line of the global buttons; a
    // supplied row with help writes it there.
    const ScenePt o = global_button_origin(in.opengl_3d_width_val, in.opengl_3d_height_val);
    for (const MenuRow& r : rows) {
      if (r.lit && dimmed(r)) text_at(w, no_effect_help(r.no_effect), o.x + 0.9, o.y - 0.1, kOverlayZ, kMenuFontSize, w.text);
      else if (r.lit && !r.help.empty()) text_at(w, r.help, o.x + 0.9, o.y - 0.1, kOverlayZ, kMenuFontSize, w.text);
    }
  }
  store_text_counters(buffers, out);
}

void install_instance_menus(App& app) {
  for (RenderLayer& layer : app.render.render_layers)
    if (layer.name == "instance_menus" && !layer.draw) layer.draw = instance_menus_layer;
}

}  // namespace trevant
