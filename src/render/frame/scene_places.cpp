#include "render/frame/scene_places.h"

#include <algorithm>
#include <cmath>

#include "app/app.h"
#include "app/render_state.h"
#include "app/scene_frame_state.h"
#include "render/frame/frame_rules.h"
#include "render/frame/scene_info.h"
#include "render/frame/scene_info_gl.h"
#include "render/frame/scene_panels_gl.h"
#include "render/frame/strip_geometry.h"
#include "render/menus/menus_state.h"
#include "vis3d/builders/builders_state.h"
#include "vis3d/model/vis_model_state.h"
#include "vis3d/model/visualisation.h"

namespace trevant {

namespace {
// Instances keep this much of the view's black between them and what else is drawn.
constexpr double kInstanceGap = 0.05;
}  // namespace

std::vector<MenuRow> engaged_instance_menu_rows(const App& app, double half_width) {
  const Visualisation* v = engaged_instance(app);
  if (v == nullptr) return {};
  std::vector<MenuTableRow> dr;
  const InstanceMenusState& m = app.menus;
  if (v->type == 11 && m.type11_menu_rows) dr = m.type11_menu_rows(app, app.vis3d.which_3d_engaged - 1);
  // The strip's buttons at the scene's right edge stay clear of the menu.
  const double top = app.builders.which_3d_show_2d_trace ? kMenuTopBelowStripButtons : kMenuTop;
  return instance_menu_rows(*v, app.vis3d.scene.menu, dr, half_width, top);
}

std::vector<Rect> scene_furniture_areas(const App& app, int width, int height) {
  const StripFrame f = strip_frame(width, height);
  std::vector<Rect> out = drawn_notice_areas(app, width, height);
  if (app.builders.which_3d_show_2d_trace)
    for (const Rect& r : strip_taken_areas(f, app.render.strip)) out.push_back(r);
  // The engaged menu column by column (rows of one column share their left and right edges): a
  // short side column leaves the view below it free.
  std::vector<Rect> columns;
  for (const MenuRow& r : engaged_instance_menu_rows(app, scene_half_width(width, height))) {
    const Rect b = r.box.bounds();
    const auto same = std::find_if(columns.begin(), columns.end(), [&](const Rect& c) {
      return std::abs(c.x0 - b.x0) < 1e-9 && std::abs(c.x1 - b.x1) < 1e-9;
    });
    if (same == columns.end())
      columns.push_back(b);
    else
      *same = {same->x0, std::min(same->y0, b.y0), same->x1, std::max(same->y1, b.y1)};
  }
  out.insert(out.end(), columns.begin(), columns.end());
  return out;
}

InstancePlace place_for_instance(const App& app, int k, ScenePt wanted, double scale, std::span<const Rect> also_taken,
                                 bool with_name_tag) {
  const int width = app.render.opengl_3d_width_val, height = app.render.opengl_3d_height_val;
  const VisModelState& m = app.vis3d;
  const int n = std::clamp(m.myVizCreated, 0, static_cast<int>(m.myViz.size()));
  if (k < 0 || k >= n) return {wanted, false};
  std::vector<Rect> instances(also_taken.begin(), also_taken.end());
  for (int j = 0; j < n; ++j) {
    const Visualisation& o = m.myViz[static_cast<std::size_t>(j)];
    if (j != k && o.created && !o.hidden) instances.push_back(instance_area(o));
  }
  const std::vector<Rect> fixed = scene_furniture_areas(app, width, height);
  std::vector<Rect> taken = fixed;
  taken.insert(taken.end(), instances.begin(), instances.end());
  Visualisation at_origin = m.myViz[static_cast<std::size_t>(k)];
  at_origin.pos_x = at_origin.pos_y = 0;
  at_origin.scale = static_cast<float>(scale);
  const Rect drawn = instance_area(at_origin);
  const StripFrame f = strip_frame(width, height);
  const Rect view{f.xl0, -f.yt0, f.xr0, f.yt0 - kGlobalBarDepth};  // below the global buttons' bar
  // With its name tag above it; where that finds no room, without: the tag then takes a place of
  // its own (name_tag_places), lowered onto the instance when it must.
  if (with_name_tag && at_origin.show_hide_label) {
    const Rect tag = name_tag_rect(k, at_origin, name_tag_centre(at_origin));
    const Rect extent{std::min(drawn.x0, tag.x0), drawn.y0, std::max(drawn.x1, tag.x1), std::max(drawn.y1, tag.y1)};
    if (auto c = nearest_clear_place(wanted, extent, taken, view, kInstanceGap)) return {*c, true};
  }
  if (auto c = nearest_clear_place(wanted, drawn, taken, view, kInstanceGap)) return {*c, true};
  // A full scene: on as little of the other instances as can be, never on the fixed parts.
  double covered = 0;
  const ScenePt at = least_covering_place(wanted, drawn, fixed, instances, view, kInstanceGap, &covered);
  constexpr double kNone = 1e-9;  // the sums' rounding where it only touches
  return {at, !(covered > kNone)};
}

std::optional<ScenePt> clear_place_for_instance(const App& app, int k, ScenePt wanted, double scale,
                                                std::span<const Rect> also_taken) {
  const InstancePlace p = place_for_instance(app, k, wanted, scale, also_taken);
  if (p.clear) return p.at;
  return std::nullopt;
}

void say_whether_scene_full(App& app, bool full) {
  if (full) {
    app.dialogs.status(kSceneFull);
  } else if (app.dialogs.status_line() == kSceneFull) {
    app.dialogs.status("");
  }
}

}  // namespace trevant
