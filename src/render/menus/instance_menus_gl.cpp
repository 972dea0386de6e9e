#include "render/menus/instance_menus_gl.h"

#include <GL/gl.h>

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "app/app.h"
#include "render/frame/font.h"
#include "render/frame/font_gl.h"
#include "render/frame/frame_gl.h"
#include "render/frame/frame_rules.h"
#include "render/frame/frame_setup.h"
#include "render/frame/frame_setup_gl.h"
#include "render/frame/scene_panels_gl.h"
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

bool g_kept_text = true;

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
    for (int pass = 0; pass < kTextPasses; ++pass) {
      TextBuffers& b = *w.buffers;
      b.reset();
      for (const MenuRow& r : now)
        if (text_pass(r) == pass) append_row_text(w, r);
      std::vector<double>& out = ends[static_cast<std::size_t>(pass)];
      out.clear();
      const double* p = b.alpha_numeric_draw_list.data();
      std::size_t first = 0;
      const auto points = static_cast<std::size_t>(b.main_array_pointer);
      for (std::int64_t s = 0; s < b.strip_counter; ++s) {
        const std::int32_t n = b.alpha_numeric_draw_list_strips[static_cast<std::size_t>(s)];
        if (n <= 0) continue;
        if (first + static_cast<std::size_t>(n) > points) break;
        for (std::size_t i = first; i + 1 < first + static_cast<std::size_t>(n); ++i)
          out.insert(out.end(), p + 3 * i, p + 3 * i + 6);
        first += static_cast<std::size_t>(n);
      }
    }
  }
};

KeptMenuText& kept_menu_text() {
  static KeptMenuText kept;
  return kept;
}

}  // namespace

std::vector<MenuRow> engaged_menu_rows(const App& app, double half_width) {
  const Visualisation* v = engaged_instance(app);
  if (v == nullptr) return {};
  std::vector<MenuTableRow> dr;
  const InstanceMenusState& m = app.menus;
  if (v->type == 11 && m.type11_menu_rows) dr = m.type11_menu_rows(app, app.vis3d.which_3d_engaged - 1);
  // The strip's buttons at the scene's right edge stay clear of the menu.
  const double top = app.builders.which_3d_show_2d_trace ? kMenuTopBelowStripButtons : kMenuTop;
  return instance_menu_rows(*v, app.vis3d.scene.menu, dr, half_width, top);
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
    for (int pass = 0; pass < kTextPasses; ++pass) {
      w.buffers->reset();
      for (const MenuRow& r : rows)
        if (text_pass(r) == pass) append_row_text(w, r);
      set_colour(colours[pass]);
      draw_text_buffers(*w.buffers, 0, 1, 2, 1, 1, 1);
    }
    return;
  }
  KeptMenuText& kept = kept_menu_text();
  if (!kept.holds(w, rows)) kept.make(w, rows);
  glEnableClientState(GL_VERTEX_ARRAY);
  for (int pass = 0; pass < kTextPasses; ++pass) {
    const std::vector<double>& ends = kept.ends[static_cast<std::size_t>(pass)];
    if (ends.empty()) continue;
    set_colour(colours[pass]);
    glVertexPointer(3, GL_DOUBLE, 0, ends.data());
    glDrawArrays(GL_LINES, 0, static_cast<GLsizei>(ends.size() / 3));
  }
  glDisableClientState(GL_VERTEX_ARRAY);
}

void set_kept_menu_text(bool on) { g_kept_text = on; }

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
