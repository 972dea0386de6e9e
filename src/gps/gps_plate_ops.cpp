#include "gps/gps_plate_ops.h"

#include <algorithm>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "app/app.h"
#include "gps/gps_export.h"
#include "gps/gps_ops.h"
#include "gps/gps_plate.h"
#include "gps/gps_sync_ops.h"
#include "gps/gps_track.h"
#include "mainloop/image_windows.h"
#include "mainloop/mainloop_state.h"
#include "platform/text.h"

namespace trevant {
namespace {

constexpr int kLargestPlateSide = 16384;

int plate_side(const platform::TextBox& box) {
  const auto v = platform::parse_int(box.text());
  return v && *v >= 1 && *v <= kLargestPlateSide ? *v : 100;
}

GpsPlateImage& plate_image(App& app) {
  GpsPlateState& p = app.gps.plate;
  if (!p.image) p.image = std::make_shared<GpsPlateImage>();
  return *p.image;
}

// The fixes of the first file that the plate works on.
std::int64_t plate_fixes(const App& app) {
  const FixTable& t = app.gps.table;
  return std::clamp<std::int64_t>(t.GPS_coords, 0, static_cast<std::int64_t>(t.gps_enabled.size()));
}

void toggle(FixTable& t, std::int64_t i) {
  if (i >= 0 && static_cast<std::size_t>(i) < t.gps_enabled.size())
    t.gps_enabled[static_cast<std::size_t>(i)] = t.gps_enabled[static_cast<std::size_t>(i)] ? 0 : 1;
}

void select(App& app, std::int64_t i) {
  auto& sel = app.gps.terrain.gps_selected;
  if (i >= 0 && static_cast<std::size_t>(i) < sel.size()) sel[static_cast<std::size_t>(i)] = 1;
}

// The fixes from `a` to `b` either way round.
std::pair<std::int64_t, std::int64_t> span(std::int64_t a, std::int64_t b) { return {std::min(a, b), std::max(a, b)}; }

void left_click(App& app, int x, int y) {
  GpsPlateState& p = app.gps.plate;
  const int W = p.gps_image_width, H = p.gps_image_height;
  const std::int64_t n = plate_fixes(app);
  switch (gps_plate_hit(x, y, W, H)) {
    case GpsPlateHit::Close:
      p.gps_table.set_checked(false);
      break;
    case GpsPlateHit::ScrollStrip: p.gps_plate_select_pos = y; break;
    case GpsPlateHit::ShowRemoved: p.remove_gps_points = !p.remove_gps_points; break;
    case GpsPlateHit::LinkExtremes: {
      GpsSyncState& s = app.gps.sync;
      app.display.gps_link_extremes = !app.display.gps_link_extremes;
      s.gps_link_extremes_cb.set_checked(app.display.gps_link_extremes);
      s.gps_link_extremes_cb_val = app.display.gps_link_extremes;
      link_gps_data(app);
      break;
    }
    case GpsPlateHit::JoinLines: p.join_up_lines = !p.join_up_lines; break;
    case GpsPlateHit::Update: gps_plate_remove_marked(app); break;
    case GpsPlateHit::Clear:
      for (std::int64_t i = 0; i < n; ++i) app.gps.table.gps_enabled[static_cast<std::size_t>(i)] = 1;
      break;
    case GpsPlateHit::Resync: {
      GpsSyncState& s = app.gps.sync;
      s.resync_gps = true;
      sync_gps_data(app);
      s.gps_sync_label.set_text(kSyncComplete);
      s.gps_sync_label.set_back_colour(kColourLime);
      s.gps_sync_label.set_visible(true);
      break;
    }
    case GpsPlateHit::Save:
      app.gps.gps_save_increment_suffix = false;
      export_gps_datafiles(app);
      break;
    case GpsPlateHit::ScrollArrow:
      if (p.coord_ctr < n - 48) p.gps_plate_select_pos = gps_plate_pos_for_row(p.coord_ctr + 10, H, n);
      break;
    default: break;
  }
}

}  // namespace

void CallBackFunc_gps(MouseCodes& m, const ImageMouseEvent& e) {
  const int code = gps_plate_mouse_code(e.flags);
  if (code < 0) return;
  if (code == 0) {
    // A bare move ends a hover selection; a click waiting for the next pass is kept.
    if (m.mouse_click == 33 || m.mouse_click == 38) m.mouse_click = 0;
    return;
  }
  m.mouse_click = code;
  m.mouse_x = e.x;
  m.mouse_y = e.y;
}

void draw_gps_plate(App& app) {
  GpsPlateState& p = app.gps.plate;
  GpsTerrainState& tr = app.gps.terrain;
  GpsPlateView v;
  v.table = &app.gps.table;
  v.selected = &tr.gps_selected;
  v.rotated = &tr.gps_long_lat_height_rotated;
  v.thinned = &tr.gps_thinned_list;
  v.link_extremes = app.display.gps_link_extremes;
  v.multi_on = app.gps.multi_gps_enable_cb_val;
  GpsPlateImage& im = plate_image(app);
  draw_gps_plate_image(im.ptr, p, v);
  if (p.show) p.show(im);
}

void gps_plate_remove_marked(App& app) {
  app.trace("gps_plate_remove_marked");
  FixTable& t = app.gps.table;
  const std::int64_t n = plate_fixes(app);
  std::vector<std::int64_t> kept;
  for (std::int64_t i = 0; i < n; ++i)
    if (t.gps_enabled[static_cast<std::size_t>(i)]) kept.push_back(i);
  if (static_cast<std::int64_t>(kept.size()) == n) return;
  app.gps.table = keep_gps_fixes(t, kept);
  show_rebuilt_table(app);
  GpsPlateState& p = app.gps.plate;
  p.last_toggle = 0;
  const int top = static_cast<int>(std::min<std::int64_t>(std::max<std::int64_t>(app.gps.table.GPS_coords, 1),
                                                          std::numeric_limits<int>::max()));
  app.gps.gps_ptp_slider.set_range(1, top);
  app.gps.gps_ptp_slider.set_value(1);
  app.gps.sync.gps_ptp_slider_val = app.gps.gps_ptp_slider.value();
  app.gps.sync.gps_ptp_current.set_text("1");
}

void gps_controls_checks(App& app) {
  GpsPlateState& p = app.gps.plate;
  MainLoopState& ml = app.mainloop;
  const std::int64_t n = plate_fixes(app);
  // 1. The switch: never on without fixes; switched off, the window shows an empty image.
  bool on = p.gps_table.checked();
  if (on && n <= 0) {
    p.gps_table.set_checked(false);
    on = false;
  }
  if (on != p.gps_table_val) {
    p.gps_table_val = on;
    if (on) {
      p.draw_gps_plate_not = false;
      draw_gps_plate(app);
    } else {
      GpsPlateImage& im = plate_image(app);
      if (!im.ptr.empty()) im.ptr.setTo(cv::Scalar(0, 0, 0));
      if (p.show) p.show(im);
    }
  }
  if (!on) return;
  // 2. No fix stays selected from the last pass.
  auto& sel = app.gps.terrain.gps_selected;
  sel.assign(static_cast<std::size_t>(n), 0);

  MouseCodes& m = ml.mouse;
  const int code = m.mouse_click;
  if (code < 30 || code > 38) return;
  const int x = m.mouse_x, y = m.mouse_y, W = p.gps_image_width, H = p.gps_image_height, cx = W / 2, cy = H / 2;
  const GpsPlateHit hit = gps_plate_hit(x, y, W, H);
  const bool in_plan = x >= cx + 30 && x <= cx + 490 && y >= cy - 230 && y <= cy + 230;
  const bool in_table = hit == GpsPlateHit::Table;
  const std::int64_t fix = in_table ? gps_plate_fix_at(y, p.gps_plate_select_pos, H, p.line_spacing, n) : -1;
  FixTable& t = app.gps.table;
  switch (code) {
    case 30: left_click(app, x, y); break;
    case 31:
      if (in_plan) p.gps_x_offset = (x - cx - 260) * 32, p.gps_y_offset = (y - cy) * 32;
      break;
    case 32:
      if (in_plan) p.gps_mag = x - cx - 30;
      break;
    case 33:
      if (!p.remove_gps_points) select(app, fix);
      break;
    case 34:
      if (fix >= 0) {
        toggle(t, fix);
        p.last_toggle = fix;
        select(app, fix);
      }
      break;
    case 35:
      if (x >= cx + 30 && x <= cx + 492 && y >= cy - 230 && y <= cy + 230) {
        p.gps_rotation = (y - cy) / 230.0 * 3.14;
        p.gps_rot_angle = y - cy + 230;
      }
      break;
    case 36: p.draw_gps_plate_not = true; break;
    case 37:
      if (fix >= 0) {
        const auto [a, b] = span(std::clamp<std::int64_t>(p.last_toggle, 0, n - 1), fix);
        for (std::int64_t i = a; i <= b; ++i) toggle(t, i);
        toggle(t, p.last_toggle);  // the fix toggled last keeps its state
        select(app, fix);
      }
      break;
    case 38:
      if (fix >= 0) {
        const auto [a, b] = span(std::clamp<std::int64_t>(p.last_toggle, 0, n - 1), fix);
        for (std::int64_t i = a; i <= b; ++i) select(app, i);
      }
      break;
    default: break;
  }
  m.mouse_click = 0;
  ml.values_slider_movement_only = true;
  ml.request_redraw();
  // The plate shows the click's effect at once (the redraw of a slider-only pass skips it).
  if (p.gps_table.checked() && !p.draw_gps_plate_not && app.gps.table.GPS_coords > 0) draw_gps_plate(app);
}

void install_gps_plate(App& app, ImageWindows& windows) {
  ImageWindows* w = &windows;
  GpsPlateState& p = app.gps.plate;
  p.show = [w](const GpsPlateImage& im) {
    if (w->exists(kGpsWindow) && !im.ptr.empty()) w->show(kGpsWindow, im.ptr);
  };
  p.gps_table.set_tool_tip("gps_table");
  p.gps_width_textbox.set_tool_tip("gps_width_textbox");
  p.gps_height_textbox.set_tool_tip("gps_height_textbox");
  platform::place_rows(kGpsPage, {
      {&p.gps_table, "", "GPS plate", 0},
      {&p.gps_width_textbox, "Width (pixels):", "GPS plate", 1},
      {&p.gps_height_textbox, "Height (pixels):", "GPS plate", 1},
  });
  MainLoopState& ml = app.mainloop;
  plug_step(ml.analysis_setup, "gps_plate_window", [w](App& a) {
    if (!a.io.gps) return;
    GpsPlateState& q = a.gps.plate;
    q.gps_image_width = plate_side(q.gps_width_textbox);
    q.gps_image_height = plate_side(q.gps_height_textbox);
    w->create(kGpsWindow, q.gps_image_width, q.gps_image_height);
    w->resize(kGpsWindow, q.gps_image_width, q.gps_image_height);
    w->move(kGpsWindow, 0, a.mainloop.image_height + 40);  // below the trace window
    w->set_mouse_handler(kGpsWindow, [&a](const ImageMouseEvent& e) { CallBackFunc_gps(a.mainloop.mouse, e); });
  });
  plug_step(ml.redraw_sequence, "draw_gps_plate", [](App& a) {
    const GpsPlateState& q = a.gps.plate;
    if (q.gps_table_val && !q.draw_gps_plate_not && !a.mainloop.values_slider_movement_only) draw_gps_plate(a);
  });
  plug_step(ml.per_pass_checks, "gps_controls_checks", [](App& a) { gps_controls_checks(a); },
            [](const App& a) { return a.io.gps; });
}

}  // namespace trevant
