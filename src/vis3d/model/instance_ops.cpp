#include "vis3d/model/instance_ops.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <functional>
#include <initializer_list>
#include <numbers>
#include <optional>
#include <utility>
#include <vector>
#include <string>

#include "app/app.h"
#include "calibration/calibration_state.h"
#include "calibration/rotations.h"
#include "input/output_file.h"
#include "input/input_state.h"
#include "input/output_folder.h"
#include "app/mainloop_state.h"
#include "platform/control_cache.h"
#include "platform/text.h"
#include "render/frame/frame_driver.h"
#include "render/frame/scene_places.h"
#include "app/render_state.h"
#include "app/display_state.h"
#include "vis3d/builders/builder_ops.h"
#include "vis3d/builders/builders_state.h"
#include "vis3d/builders/pools.h"
#include "vis3d/model/arcball.h"
#include "vis3d/model/legacy_3d_controls.h"
#include "vis3d/model/older_3d_pages.h"
#include "vis3d/model/vis_model_ops.h"
#include "vis3d/model/vis_model_state.h"
#include "vis3d/model/visualisation.h"

namespace trevant {

void place_older_3d_pages(App& app);  // older_3d_page_layout.cpp

namespace {

int created(const VisModelState& m) { return std::clamp(m.myVizCreated, 0, kVisualisationSlots); }

Visualisation& slot(App& app, int k) { return app.vis3d.myViz[static_cast<std::size_t>(k)]; }

void redraw_request(App& app) { app.mainloop.values_slider_movement_only = true; }

bool blends(int type) {
  switch (type) {
    case 1: case 2: case 3: case 4: case 6: case 8: case 12: return true;
    default: return false;
  }
}

// The release of the press that made instance k, or turned it into another type, owes its first
// build: until then it has nothing to morph between, and a morph step would only draw the whole
// scene again as the grow's last frame left it (the press's own frame shows the "Building ..."
// sign over the kept pixels). Its morph starts with that build.
bool first_build_owed(const App& app, int k) {
  const InstanceScene& sc = app.vis3d.scene;
  return sc.my_viz_mouse_up_prepare && sc.my_viz_mouse_up_prepare_instance == k &&
         !(app.builders.last_build_ms[static_cast<std::size_t>(k)] > 0);
}

template <class T>
std::span<T> whole(ZeroedArray<T>& a) {
  return std::span<T>(a.data(), a.size());
}
template <class T>
std::span<const T> whole_const(const ZeroedArray<T>& a) {
  return std::span<const T>(a.data(), a.size());
}

void set_flags(std::span<std::uint8_t> flags) { std::fill(flags.begin(), flags.end(), std::uint8_t{1}); }

// Bins of a 1-D/2-D histogram: bins_x by bins_y, each held to 1 ... 300.
std::size_t histogram_bins(const Visualisation& v) {
  return static_cast<std::size_t>(std::clamp(v.bins_x, 1, 300)) * static_cast<std::size_t>(std::clamp(v.bins_y, 1, 300));
}

// Morph step of instance k at progress p with weight w.
void blend_instance(App& app, int k, double w) {
  Visualisation& v = slot(app, k);
  InstancePools& p = app.builders.pools.write(k);
  if (v.type == 8) {
    blend_cells(whole(p.opengl_3d_graph_array_new_vis), whole_const(p.opengl_3d_graph_array_new_vis_temp_origin),
                whole_const(p.opengl_3d_graph_array_new_vis_temp), w);
    if (!p.opengl_3d_graph_array_new_vis.empty()) {
      const auto cells = whole_const(p.opengl_3d_graph_array_new_vis);
      const auto [lo, hi] = std::minmax_element(cells.begin(), cells.end());
      v.hist3d_min_count = *lo;
      v.hist3d_max_count = *hi;
    }
    return;
  }
  if (v.type == 4) {
    // The histogram's heights blend between their own morph start and target.
    const std::size_t n = std::min(histogram_bins(v), p.bin_heights.size());
    blend_values(whole(p.bin_heights), whole_const(p.bin_heights_origin), whole_const(p.bin_heights_target), n, w);
    v.hist_max_height = n > 0 ? std::max(0.0, *std::max_element(p.bin_heights.data(), p.bin_heights.data() + n)) : 0.0;
    return;
  }
  const std::size_t n = 3 * static_cast<std::size_t>(std::max(v.point_count, 0));
  blend_values(whole(p.new_3d_data_array), whole_const(p.new_3d_temp_data_array_origin),
               whole_const(p.new_3d_temp_data_array), n, w);
}

// The morph's end: the origin becomes the target and the shown values the target.
void finish_morph(App& app, int k) {
  Visualisation& v = slot(app, k);
  InstancePools& p = app.builders.pools.write(k);
  if (v.type == 8) {
    const std::size_t n = std::min(p.opengl_3d_graph_array_new_vis_temp.size(),
                                   p.opengl_3d_graph_array_new_vis_temp_origin.size());
    std::copy_n(p.opengl_3d_graph_array_new_vis_temp.data(), n, p.opengl_3d_graph_array_new_vis_temp_origin.data());
    blend_instance(app, k, 0.0);
  } else if (v.type == 4) {
    const std::size_t m = std::min({histogram_bins(v), p.bin_heights_target.size(), p.bin_heights_origin.size()});
    std::copy_n(p.bin_heights_target.data(), m, p.bin_heights_origin.data());
    blend_instance(app, k, 0.0);
  } else {
    const std::size_t n = 3 * static_cast<std::size_t>(std::max(v.point_count, 0));
    const std::size_t m = std::min({n, p.new_3d_temp_data_array.size(), p.new_3d_temp_data_array_origin.size()});
    std::copy_n(p.new_3d_temp_data_array.data(), m, p.new_3d_temp_data_array_origin.data());
    blend_instance(app, k, 0.0);
  }
  v.morph_origin_ready = false;
}

std::string number_text(double v) { return platform::format_general(v, 8); }

// A "Set" box: its number, or `fallback` when it does not parse or lies outside lo ... hi; the
// value is written back.
double set_box(platform::TextBox& box, double fallback, double lo, double hi) {
  const auto v = platform::parse_double(box.text());
  const double x = v && std::isfinite(*v) && *v >= lo && *v <= hi ? *v : fallback;
  box.set_text(number_text(x));
  return x;
}

// A range box: its number, or 0 (written back) when it does not parse.
double range_box(platform::TextBox& box) {
  const auto v = platform::parse_double(box.text());
  if (v && std::isfinite(*v)) return *v;
  box.set_text("0");
  return 0.0;
}

// Said when "Copy instance" is refused.
constexpr const char* kNoCopySlotLeft =
    "No copy is made: copies are made while the scene holds fewer than 17 instances (a deleted one keeps "
    "its slot). Instances held: ";
constexpr const char* kNoCopyOfType = "No copy is made: a scene holds one instance of this type at most: ";

// The name tags' height offsets (`label_height`) of n lined-up instances whose tags hold
// `tag_chars` characters each: where neighbouring tags would overlap at the line-up's spacing,
// they take rows one above another (instance i the row i mod rows), below the scene's top.
std::vector<double> line_up_label_heights(const std::vector<std::size_t>& tag_chars) {
  const int n = static_cast<int>(tag_chars.size());
  std::vector<double> h(tag_chars.size(), 0.0);
  if (n < 2) return h;
  // A tag of c characters is (c - 1) x 0.04 wide between its bar's round ends (0.0175 each);
  // neighbours keep a small gap.
  constexpr double kCharWidth = 0.04, kEnds = 0.035, kGap = 0.04;
  double widest = 0;
  for (const std::size_t c : tag_chars)
    widest = std::max(widest, static_cast<double>(std::max<std::size_t>(c, 1) - 1) * kCharWidth + kEnds + kGap);
  const std::vector<LineUpTarget> t = line_up_targets(n);
  const double spacing = t[1].pos_x - t[0].pos_x;
  const int rows = std::clamp(static_cast<int>(std::ceil(widest / spacing)), 1, n);
  if (rows == 1) return h;
  // A tag is lowered once its centre passes 1.35 (0.06 below the tag, 0.1 above it, the scene's
  // top 1.45): the rows stay under that, closer together when they must.
  constexpr double kRowStep = 0.07, kMinRowStep = 0.045;
  const double room = 1.35 - (t[0].pos_y + 0.06 + t[0].scale);
  const double step = std::max(kMinRowStep, std::min(kRowStep, room / (rows - 1)));
  for (int i = 0; i < n; ++i) h[static_cast<std::size_t>(i)] = step * (i % rows);
  return h;
}

}  // namespace

void request_3d_frame(App& app) {
  app.mainloop.opengl_state_change = true;
  call_opengl_create(app);
}

namespace {

// A frame of a movement: `more_follow` while another of its frames comes next, so that only the
// movement's last frame keeps the scene's pixels (the hovers after it put them back).
void request_movement_frame(App& app, bool more_follow) {
  app.render.movement_goes_on = more_follow;
  request_3d_frame(app);
  app.render.movement_goes_on = false;
}

// Plays an animation of `steps` steps paced by the clock (next_paced_step): `apply(i)` puts step
// i in place and a frame shows it; the last step is always put in place and shown, and only its
// frame keeps the scene's pixels (the hovers after the animation put them back).
void play_paced(App& app, int steps, const std::function<void(int)>& apply) {
  const auto& clock = app.display.clock;
  const auto seconds = [](std::chrono::steady_clock::duration d) { return std::chrono::duration<double>(d).count(); };
  const auto start = clock();
  // The first guess of a frame's cost: the last animation frame's (the first animation draws its
  // first step and learns from it).
  double frame = app.vis3d.animation_frame_s;
  for (int i = next_paced_step(steps, -1, 0, frame); i < steps;) {
    apply(i);
    const auto before = clock();
    request_movement_frame(app, i + 1 < steps);
    const auto after = clock();
    frame = seconds(after - before);
    i = next_paced_step(steps, i, seconds(after - start), frame);
  }
  app.vis3d.animation_frame_s = frame;
}

}  // namespace

void request_3d_overlay_frame(App& app) {
  app.render.overlay_change = true;
  call_opengl_create(app);
}

void calculate_xy_object_position(App& app) { place_instances_on_screen(app); }

void which_3d_reset_menu_selections(App& app) { app.vis3d.scene.menu.clear(); }

namespace {

// What a new instance in slot k starts from: the view, the split and the place it is put.
CreationContext creation_context(const App& app, int k, int click_x, int click_y) {
  CreationContext cx;
  cx.slot = k;
  cx.left_extreme = app.mainloop.Left_extreme_value;
  cx.right_extreme = app.mainloop.Right_extreme_value;
  cx.last_split_event = static_cast<std::int32_t>(std::clamp<std::int64_t>(app.store.target_events - 1, 0, INT32_MAX));
  if (!app.store.split_ready()) cx.last_split_event = std::max(cx.right_extreme, 0);
  cx.scene_width = app.render.opengl_3d_width_val;
  cx.scene_height = app.render.opengl_3d_height_val;
  cx.click_x = click_x;
  cx.click_y = click_y;
  cx.split = app.mainloop.split_loaded_tb_value;
  cx.quillan = app.io.quillan;
  cx.quillan_columns = app.io.sas.quillan_max_cols / 3;
  return cx;
}

}  // namespace

bool create_new_visualisation(App& app, const CreationRequest& rq) {
  app.trace("create_new_visualisation");
  VisModelState& m = app.vis3d;
  InstanceScene& sc = m.scene;
  const int have = created(m);
  if (single_instance_type(rq.type))
    for (int k = 0; k < have; ++k)
      if (slot(app, k).type == rq.type) {
        app.dialogs.message(kOneInstanceOfType + visualisation_type_name(rq.type, false));
        return false;
      }
  if (m.myVizCreated < 0 || m.myVizCreated >= kVisualisationSlots) {
    app.dialogs.message(kNoVisualisationSlotLeft);
    return false;
  }
  const int k = m.myVizCreated;
  Visualisation& v = slot(app, k);
  // The pools first: a slot whose pools cannot be had stays free.
  if (app.store.split_ready()) {
    const std::int32_t was = v.type;
    app.builders.pools_refused[static_cast<std::size_t>(k)] = false;
    v.type = rq.type;
    if (!ensure_instance_pools(app, k)) {
      v.type = was;
      return false;
    }
  }
  const int n = k + 1;
  which_3d_reset_menu_selections(app);
  CreationContext cx = creation_context(app, k, sc.which_3d_main_menu_x, sc.which_3d_main_menu_y);
  cx.background_mag_sphere_hovered = sc.which_3d_background_mag_sphere_ready;
  set_up_new_instance(v, rq, cx);
  m.myVizCreated = n;
  sc.which_3d_main_menu = false;
  sc.which_3d_main_menu_ready = false;
  app.console.write_line(kStructsCreated + std::to_string(n) + " Type: " + std::to_string(rq.type));
  app.console.write_line(kClearDownDataArray);
  clear_instance_pools(app, k);
  InstancePools& pools = app.builders.pools.write(k);
  if (rq.type == 5) set_flags(whole(pools.sky_sphere_selected_new_vis));
  sc.my_viz_mouse_up_prepare = true;
  sc.my_viz_mouse_up_prepare_instance = k;
  sc.my_viz_mouse_up_prepare_type = rq.type;
  m.which_3d_engaged = n;
  // Nearest the click where it lies on nothing else drawn at its grown size: clear of the other
  // instances, the notices, the strip and its own menu (in a full scene on as little of the other
  // instances as can be, said on the status line), placed at the size its growth ends at.
  const std::vector<float> scales = grow_scales();
  const InstancePlace place = place_for_instance(app, k, {v.pos_x, v.pos_y}, scales.back());
  v.pos_x = place.at.x;
  v.pos_y = place.at.y;
  place_on_screen(v, cx.scene_width, cx.scene_height);
  say_whether_scene_full(app, !place.clear);
  // Grow into place.
  app.render.scene.opengl_window_enter = false;  // the one flag the drawn cursor reads
  play_paced(app, static_cast<int>(scales.size()), [&](int i) { v.scale = scales[static_cast<std::size_t>(i)]; });
  app.render.scene.opengl_window_enter = true;
  clear_instance_pools(app, k);
  set_flags(whole(pools.sky_sphere_selected_new_vis));
  return true;
}

bool change_visualisation_type(App& app, int k, int type) {
  app.trace("change_visualisation_type");
  VisModelState& m = app.vis3d;
  InstanceScene& sc = m.scene;
  if (k < 0 || k >= created(m) || type < 1 || type > kParallelCoordinatesType) return false;  // the highest type code
  Visualisation& v = slot(app, k);
  if (v.type == 0 || v.type == type) return false;
  if (single_instance_type(type))
    for (int i = 0; i < created(m); ++i)
      if (i != k && slot(app, i).type == type) {
        app.dialogs.message(kOneInstanceOfType + visualisation_type_name(type, false));
        return false;
      }
  const std::int32_t was = v.type;
  if (app.store.split_ready()) {
    app.builders.pools_refused[static_cast<std::size_t>(k)] = false;
    v.type = type;
    if (!ensure_instance_pools(app, k)) {
      v.type = was;
      return false;
    }
  }
  // The new type starts as a new instance would, where the old one stood and at its size, on the
  // same events: its marked-event filter and its range (the trace view or the white lines).
  const float scale = v.scale;
  CreationRequest rq;
  rq.type = type;
  rq.marked_events_tf = v.marked_events_filter != 0;
  rq.marked_events_val = v.marked_events_filter;
  const bool white_lines = v.white_line_window;
  CreationContext cx = creation_context(app, k, v.screen_x, v.screen_y);
  const double x = v.pos_x, y = v.pos_y;
  set_up_new_instance(v, rq, cx);
  v.white_line_window = white_lines;
  v.pos_x = x;
  v.pos_y = y;
  place_on_screen(v, cx.scene_width, cx.scene_height);
  if (scale > 0) v.scale = scale;
  which_3d_reset_menu_selections(app);
  app.console.write_line("Visualisation " + std::to_string(k + 1) + " changed to type " + std::to_string(type));
  clear_instance_pools(app, k);
  if (type == 5) set_flags(whole(app.builders.pools.write(k).sky_sphere_selected_new_vis));
  sc.my_viz_mouse_up_prepare = true;  // built on the release, as a new instance is
  sc.my_viz_mouse_up_prepare_instance = k;
  sc.my_viz_mouse_up_prepare_type = type;
  m.which_3d_engaged = k + 1;
  return true;
}

bool which_3d_copy_instance(App& app, int visual_val) {
  app.trace("which_3d_copy_instance");
  VisModelState& m = app.vis3d;
  if (visual_val < 0 || visual_val >= m.myVizCreated || visual_val >= kVisualisationSlots) return false;
  if (m.myVizCreated >= kVisualisationSlots - 1) {
    app.dialogs.message(kNoCopySlotLeft + std::to_string(m.myVizCreated) + ".");
    return false;
  }
  const std::int32_t type = slot(app, visual_val).type;
  if (single_instance_type(type)) {  // a copy would be a second one
    app.dialogs.message(kNoCopyOfType + visualisation_type_name(type, false) + ".");
    return false;
  }
  const int to = m.myVizCreated;
  if (!copy_instance_pools(app, visual_val, to)) return false;
  Visualisation& copy = slot(app, to);
  copy = slot(app, visual_val);
  copy.name += kCopySuffix;
  m.myVizCreated = to + 1;
  // Where nothing else is drawn, nearest its source: clear of the other shown instances, the global
  // buttons' bar and the notices at the top, the engaged instance's menu at the right and the 2-D
  // strip at the bottom while shown. A full view puts it where it covers least of the other
  // instances (never on its source: that is covered whole), and the status line says so.
  const int w = app.render.opengl_3d_width_val, h = app.render.opengl_3d_height_val;
  const InstancePlace place = place_for_instance(app, to, {copy.pos_x, copy.pos_y}, copy.scale);
  copy.pos_x = place.at.x;
  copy.pos_y = place.at.y;
  say_whether_scene_full(app, !place.clear);
  place_on_screen(copy, w, h);
  request_3d_frame(app);
  return true;
}

void which_3d_clear_the_board(App& app) {
  app.trace("which_3d_clear_the_board");
  VisModelState& m = app.vis3d;
  const int n = created(m);
  if (n == 0) return;
  for (int k = 0; k < n; ++k) slot(app, k).dr_height_graph = 0;
  const std::vector<LineUpTarget> targets = line_up_targets(n);
  // Side by side the name tags ("(k) name") would run into each other: they take rows.
  std::vector<std::size_t> tag_chars;
  for (int k = 0; k < n; ++k) {
    const Visualisation& v = slot(app, k);
    const std::size_t name = v.type == 11 && v.all_mag_alignment ? 12 : v.name.size();  // "All mag data"
    tag_chars.push_back(std::to_string(k + 1).size() + 3 + name);
  }
  const std::vector<double> label_heights = line_up_label_heights(tag_chars);
  for (int k = 0; k < n; ++k) slot(app, k).label_height = label_heights[static_cast<std::size_t>(k)];
  // Where each ends: its line-up place, or the nearest one clear of the scene's menu, notices and
  // strip and of the others' ends (in a full scene where it covers least of them). The others
  // stand at their line-up places while one is placed, those placed before it at their ends.
  struct Move {
    double x0, y0, x1, y1;
    float s0, s1;
  };
  std::vector<Move> moves;
  for (int k = 0; k < n; ++k) {
    const Visualisation& v = slot(app, k);
    const LineUpTarget& t = targets[static_cast<std::size_t>(k)];
    moves.push_back({v.pos_x, v.pos_y, t.pos_x, t.pos_y, v.scale, t.scale});
  }
  const auto put = [&](bool at_end) {
    for (int k = 0; k < n; ++k) {
      const Move& mv = moves[static_cast<std::size_t>(k)];
      Visualisation& v = slot(app, k);
      v.pos_x = at_end ? mv.x1 : mv.x0;
      v.pos_y = at_end ? mv.y1 : mv.y0;
      v.scale = at_end ? mv.s1 : mv.s0;
    }
  };
  put(true);
  bool full = false;
  for (int k = 0; k < n; ++k) {
    Visualisation& v = slot(app, k);
    if (!v.created || v.hidden) continue;
    Move& mv = moves[static_cast<std::size_t>(k)];
    // At its place in the row its tag takes the row given above; moved off it, the tag sits just
    // above it and is kept clear with it.
    InstancePlace p = place_for_instance(app, k, {mv.x1, mv.y1}, mv.s1, {}, false);
    if (!p.clear || p.at.x != mv.x1 || p.at.y != mv.y1) {
      const double row = v.label_height;
      v.label_height = 0;
      p = place_for_instance(app, k, {mv.x1, mv.y1}, mv.s1);
      if (p.clear && p.at.x == mv.x1 && p.at.y == mv.y1) v.label_height = row;
    }
    full = full || !p.clear;
    mv.x1 = v.pos_x = p.at.x;
    mv.y1 = v.pos_y = p.at.y;
  }
  put(false);
  // Each moves a 25th of the way a step, a frame after each step as the clock allows; the last
  // step puts each exactly at its end.
  constexpr int kLineUpSteps = 25;
  play_paced(app, kLineUpSteps, [&](int i) {
    const double f = static_cast<double>(i + 1) / kLineUpSteps;
    for (int k = 0; k < n; ++k) {
      const Move& mv = moves[static_cast<std::size_t>(k)];
      Visualisation& v = slot(app, k);
      const bool end = i + 1 == kLineUpSteps;
      v.pos_x = end ? mv.x1 : mv.x0 + (mv.x1 - mv.x0) * f;
      v.pos_y = end ? mv.y1 : mv.y0 + (mv.y1 - mv.y0) * f;
      v.scale = end ? mv.s1 : static_cast<float>(mv.s0 + (mv.s1 - mv.s0) * f);
    }
  });
  calculate_xy_object_position(app);
  say_whether_scene_full(app, full);
}

bool morph_in_progress(const App& app) {
  const VisModelState& m = app.vis3d;
  if (!m.opengl_new_system_enable) return false;
  const int n = std::min(m.myVizCreated, static_cast<int>(m.myViz.size()));
  for (int k = 0; k < n; ++k)
    if (m.myViz[static_cast<std::size_t>(k)].transition_progress < 100 && !first_build_owed(app, k)) return true;
  return false;
}

namespace {

// The turn about the screen's axis `axis` (0 x, 1 y) by `degrees`, column-major.
Matrix4f turn_about(double degrees, int axis) {
  const float c = static_cast<float>(std::cos(degrees * std::numbers::pi / 180.0)), s = static_cast<float>(std::sin(degrees * std::numbers::pi / 180.0));
  Matrix4f m = kIdentity4f;
  if (axis == 0) {
    m[5] = c, m[6] = s, m[9] = -s, m[10] = c;
  } else {
    m[0] = c, m[2] = -s, m[8] = s, m[10] = c;
  }
  return m;
}

// Histograms, orientation spheres, roses and GPS tracks turn by their angles.
bool turns_by_angles(int type) { return type == 4 || type == 6 || type == 7 || type == 9; }

void turn_instance(Visualisation& v, double degrees, int axis) {
  if (turns_by_angles(v.type)) {
    float& a = v.rotation_angles[axis == 0 ? 0 : 1];
    a = static_cast<float>(std::remainder(a + degrees, 360.0));
    return;
  }
  const Matrix4f was = v.rotation_matrix;
  quatnext(v.rotation_matrix, turn_about(degrees, axis), was);
}

}  // namespace

bool auto_motion_on(const App& app) {
  const VisModelState& m = app.vis3d;
  if (!m.opengl_new_system_enable) return false;
  const int n = std::min(m.myVizCreated, static_cast<int>(m.myViz.size()));
  for (int k = 0; k < n; ++k) {
    const Visualisation& v = m.myViz[static_cast<std::size_t>(k)];
    if (v.created && v.type != 11 && (v.auto_rotate || v.auto_wobble)) return true;
  }
  return false;
}

// Each pass turns an instance with "Auto rotate: On" by `auto_rotate_speed` degrees about the
// vertical axis, and rocks one with "Auto wobble: On" about the horizontal axis, up to
// `auto_wobble_2` radians either way. The dead-reckoning track keeps its own view angles.
void advance_auto_motion(App& app) {
  if (!auto_motion_on(app)) return;
  VisModelState& m = app.vis3d;
  constexpr double kWobbleStep = 0.05;  // radians of the wobble's phase per pass
  const double phase = static_cast<double>(app.mainloop.passes) * kWobbleStep;
  for (int k = 0; k < created(m); ++k) {
    Visualisation& v = slot(app, k);
    if (!v.created || v.type == 11) continue;
    if (v.auto_rotate) turn_instance(v, v.auto_rotate_speed, 1);
    if (v.auto_wobble) {
      const double swing = v.auto_wobble_2 * 180.0 / std::numbers::pi;
      turn_instance(v, swing * (std::sin(phase + kWobbleStep) - std::sin(phase)), 0);
    }
  }
  request_movement_frame(app, true);  // the next pass turns them again
}

// The morphs of new builds: each instance that blends moves from its old picture towards the new
// one, all of them in step, and the pass asks for one frame that shows them. A morph takes 20
// passes, or fewer when frames are slow, so that it lasts about kMorphMs: a scene whose frame takes
// half a second shows the new picture in the next frame. An instance that does not blend has no
// picture between the two to show: its morph ends at once, with no frames.
void check_3d_transitions(App& app) {
  constexpr double kMorphMs = 600, kStep = 5;
  const double step = std::max(kStep, 100.0 * app.render.last_frame_ms / kMorphMs);
  VisModelState& m = app.vis3d;
  bool moved = false;
  for (int k = 0; k < created(m); ++k) {
    Visualisation& v = slot(app, k);
    if (v.transition_progress >= 100 || first_build_owed(app, k)) continue;
    if (!blends(v.type)) {
      v.transition_progress = 100;
      continue;
    }
    v.transition_progress = std::min(v.transition_progress + step, 100.0);
    blend_instance(app, k, morph_weight(v.transition_progress));
    if (v.transition_progress >= 100) finish_morph(app, k);
    moved = true;
  }
  if (!moved) return;
  request_movement_frame(app, morph_in_progress(app));
}

// ---- switches ----

void go_3d_function(App& app) {
  app.trace("go_3d_function");
  go_no_go_3d(app);
}

namespace {

// The controls the view over the whole window hides.
constexpr std::array<const char*, 15> kFullWindowHides{
    "tabControl1",     "shrink_form",           "close_program_button", "go_3d",
    "sync_2d_3d_cb",   "enable_3d_rotation_button", "abort_3d_rotation_button", "slide_external_button",
    "slide_loop_cb",   "slide_pause_external_button", "capture_opengl_image2", "capture_opengl_image_invert",
    "export_captured_opengl2", "stay_on_top",   "opengl_panel_cover"};

}  // namespace

// The view over the whole window, and back: the second click shows again the controls the first
// hid and makes the view again below the page controls.
void button8_Click(App& app) {
  app.trace("button8_Click");
  Render3dState& r = app.render;
  r.full_opengl = !r.full_opengl;
  for (const char* name : kFullWindowHides)
    if (platform::Control* c = app.controls.find(name)) c->set_visible(!r.full_opengl);
  // A shown view is made again over the whole window, or below the controls.
  if (r.render3d) go_no_go_3d(app);
  go_3d_function(app);
}

void initialise_ab_store(App& app) { trevant::initialise_ab_store(app.vis3d.scene.arcball, app.vis3d.myViz); }

void enable_new_3d_system(App& app) {
  app.trace("enable_new_3d_system");
  VisModelState& m = app.vis3d;
  m.opengl_new_system_enable = !m.opengl_new_system_enable;
  // The button says which way the system is: the scene looks the same either way until an
  // instance is made.
  m.older.enabled_new_3d_button.set_text(m.opengl_new_system_enable ? "Instance 3D system: on"
                                                                    : "Instance 3D system: off");
  if (m.opengl_new_system_enable) {
    create_new_3d_undulation_array(app);
    reconstruct_all_axes_labels_new_vis(app);
  }
  initialise_ab_store(app);
  if (m.opengl_new_system_enable) recreate_3d_window(app);
  request_3d_frame(app);
}

// ---- the older pages ----

void opengl_distance_selection_range_button_Click(App& app) {
  app.trace("opengl_distance_selection_range_button_Click");
  Older3dPages& o = app.vis3d.older;
  o.second_sphere_radius = set_box(o.opengl_distance_selection_range, 1.0, -1e300, 1e300);
  if (o.opengl_pressure_range_calculate) o.opengl_pressure_range_calculate(app);
  app.render.big_loop = 1;
  app.mainloop.request_redraw();
  redraw_request(app);
}

void opengl_even_select_reset_after(App& app) {
  if (app.render.determine_3d_hist_graph_arrays) app.render.determine_3d_hist_graph_arrays(app);
  redraw_request(app);
}

void opengl_2dhist_copy_limits_button_Click(App& app) {
  Older3dPages& o = app.vis3d.older;
  o.opengl_box4_1d2d_histplot_x_R_start.set_text(o.opengl_box4_1d2d_histplot_x_AR_start.text());
  o.opengl_box4_1d2d_histplot_x_R_stop.set_text(o.opengl_box4_1d2d_histplot_x_AR_stop.text());
  o.opengl_box4_1d2d_histplot_y_R_start.set_text(o.opengl_box4_1d2d_histplot_y_AR_start.text());
  o.opengl_box4_1d2d_histplot_y_R_stop.set_text(o.opengl_box4_1d2d_histplot_y_AR_stop.text());
}

void opengl_3dhist_copy_limits_button_Click(App& app) {
  app.trace("opengl_3dhist_copy_limits_button_Click");
  Older3dPages& o = app.vis3d.older;
  const std::pair<platform::TextBox*, platform::TextBox*> pairs[] = {
      {&o.opengl_box4_3d_histplot_x_AR_start, &o.opengl_box4_3d_histplot_x_start},
      {&o.opengl_box4_3d_histplot_x_AR_stop, &o.opengl_box4_3d_histplot_x_stop},
      {&o.opengl_box4_3d_histplot_y_AR_start, &o.opengl_box4_3d_histplot_y_start},
      {&o.opengl_box4_3d_histplot_y_AR_stop, &o.opengl_box4_3d_histplot_y_stop},
      {&o.opengl_box4_3d_histplot_z_AR_start, &o.opengl_box4_3d_histplot_z_start},
      {&o.opengl_box4_3d_histplot_z_AR_stop, &o.opengl_box4_3d_histplot_z_stop}};
  for (const auto& [from, to] : pairs) to->set_text(from->text());
  if (app.render.opengl_3dhist_enable_cb_val && app.render.determine_3d_hist_graph_arrays)
    app.render.determine_3d_hist_graph_arrays(app);
  redraw_request(app);
}

void opengl_3dhist_set_limits_button_Click(App& app) {
  app.trace("opengl_3dhist_set_limits_button_Click");
  app.vis3d.older.opengl_3dhist_lock_range_cb.set_checked(true);
  if (app.render.determine_3d_hist_graph_arrays) app.render.determine_3d_hist_graph_arrays(app);
  redraw_request(app);
}

void opengl_2dhist_rotate_on_z_Click(App& app) {
  app.trace("opengl_2dhist_rotate_on_z_Click");
  Older3dPages& o = app.vis3d.older;
  const std::pair<platform::TrackBar*, int> angles[] = {
      {&o.opengl_rotate_x, 2870}, {&o.opengl_rotate_y, 0}, {&o.opengl_rotate_z, 3000}};
  for (const auto& [bar, value] : angles) bar->set_value(value);
  o.opengl_rotate_x_val = o.opengl_rotate_x.value();
  o.opengl_rotate_y_val = o.opengl_rotate_y.value();
  o.opengl_rotate_z_val = o.opengl_rotate_z.value();
  o.opengl_rotate_report_x.set_text(number_text(o.opengl_rotate_x_val / 10.0));
  o.opengl_rotate_report_y.set_text(number_text(o.opengl_rotate_y_val / 10.0));
  o.opengl_rotate_report_z.set_text(number_text(o.opengl_rotate_z_val / 10.0));
  o.opengl_autospin_x.set_checked(false);
  o.opengl_autospin_y.set_checked(false);
  o.opengl_autospin_z.set_checked(true);
  o.opengl_box4_1d2d_histplot_rotate_x_cb.set_checked(false);
  o.opengl_box4_1d2d_histplot_rotate_y_cb.set_checked(false);
  o.opengl_box4_1d2d_histplot_rotate_z_cb.set_checked(true);
  Render3dState& r = app.render;
  const int kept = r.big_loop;
  r.big_loop = 0;
  call_3d_render_routine(app);
  r.big_loop = kept;
  app.legacy_3d.opengl_autospin.set_checked(true);
}

void opengl_mag_sphere_radius_set_button_Click(App& app) {
  CalibrationState& c = app.calibration;
  c.mag_sphere_radius = set_box(c.opengl_mag_sphere_value, 0.3, 0.1, 5.0);
}

void opengl_gps_translate_rel_reset_Click(App& app) {
  Older3dPages& o = app.vis3d.older;
  o.opengl_gps_horiz_trans_rel.set_value(100);
  o.opengl_gps_vert_trans_rel.set_value(100);
}

void onion_compost_Click(App& app) {
  Older3dPages& o = app.vis3d.older;
  o.show_onion_cb.set_checked(false);
  redraw_request(app);
}

namespace {

constexpr platform::Colour kRed{255, 0, 0};
constexpr platform::Colour kLime{0, 255, 0};

// A whole number from the box, or the fallback when it holds none.
std::int64_t whole_or(const platform::TextBox& box, std::int64_t fallback) {
  const auto v = platform::parse_int64(box.text());
  return v ? *v : fallback;
}

}  // namespace

void autorotate_clicked(App& app) {
  app.trace("autorotate_clicked");
  for (platform::CheckBox* c : app.legacy_3d.autorotate_boxes()) c->set_checked(true);
  app.mainloop.values_slider_movement_only = true;
}

void stop_autorotate(App& app) {
  app.trace("stop_autorotate");
  for (platform::CheckBox* c : app.legacy_3d.autorotate_boxes()) c->set_checked(false);
  app.mainloop.values_slider_movement_only = true;
}

void slide_click_function(App& app) {
  app.trace("slide_click_function");
  Legacy3dControls& g = app.legacy_3d;
  if (g.slide_skyscraper) {
    g.slide_skyscraper = false;
    for (platform::Button* b : {&g.sky_scraper_slide, &g.slide_external_button}) {
      b->set_text("Slide");
      b->set_back_colour(kLime);
    }
    return;
  }
  g.slide_skyscraper = true;
  g.sky_scraper_slide.set_text("Stop slide");
  g.slide_external_button.set_text("Stop");
  for (platform::Button* b : {&g.sky_scraper_slide, &g.slide_external_button}) b->set_back_colour(kRed);

  // Boxes that hold no whole number take the current view.
  const MainLoopState& ml = app.mainloop;
  const std::int64_t last = std::max<std::int64_t>(app.store.target_events - 1, 0);
  std::int64_t start = whole_or(g.sky_scraper_calculate_start, ml.Left_extreme_value);
  std::int64_t width = whole_or(g.sky_scraper_calculate_width, std::int64_t{ml.Right_extreme_value} - ml.Left_extreme_value);
  start = std::clamp<std::int64_t>(start, 0, last);
  width = std::clamp<std::int64_t>(width, 1, std::max<std::int64_t>(last - start, 1));
  const std::int64_t end = std::min(start + width, std::max<std::int64_t>(last, start + 1));
  TraceDisplayState& d = app.display;
  d.Left_extreme.set_value(static_cast<int>(start));
  d.Right_extreme.set_value(static_cast<int>(end));
  d.Centre_bar_value = static_cast<std::int32_t>(start + (end - start) / 2);
  d.Centre_bar.set_value(d.Centre_bar_value);
  app.mainloop.request_redraw();
}

void autorotate_3d_views(App& app) { autorotate_clicked(app); }

void slide_external_button_Click(App& app) {
  if (app.vis3d.older.slide_click_function) app.vis3d.older.slide_click_function(app);
}

void slide_pause_external_button_Click(App& app) {
  if (app.vis3d.older.skyscraper_slide_pause) app.vis3d.older.skyscraper_slide_pause(app);
}

std::filesystem::path histogram_grid_path(const App& app) {
  return output_file_name(output_folder(app).string(), kGridTag + app.display.split_filename.text(), "_data_",
                          app.display.split_counter.text(), ".csv");
}

bool opengl_2dhist_export_csv_Click(App& app) {
  app.trace("opengl_2dhist_export_csv_Click");
  Older3dPages& o = app.vis3d.older;
  o.opengl_2dhist_export_csv.set_back_colour({255, 0, 0});
  HistogramGrid g;
  const bool locked = o.opengl_2dhist_lock_range_cb_val;
  g.x_start = range_box(locked ? o.opengl_box4_1d2d_histplot_x_R_start : o.opengl_box4_1d2d_histplot_x_AR_start);
  g.x_stop = range_box(locked ? o.opengl_box4_1d2d_histplot_x_R_stop : o.opengl_box4_1d2d_histplot_x_AR_stop);
  g.y_start = range_box(locked ? o.opengl_box4_1d2d_histplot_y_R_start : o.opengl_box4_1d2d_histplot_y_AR_start);
  g.y_stop = range_box(locked ? o.opengl_box4_1d2d_histplot_y_R_stop : o.opengl_box4_1d2d_histplot_y_AR_stop);
  g.full_norm = o.opengl_1d2d_hist_min_max_full_norm;
  g.second_axis = o.opengl_box4_1d2d_histplot_y_cb_val;
  g.x_bins = o.opengl_1d2d_histplot_x_bins;
  g.y_bins = o.opengl_1d2d_histplot_y_bins;
  g.counts = o.opengl_1d2d_hist_graph_array;
  g.counts_full_norm = o.opengl_1d2d_hist_graph_array_full_norm;
  const std::string text = histogram_grid_csv(g);
  const std::filesystem::path path = histogram_grid_path(app);
  std::error_code ec;
  if (std::filesystem::exists(path, ec) &&
      !app.dialogs.yes_no(kOverwriteGridQuestion + path.string() + ")", kOverwriteCaption))
    return false;  // nothing written; the button stays red
  OutputFile out(path);
  if (out.ok()) out.write(text);
  if (!out.ok() || !out.commit()) {
    report_output_failure(app, path, out.error());
    return false;
  }
  app.dialogs.tray_balloon("", kFilesCreated);
  app.dialogs.tray_balloon("", kTrayRestoreText);
  app.display.split_counter.set_text(next_counter(app.display.split_counter.text()));
  o.opengl_2dhist_export_csv.set_back_colour({0, 255, 0});
  return true;
}

// ---- the urchin page ----
namespace {

void invalidate_urchin_histogram(Older3dPages& o) {
  o.opengl_gsphere_hist_generated = false;
  for (platform::CheckBox* c : {&o.opengl_gs_hist, &o.opengl_hist_cb2, &o.opengl_gsphere_singular}) {
    c->set_checked(false);
    c->set_enabled(false);
  }
  o.opengl_gs_hist_val = o.opengl_hist_cb2_val = false;
  o.urchin_display_val[o.opengl_gsphere_singular.name()] = 0;
}

void show_facets(Older3dPages& o) {
  o.opengl_facets.set_text(std::to_string(gsphere_points(static_cast<float>(o.opengl_gs_angle_val * 0.25))));
}

int value_of(const platform::Control& c) {
  switch (c.kind()) {
    case platform::ControlKind::CheckBox: return static_cast<const platform::CheckBox&>(c).checked() ? 1 : 0;
    case platform::ControlKind::ComboBox: return static_cast<const platform::ComboBox&>(c).selected_index();
    case platform::ControlKind::TrackBar: return static_cast<const platform::TrackBar&>(c).value();
    default: return 0;
  }
}

void register_urchin_caches(App& app) {
  Older3dPages& o = app.vis3d.older;
  ControlCacheTable& t = o.urchin_caches;
  auto redraw = [&app] { redraw_request(app); };
  // Offset rotation: the boxes show tenths of a degree.
  platform::TrackBar* offsets[] = {&o.opengl_urchin_offset_rot_x, &o.opengl_urchin_offset_rot_y,
                                   &o.opengl_urchin_offset_rot_z};
  platform::TextBox* offset_boxes[] = {&o.opengl_urchin_offset_rot_x_tb, &o.opengl_urchin_offset_rot_y_tb,
                                       &o.opengl_urchin_offset_rot_z_tb};
  for (std::size_t i = 0; i < 3; ++i)
    t.add_value(*offsets[i], o.opengl_urchin_offset_rot_val[i], [&app, &o, offsets, offset_boxes] {
      for (std::size_t j = 0; j < 3; ++j) {
        o.opengl_urchin_offset_rot_val[j] = offsets[j]->value();
        offset_boxes[j]->set_text(number_text(offsets[j]->value() / 10.0));
      }
      redraw_request(app);
    });
  // A facet choice sets both acceptance angles (the angle rows below see them in this pass).
  t.add_selected(o.opengl_facets_combo, o.opengl_facets_combo_val, [&app, &o] {
    int k = o.opengl_facets_combo.selected_index();
    if (k < 0) {
      k = 0;
      o.opengl_facets_combo.set_selected_index(0);
      o.opengl_facets_combo_val = 0;
    }
    const std::size_t i = 3 * static_cast<std::size_t>(k);
    if (i + 2 < o.facets.facet_array.size()) {
      o.opengl_gs_angle.set_value(o.facets.facet_array[i + 1]);
      o.opengl_gs_angle2.set_value(o.facets.facet_array[i + 2]);
    }
    redraw_request(app);
  });
  t.add_selected(o.opengl_gsphere_source, o.opengl_gsphere_source_val, [&app, &o] {
    o.gsphere_create_urchin.set_enabled(false);
    redraw_request(app);
  });
  auto histograms = [&app, &o] {
    o.opengl_urchin_colourmap_select_val = app.vis3d.opengl_urchin_colourmap_select.selected_index();
    o.opengl_urchin_colourmap_dynamic_cb_val = o.opengl_urchin_colourmap_dynamic_cb.checked();
    o.urchin_select_val = o.urchin_select.selected_index();
    o.opengl_2d_histogram_stretch_val = o.opengl_2d_histogram_stretch.value();
    if (o.opengl_gsphere_histograms) o.opengl_gsphere_histograms(app);
    redraw_request(app);
  };
  t.add_selected(app.vis3d.opengl_urchin_colourmap_select, o.opengl_urchin_colourmap_select_val, histograms);
  t.add_checked(o.opengl_urchin_colourmap_dynamic_cb, o.opengl_urchin_colourmap_dynamic_cb_val, histograms);
  t.add_selected(o.urchin_select, o.urchin_select_val, histograms);
  t.add_value(o.opengl_2d_histogram_stretch, o.opengl_2d_histogram_stretch_val, histograms);
  // The two histogram boxes mirror each other.
  t.add_checked(o.opengl_hist_cb2, o.opengl_hist_cb2_val, [&app, &o] {
    o.opengl_gs_hist.set_checked(o.opengl_hist_cb2_val);
    o.opengl_gs_hist_val = o.opengl_hist_cb2_val;
    redraw_request(app);
  });
  t.add_checked(o.opengl_gs_hist, o.opengl_gs_hist_val, [&app, &o] {
    o.opengl_hist_cb2.set_checked(o.opengl_gs_hist_val);
    o.opengl_hist_cb2_val = o.opengl_gs_hist_val;
    redraw_request(app);
  });
  t.add_value(o.opengl_which_hist, o.opengl_which_hist_val, [&app, &o] {
    if (o.find_low_angle_acc_single_vector) o.find_low_angle_acc_single_vector(app);
    app.render.big_loop = 1;
    if (o.opengl_gsphere_histograms) o.opengl_gsphere_histograms(app);
    redraw_request(app);
  });
  t.add_value(o.opengl_gs_hist_bins, o.opengl_gs_hist_bins_val, [&app, &o] {
    o.opengl_gs_hist_bins_tb.set_text(std::to_string(o.opengl_gs_hist_bins_val * 10));
    invalidate_urchin_histogram(o);
    redraw_request(app);
  });
  t.add_value(o.opengl_gs_angle2, o.opengl_gs_angle2_val, [&app, &o] {
    o.opengl_gs_accep_angle2.set_text(number_text(o.opengl_gs_angle2_val * 0.25));
    invalidate_urchin_histogram(o);
    o.opengl_view_coverage.set_checked(true);
    o.opengl_gs_show_actual.set_checked(true);
    show_facets(o);
    redraw_request(app);
  });
  t.add_value(o.opengl_gs_angle, o.opengl_gs_angle_val, [&app, &o] {
    o.opengl_gs_accep_angle.set_text(number_text(o.opengl_gs_angle_val * 0.25));
    if (o.find_low_angle_acc) o.find_low_angle_acc(app);
    invalidate_urchin_histogram(o);
    o.opengl_view_coverage.set_checked(true);
    show_facets(o);
    redraw_request(app);
  });
  // The older builders' settings: cache and redraw; the low-angle marks follow their controls.
  auto low_angle = [&app, &o] {
    if (o.find_low_angle_acc) o.find_low_angle_acc(app);
    redraw_request(app);
  };
  t.add_checked(o.opengl_dot_data, o.opengl_dot_data_val, low_angle);
  t.add_value(o.opengl_dot_data_angle, o.opengl_dot_data_angle_val, low_angle);
  t.add_selected(o.combo_data_set, o.combo_data_set_val, low_angle);
  t.add_selected(o.urchins_select, o.urchins_select_val, redraw);
  t.add_checked(o.opengl_separate_loops, o.opengl_separate_loops_val, redraw);
  t.add_selected(o.sky_scraper_vector_select, o.sky_scraper_vector_select_val, redraw);
  t.add_value(o.opengl_solid_sphere_resolution, o.opengl_solid_sphere_resolution_val, redraw);
  t.add_value(o.opengl_solid_sphere_size, o.opengl_solid_sphere_size_val, redraw);
  t.add_value(o.opengl_solid_sphere_patches_to_draw, o.opengl_solid_sphere_patches_to_draw_val, redraw);
  t.add_checked(o.opengl_even_sphere, o.opengl_even_sphere_val, redraw);
  t.add_checked(o.opengl_even_sphere_log, o.opengl_even_sphere_log_val, redraw);
  // The distance-selection vector follows its channel and direction.
  auto distance = [&app, &o] {
    if (o.opengl_pressure_range_calculate) o.opengl_pressure_range_calculate(app);
    redraw_request(app);
  };
  t.add_selected(o.opengl_distance_selection, o.opengl_distance_selection_val, distance);
  auto osphere_colours = [&app] {
    if (app.vis3d.create_osphere_array_colour) app.vis3d.create_osphere_array_colour(app);
    redraw_request(app);
  };
  t.add_checked(o.opengl_osphere_col_cb, o.opengl_osphere_col_cb_val, osphere_colours);
  t.add_selected(o.opengl_osphere_col_by_combo, o.opengl_osphere_col_by_combo_val, osphere_colours);
  t.add_selected(app.vis3d.opengl_osphere_col_map_combo, o.opengl_osphere_col_map_combo_val, osphere_colours);
  t.add_checked(o.osphere_col_lock_cb, o.osphere_col_lock_cb_val, osphere_colours);
  t.add_checked(o.opengl_distance_selection_range_button_invert, o.opengl_distance_selection_range_button_invert_val,
                distance);
  // The ball: its colours follow every setting they read.
  Legacy3dControls& l = app.legacy_3d;
  auto ball = [&app] {
    if (app.vis3d.calculate_opengl_ball_colour_array) app.vis3d.calculate_opengl_ball_colour_array(app);
    redraw_request(app);
  };
  t.add_selected(l.opengl_ball_which, l.opengl_ball_which_val, ball);
  t.add_selected(l.opengl_ball_height, l.opengl_ball_height_val, ball);
  t.add_selected(l.opengl_ball_colour, l.opengl_ball_colour_val, ball);
  t.add_selected(app.vis3d.opengl_ball_colourmap, l.opengl_ball_colourmap_val, ball);
  t.add_value(l.opengl_ball_radius, l.opengl_ball_radius_val, ball);
  t.add_value(l.opengl_ball_opacity, l.opengl_ball_opacity_val, ball);
  t.add_value(l.opengl_ball_monocol_slider, l.opengl_ball_monocol_slider_val, ball);
  t.add_checked(l.opengl_ball_colour_cb, app.vis3d.opengl_ball_colour_cb_val, ball);
  t.add_checked(l.opengl_ball_data_full_cb, l.opengl_ball_data_full_cb_val, ball);
  t.add_checked(l.opengl_ball_full_range_colour_cb, l.opengl_ball_full_range_colour_cb_val, ball);
  // Display switches: cache and redraw.
  for (const auto& [control, group] : o.display_switches()) {
    const platform::Control* c = control;
    int& cache = o.urchin_display_val[c->name()];
    t.add(c->name(), [c] { return value_of(*c); }, cache, redraw);
  }
  t.prime();
}

}  // namespace

void urchin_controls_checks(App& app) { app.vis3d.older.urchin_caches.run_pass(); }

// ---- installation ----

void install_instance_lifecycle(App& app) {
  VisModelState& m = app.vis3d;
  Older3dPages& o = m.older;
  if (o.urchin_caches.size() > 0) return;
  register_urchin_caches(app);
  place_older_3d_pages(app);
  MainLoopState& ml = app.mainloop;
  plug_step(ml.per_pass_checks, "urchin_controls_checks", urchin_controls_checks);
  plug_step(ml.per_pass_checks, "check_3d_transitions", check_3d_transitions);
  // A morph in progress keeps the passes (and so its frames) coming until it ends.
  ml.keep_awake.push_back([](const App& a) { return morph_in_progress(a); });
  // So does an instance turning or rocking by itself.
  plug_step(ml.per_pass_checks, "advance_auto_motion", advance_auto_motion);
  ml.keep_awake.push_back([](const App& a) { return auto_motion_on(a); });
  ml.control_caches.add_checked(o.opengl_2dhist_lock_range_cb, o.opengl_2dhist_lock_range_cb_val);
  ml.control_caches.add_checked(o.opengl_box4_1d2d_histplot_y_cb, o.opengl_box4_1d2d_histplot_y_cb_val);
  ml.control_caches.add_checked(o.opengl_3dhist_enable_cb, app.render.opengl_3dhist_enable_cb_val);
  ml.control_caches.add_value(o.opengl_rotate_x, o.opengl_rotate_x_val);
  ml.control_caches.add_value(o.opengl_rotate_y, o.opengl_rotate_y_val);
  ml.control_caches.add_value(o.opengl_rotate_z, o.opengl_rotate_z_val);
  o.slide_click_function = [](App& a) { slide_click_function(a); };
  auto on = [&app](platform::Button& b, void (*handler)(App&)) { b.clicked.connect([&app, handler] { handler(app); }); };
  on(o.enabled_new_3d_button, enable_new_3d_system);
  on(o.button8, button8_Click);
  on(o.enable_3d_rotation_button, autorotate_3d_views);
  on(app.legacy_3d.slide_external_button, slide_external_button_Click);
  on(app.legacy_3d.sky_scraper_slide, slide_external_button_Click);  // the same slide from its page
  on(o.slide_pause_external_button, slide_pause_external_button_Click);
  on(o.onion_compost, onion_compost_Click);
  on(o.opengl_2dhist_rotate_on_z, opengl_2dhist_rotate_on_z_Click);
  on(o.opengl_gps_translate_rel_reset, opengl_gps_translate_rel_reset_Click);
  on(o.opengl_2dhist_copy_limits_button, opengl_2dhist_copy_limits_button_Click);
  on(o.opengl_3dhist_copy_limits_button, opengl_3dhist_copy_limits_button_Click);
  on(o.opengl_3dhist_set_limits_button, opengl_3dhist_set_limits_button_Click);
  on(o.opengl_distance_selection_range_button, opengl_distance_selection_range_button_Click);
  on(o.opengl_mag_sphere_radius_set_button, opengl_mag_sphere_radius_set_button_Click);
  on(app.builders.opengl_even_select_reset, opengl_even_select_reset_after);
  o.opengl_2dhist_export_csv.clicked.connect([&app] { opengl_2dhist_export_csv_Click(app); });
  on(o.sky_scraper_slide_stop, slide_pause_external_button_Click);
  // The older builders' buttons run their handlers; one not filled in yet says so.
  for (const Older3dPages::HookedButton& h : o.hooked_buttons())
    h.button->clicked.connect([&app, h] {
      if (*h.handler) {
        (*h.handler)(app);
        return;
      }
      app.console.write_line("\"" + h.button->text() + "\": " + h.what + " cannot be worked out yet");
    });
}

}  // namespace trevant
