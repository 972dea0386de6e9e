/*
 * Turns mouse events and button presses into changes of the GPS plate and its fix table, and plugs
 * the plate, the map buttons and the scene controls into the main loop. CallBackFunc_gps only
 * records a code and position; gps_controls_checks, run each pass while GPS data are loaded, acts
 * on that once and clears it, then draws the plate itself because the slider-only redraw it asks
 * for skips the plate's own redraw step. draw_gps_plate renders into a shared image made on first
 * use and hands it to the show callback set by install_gps_plate, which opens, shows or destroys
 * the window.
 */
#include "gps/gps_plate_ops.h"

#include <algorithm>
#include <initializer_list>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "app/app.h"
#include "app/hooks.h"
#include "app/inert_buttons.h"
#include "gps/gps_export.h"
#include "gps/gps_map.h"
#include "gps/gps_ops.h"
#include "gps/gps_plate.h"
#include "gps/gps_scene_state.h"
#include "gps/gps_state.h"
#include "gps/gps_sync_ops.h"
#include "gps/gps_sync_state.h"
#include "gps/gps_track.h"
#include "input/input_state.h"
#include "app/mainloop_state.h"
#include "platform/image_windows.h"
#include "platform/text.h"
#include "render/frame/frame_driver.h"
#include "app/render_state.h"
#include "app/display_state.h"
#include "vis3d/model/vis_model_state.h"

namespace trevant {
namespace {

constexpr int kLargestPlateSide = 16384;
// The main window without the map.
constexpr int kMapHiddenWidth = 1150;

// Accepts whole numbers 1 to 16384 only; anything else gives 100.
int plate_side(const platform::TextBox& box) {
  const auto v = platform::parse_int(box.text());
  return v && *v >= 1 && *v <= kLargestPlateSide ? *v : 100;
}

// Made on first use and kept in the plate state, so every draw and the switch-off blanking work on
// one image.
GpsPlateImage& plate_image(App& app) {
  GpsPlateState& p = app.gps.plate;
  if (!p.image) p.image = std::make_shared<GpsPlateImage>();
  return *p.image;
}

// The fixes of the first file that the plate works on.
std::int64_t plate_fixes(const App& app) {
  // Clamped to gps_enabled's length, so loops up to this count can index the flags directly; a
  // negative count gives 0.
  const FixTable& t = app.gps.table;
  return std::clamp<std::int64_t>(t.GPS_coords, 0, static_cast<std::int64_t>(t.gps_enabled.size()));
}

void toggle(FixTable& t, std::int64_t i) {
  if (i >= 0 && static_cast<std::size_t>(i) < t.gps_enabled.size())
    t.gps_enabled[static_cast<std::size_t>(i)] = t.gps_enabled[static_cast<std::size_t>(i)] ? 0 : 1;
}

// Indices outside the selection, including -1 for no fix, are ignored; gps_controls_checks resizes
// the selection to the fix count each pass.
void select(App& app, std::int64_t i) {
  auto& sel = app.gps.terrain.gps_selected;
  if (i >= 0 && static_cast<std::size_t>(i) < sel.size()) sel[static_cast<std::size_t>(i)] = 1;
}

// The fixes from `a` to `b` either way round.
std::pair<std::int64_t, std::int64_t> span(std::int64_t a, std::int64_t b) { return {std::min(a, b), std::max(a, b)}; }

// PlanView, Table and None do nothing on a plain left click.
void left_click(App& app, int x, int y) {
  GpsPlateState& p = app.gps.plate;
  const int W = p.gps_image_width, H = p.gps_image_height;
  const std::int64_t n = plate_fixes(app);
  switch (gps_plate_hit(x, y, W, H)) {
    case GpsPlateHit::Close:
      // Only the box is cleared; the next gps_controls_checks pass sees the change and the show
      // callback destroys the window.
      p.gps_table.set_checked(false);
      break;
    // The click's y is stored as is; the next draw turns it into the first row.
    case GpsPlateHit::ScrollStrip: p.gps_plate_select_pos = y; break;
    case GpsPlateHit::ShowRemoved: p.remove_gps_points = !p.remove_gps_points; break;
    case GpsPlateHit::LinkExtremes: {
      GpsSyncState& s = app.gps.sync;
      // The flag, the sync page's box and its cached value are set alike before link_gps_data
      // runs.
      app.display.gps_link_extremes = !app.display.gps_link_extremes;
      s.gps_link_extremes_cb.set_checked(app.display.gps_link_extremes);
      s.gps_link_extremes_cb_val = app.display.gps_link_extremes;
      link_gps_data(app);
      break;
    }
    case GpsPlateHit::JoinLines: p.join_up_lines = !p.join_up_lines; break;
    case GpsPlateHit::Update: gps_plate_remove_marked(app); break;
    case GpsPlateHit::Clear:
      // Re-enables every fix, undoing all marks without removing any.
      for (std::int64_t i = 0; i < n; ++i) app.gps.table.gps_enabled[static_cast<std::size_t>(i)] = 1;
      break;
    case GpsPlateHit::Resync: {
      GpsSyncState& s = app.gps.sync;
      // The label reports completion unconditionally once sync_gps_data returns.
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
      // Moves only while coord_ctr + 10 stays below n - 38, the last first row; it stores the
      // scroll position for that row, and the next draw derives coord_ctr from it.
      if (p.coord_ctr < n - 48) p.gps_plate_select_pos = gps_plate_pos_for_row(p.coord_ctr + 10, H, n);
      break;
    default: break;
  }
}

}  // namespace

void CallBackFunc_gps(MouseCodes& m, const ImageMouseEvent& e) {
  const int code = gps_plate_mouse_code(e.flags);
  if (code < 0) return;
  // Codes 33 and 38 come from moves with Alt and Ctrl held, with or without Shift; any other
  // stored code survives a plain move until the next pass handles it.
  if (code == 0) {
    // A bare move ends a hover selection; a click waiting for the next pass is kept.
    if (m.mouse_click == 33 || m.mouse_click == 38) m.mouse_click = 0;
    return;
  }
  // A later event before the next pass replaces this one, so only the last is acted on.
  m.mouse_click = code;
  m.mouse_x = e.x;
  m.mouse_y = e.y;
}

void draw_gps_plate(App& app) {
  GpsPlateState& p = app.gps.plate;
  GpsTerrainState& tr = app.gps.terrain;
  // The rotated and thinned lists the drawing rebuilds are written into the terrain state.
  GpsPlateView v;
  v.table = &app.gps.table;
  v.selected = &tr.gps_selected;
  v.rotated = &tr.gps_long_lat_height_rotated;
  v.thinned = &tr.gps_thinned_list;
  v.link_extremes = app.display.gps_link_extremes;
  v.multi_on = app.gps.multi_gps_enable_cb_val;
  GpsPlateImage& im = plate_image(app);
  draw_gps_plate_image(im.ptr, p, v);
  // Before install_gps_plate sets show, the image is drawn but not shown.
  if (p.show) p.show(im);
}

void gps_plate_remove_marked(App& app) {
  app.trace("gps_plate_remove_marked");
  FixTable& t = app.gps.table;
  const std::int64_t n = plate_fixes(app);
  std::vector<std::int64_t> kept;
  for (std::int64_t i = 0; i < n; ++i)
    if (t.gps_enabled[static_cast<std::size_t>(i)]) kept.push_back(i);
  // When every fix is still enabled nothing is rebuilt.
  if (static_cast<std::int64_t>(kept.size()) == n) return;
  // Example: 10 fixes with 3 disabled leave a table of 7, and the point-to-point slider becomes 1
  // to 7, set at 1.
  app.gps.table = keep_gps_fixes(t, kept);
  show_rebuilt_table(app);
  GpsPlateState& p = app.gps.plate;
  // Indices shift after removal, so the range anchor goes back to fix 0.
  p.last_toggle = 0;
  // At least 1 even with no fixes left, and at most what int holds, for the slider's upper bound.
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
  // Forcing the box off with no fixes means the handlers below always have n of at least 1, which
  // keeps the clamps to n - 1 valid.
  if (on && n <= 0) {
    p.gps_table.set_checked(false);
    on = false;
  }
  // Acts only when the box changes: on clears draw_gps_plate_not and draws; off blanks the image
  // and calls show, which destroys the window now that gps_table_val is false.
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
  // A hover selection therefore lasts only for the pass that made it.
  sel.assign(static_cast<std::size_t>(n), 0);

  MouseCodes& m = ml.mouse;
  const int code = m.mouse_click;
  // Other codes return before the click is cleared.
  if (code < 30 || code > 38) return;
  const int x = m.mouse_x, y = m.mouse_y, W = p.gps_image_width, H = p.gps_image_height, cx = W / 2, cy = H / 2;
  const GpsPlateHit hit = gps_plate_hit(x, y, W, H);
  // in_plan covers the drawn plan square, 460 pixels starting 30 right of the centre; fix stays -1
  // unless the point is on a table row.
  const bool in_plan = x >= cx + 30 && x <= cx + 490 && y >= cy - 230 && y <= cy + 230;
  const bool in_table = hit == GpsPlateHit::Table;
  const std::int64_t fix = in_table ? gps_plate_fix_at(y, p.gps_plate_select_pos, H, p.line_spacing, n) : -1;
  FixTable& t = app.gps.table;
  switch (code) {
    case 30: left_click(app, x, y); break;
    case 31:
      // The plan centre, 260 right of the image centre, gives offset 0; each pixel from it counts
      // 32.
      if (in_plan) p.gps_x_offset = (x - cx - 260) * 32, p.gps_y_offset = (y - cy) * 32;
      break;
    case 32:
      // gps_mag becomes the click's x within the plan, 0 to 460; since gps_plan_point scales by
      // gps_mag / 10, x 10 draws at scale 1 and x 20 at double.
      if (in_plan) p.gps_mag = x - cx - 30;
      break;
    case 33:
      // Hovering selects the fix under the pointer unless removed fixes are hidden.
      if (!p.remove_gps_points) select(app, fix);
      break;
    case 34:
      if (fix >= 0) {
        // The toggled fix becomes the anchor for later range actions.
        toggle(t, fix);
        p.last_toggle = fix;
        select(app, fix);
      }
      break;
    case 35:
      if (x >= cx + 30 && x <= cx + 492 && y >= cy - 230 && y <= cy + 230) {
        // Rows from 230 above to 230 below the centre map to about -3.14 to 3.14 radians, e.g. 115
        // below gives 1.57; gps_rot_angle keeps the plan-relative row for the guide line.
        p.gps_rotation = (y - cy) / 230.0 * 3.14;
        p.gps_rot_angle = y - cy + 230;
      }
      break;
    case 36: p.draw_gps_plate_not = true; break;
    case 37:
      if (fix >= 0) {
        // Example: anchor 5 and fix 8 flip fixes 5 to 8, then 5 again, so only 6, 7 and 8 change;
        // the anchor stays 5.
        const auto [a, b] = span(std::clamp<std::int64_t>(p.last_toggle, 0, n - 1), fix);
        for (std::int64_t i = a; i <= b; ++i) toggle(t, i);
        toggle(t, p.last_toggle);  // the fix toggled last keeps its state
        select(app, fix);
      }
      break;
    case 38:
      if (fix >= 0) {
        // Selects the span from the anchor to the hovered fix without touching any enable flag.
        const auto [a, b] = span(std::clamp<std::int64_t>(p.last_toggle, 0, n - 1), fix);
        for (std::int64_t i = a; i <= b; ++i) select(app, i);
      }
      break;
    default: break;
  }
  // Every handled code is cleared so each click acts once.
  m.mouse_click = 0;
  ml.values_slider_movement_only = true;
  ml.request_redraw();
  // The plate shows the click's effect at once (the redraw of a slider-only pass skips it).
  if (p.gps_table.checked() && !p.draw_gps_plate_not && app.gps.table.GPS_coords > 0) draw_gps_plate(app);
}

void graph_gps_button_Click(App& app) {
  app.trace("graph_gps_button_Click");
  // Only sets gps_graph_clicked for the main loop to act on.
  app.mainloop.gps_graph_clicked = true;
}

void gps_map_button_Click(App& app) {
  app.trace("gps_map_button_Click");
  // Without fixes there is no coordinate to fall back on, so the map is refused.
  if (app.gps.table.GPS_coords <= 0) {
    app.dialogs.message(kNoGpsFixesLoaded, "GPS map", platform::MessageIcon::Warning);
    return;
  }
  const GpsSyncState& s = app.gps.sync;
  std::string lat = s.gps_ptp_latitude.text(), lon = s.gps_ptp_longitude.text();
  // Before the point-to-point "Set" the boxes hold no fix (0, 0 lies in the ocean): the first fix.
  const double typed_lat = platform::parse_double(lat).value_or(0), typed_lon = platform::parse_double(lon).value_or(0);
  // Text that fails to parse also counts as 0, so either case uses the first fix at 15 significant
  // digits.
  if (typed_lat == 0 && typed_lon == 0) {
    lat = platform::format_general(app.gps.table.latitude(0), 15);
    lon = platform::format_general(app.gps.table.longitude(0), 15);
  }
  const GpsMapAddress a = gps_map_address(app.gps.plate.gps_map_address_tb.text(), lat, lon);
  // An empty url means gps_map_address rejected the template or the coordinates; its error text is
  // shown.
  if (a.url.empty()) {
    app.dialogs.message(a.error, "GPS map", platform::MessageIcon::Warning);
    return;
  }
  // The 3-D view is switched off before the browser is asked to open the url.
  switch_3d_view_off(app);
  if (!app.dialogs.open_url(a.url))
    app.dialogs.message("No web browser took the GPS map's address:\n" + a.url, "GPS map", platform::MessageIcon::Warning);
  else
    app.dialogs.tray_balloon("GPS map", "the web browser shows " + lat + ", " + lon);
}

void gps_hide_button_Click(App& app) {
  app.trace("gps_hide_button_Click");
  Render3dState& r = app.render;
  // The 3-D view, when shown since, keeps the size it needs.
  if (r.render3d || r.OpenGL == nullptr) return;
  r.main_window_width = kMapHiddenWidth;
  r.main_window_height = app.resolution.main_window_height;  // the pages get their room back
  r.OpenGL->resize_main_window(kMapHiddenWidth, r.main_window_height);
}

namespace {

void slider_only_redraw(App& a) {
  a.mainloop.values_slider_movement_only = true;
  a.mainloop.request_redraw();
}

// The track vertices again, after a setting that shapes them changed.
void reshape_track(App& a) {
  // Rebuilt only when there are fixes; the redraw is asked for either way.
  if (a.gps.table.GPS_coords > 0) create_gps_3d_array_data(a);
  slider_only_redraw(a);
}

// The column chosen in the environment list, or -1.
int environ_column(const App& a) {
  // No selection or an index outside the column count gives -1, so callers never index the
  // per-column arrays out of range.
  const int k = a.gps.gps_environ_combo.selected_index();
  return k >= 0 && k < kGpsEnvironColumns ? k : -1;
}

}  // namespace

// Registers each scene control with its cached value and a change callback in the main loop's
// control cache table. The callbacks keep a pointer to app, so app must outlive the table.
void add_gps_scene_rows(App& app) {
  GpsSceneControls& sc = app.gps.scene;
  GpsTerrainState& tr = app.gps.terrain;
  ControlCacheTable& t = app.mainloop.control_caches;
  // Where these rows start, so priming covers only them.
  const std::size_t first_row = t.size();
  App* a = &app;
  const auto redraw = [a] { slider_only_redraw(*a); };
  // Settings that only the drawing reads: remembered, then a redraw.
  for (const auto& [box, cache] : std::initializer_list<std::pair<platform::CheckBox*, bool*>>{
           {&sc.opengl_gps_colour_full_range, &sc.opengl_gps_colour_full_range_val},
           {&sc.opengl_gps_colour_by_cb, &sc.opengl_gps_colour_by_cb_val},
           {&sc.opengl_gps_colourmap_dyn_cb, &sc.opengl_gps_colourmap_dyn_cb_val},
           {&sc.opengl_gps_elevation_cb, &sc.opengl_gps_elevation_cb_val},
           {&sc.opengl_gps_elevation_solid_cb, &sc.opengl_gps_elevation_solid_cb_val},
           {&sc.opengl_gps_elevation_shaded_cb, &sc.opengl_gps_elevation_shaded_cb_val},
           {&sc.opengl_gps_elevation_colourmap_dyn_cb, &sc.opengl_gps_elevation_colourmap_dyn_cb_val},
           {&sc.opengl_gps_elevation_black_grid_cb, &sc.opengl_gps_elevation_black_grid_cb_val},
           {&sc.opengl_gps_elevation_transparent_cb, &sc.opengl_gps_elevation_transparent_cb_val},
           {&sc.opengl_gps_elevation_underside_cb, &sc.opengl_gps_elevation_underside_cb_val},
           {&sc.opengl_gps_elevation_wireframe_cb, &sc.opengl_gps_elevation_wireframe_cb_val},
           {&sc.opengl_gps_elevation_full_shadow_cb, &sc.opengl_gps_elevation_full_shadow_cb_val},
           {&sc.opengl_gps_environ_colour_bar_cb, &sc.opengl_gps_environ_colour_bar_cb_val}})
    t.add_checked(*box, *cache, redraw);
  // Thinning and both rotations only redraw; the tortuosity rows below carry no callback.
  t.add_value(sc.opengl_gps_elevation_grid_thinning_slider, sc.opengl_gps_elevation_grid_thinning_slider_val, redraw);
  t.add_value(sc.opengl_gps_rotate_x, sc.opengl_gps_rotate_x_val, redraw);
  t.add_value(sc.opengl_gps_rotate_z, sc.opengl_gps_rotate_z_val, redraw);
  t.add_selected(app.gps.opengl_gps_colour, sc.opengl_gps_colour_val, redraw);
  t.add_selected(app.vis3d.opengl_gps_colourmap, sc.opengl_gps_colourmap_val, redraw);
  t.add_selected(app.vis3d.opengl_gps_elevation_colourmap_combo, sc.opengl_gps_elevation_colourmap_combo_val, redraw);
  // Tortuosity: kept for the scene.
  t.add_checked(sc.gps_tortuosity_cb, sc.gps_tortuosity_cb_val);
  t.add_text(sc.gps_tortuosity_window_tb, sc.gps_tortuosity_window_tb_val);
  // Settings that shape the track's vertices or the mesh's sea.
  t.add_value(sc.opengl_gps_elevation_sea_roughness_slider, tr.opengl_gps_elevation_sea_roughness_slider_val, [a] {
    // The sea is roughened only once elevation data are loaded; the track is reshaped in any case.
    if (a->gps.terrain.elevation_data_loaded) elevation_adjust_sea_roughness(*a);
    reshape_track(*a);
  });
  const auto reshape = [a] { reshape_track(*a); };
  t.add_checked(sc.opengl_gps_altitude_by_depth_cb, tr.opengl_gps_altitude_by_depth_cb_val, reshape);
  t.add_checked(sc.opengl_gps_altitude_by_depth_and_land_cb, tr.opengl_gps_altitude_by_depth_and_land_cb_val, reshape);
  t.add_value(sc.opengl_gps_altitude_by_depth_slider, tr.opengl_gps_altitude_by_depth_slider_val, reshape);
  t.add_value(sc.opengl_gps_elevation_scale_down_slider, tr.opengl_gps_elevation_scale_down_slider_val, reshape);
  // The environment columns: choosing one shows its remembered colour map and dynamic flag;
  // changing either remembers it for the chosen column.
  t.add_selected(app.gps.gps_environ_combo, sc.gps_environ_combo_val, [a] {
    // After a GPS load the remembered map is -1 and the flag false until the user sets them for
    // this column.
    const int k = environ_column(*a);
    if (k >= 0) {
      const GpsSceneControls& c = a->gps.scene;
      a->vis3d.gps_environ_col_combo.set_selected_index(c.gps_environ_colourmap[static_cast<std::size_t>(k)]);
      a->gps.gps_environ_col_dyn_cb.set_checked(c.gps_environ_dyn[static_cast<std::size_t>(k)]);
    }
    slider_only_redraw(*a);
  });
  t.add_selected(app.vis3d.gps_environ_col_combo, sc.gps_environ_col_combo_val, [a] {
    // With no valid column the new map is not stored, only redrawn.
    if (const int k = environ_column(*a); k >= 0)
      a->gps.scene.gps_environ_colourmap[static_cast<std::size_t>(k)] = a->gps.scene.gps_environ_col_combo_val;
    slider_only_redraw(*a);
  });
  t.add_checked(app.gps.gps_environ_col_dyn_cb, sc.gps_environ_col_dyn_cb_val, [a] {
    if (const int k = environ_column(*a); k >= 0)
      a->gps.scene.gps_environ_dyn[static_cast<std::size_t>(k)] = a->gps.scene.gps_environ_col_dyn_cb_val;
    slider_only_redraw(*a);
  });
  // The caches start at their controls' values, so the first pass finds no change (and does not
  // turn a pending full redraw into a slider-only one).
  t.prime_from(first_row);
  // A new GPS file starts with no remembered colours.
  chain(app.gps.after_gps_load, [a](bool) {
    GpsSceneControls& c = a->gps.scene;
    // -1 marks a column with no remembered colour map.
    c.gps_environ_colourmap.fill(-1);
    c.gps_environ_dyn.fill(false);
  });
}

void install_gps_plate(App& app, ImageWindows& windows) {
  // The lambdas keep pointers to windows and app, so both must outlive the plate's callbacks and
  // loop steps.
  ImageWindows* w = &windows;
  GpsPlateState& p = app.gps.plate;
  App* a = &app;
  // The window at the plate's size, below the trace window, with the plate's mouse handler.
  const auto open_window = [w, a] {
    const GpsPlateState& q = a->gps.plate;
    w->create(kGpsWindow, q.gps_image_width, q.gps_image_height);
    w->resize(kGpsWindow, q.gps_image_width, q.gps_image_height);
    // Placed 40 pixels below the main loop's image height.
    w->move(kGpsWindow, 0, a->mainloop.image_height + 40);
    // The handler only records into the main loop's mouse state; gps_controls_checks acts on it.
    w->set_mouse_handler(kGpsWindow, [a](const ImageMouseEvent& e) { CallBackFunc_gps(a->mainloop.mouse, e); });
  };
  p.show = [w, a, open_window](const GpsPlateImage& im) {
    // Switched off ("Close" or the box), the window goes rather than stay black over the traces;
    // switched on again it is made anew.
    if (!a->gps.plate.gps_table_val) {
      // Switched off, the window is destroyed if present and nothing is shown, whatever the image
      // holds.
      if (w->exists(kGpsWindow)) w->destroy(kGpsWindow);
      return;
    }
    // An empty image, as before the first draw, shows nothing.
    if (im.ptr.empty()) return;
    // Fixes read after the split was loaded ("Preload IMU/Mag") find no window yet: the plate
    // makes its own when it is switched on.
    if (!w->exists(kGpsWindow)) {
      if (!a->gps.plate.gps_table_val) return;
      open_window();
    }
    w->show(kGpsWindow, im.ptr);
  };
  p.gps_table.set_tool_tip("Shows the window \"gps\": a table of the fixes beside a plan view of the track");
  p.graph_gps_button.set_tool_tip("Redraws the traces and the scene with the GPS data");
  p.gps_map_button.set_tool_tip("Opens the web map at the point-to-point fix in the default browser");
  p.gps_hide_button.set_tool_tip("Returns the main window to its size without the map");
  p.gps_map_address_tb.set_tool_tip("The map's web address: {lat}, {lon} and {zoom} are filled in");
  const std::string plate = "GPS plate", map = "Web map";
  // These two groups join the GPS page that place_gps_page fills.
  platform::place_rows(kGpsPage, {
      {&p.gps_table, "", plate, 0},
      {&p.graph_gps_button, "", plate, 0},
      {&p.gps_width_textbox, "Width (pixels):", plate, 1},
      {&p.gps_height_textbox, "Height (pixels):", plate, 1},
      {&p.gps_map_button, "", map, 0},
      {&p.gps_hide_button, "", map, 0},
      {&p.gps_map_address_tb, "Address", map, 1},
  });
  GpsSceneControls& sc = app.gps.scene;
  const std::string track = "Track in the scene", terrain = "Terrain in the scene", heights = "Track heights";
  platform::place_rows(kGpsTerrainPage, {
      {&sc.opengl_gps_colour_by_cb, "", track, 0},
      {&sc.opengl_gps_colour_full_range, "", track, 0},
      {&sc.opengl_gps_colourmap_dyn_cb, "", track, 1},
      {&sc.opengl_gps_environ_colour_bar_cb, "", track, 1},
      {&sc.opengl_gps_rotate_x, "Tilt, 0.1 deg", track, 2},
      {&sc.opengl_gps_rotate_z, "Turn, 0.1 deg", track, 3},
      {&sc.gps_tortuosity_cb, "", track, 4},
      {&sc.gps_tortuosity_window_tb, "Tortuosity window, fixes", track, 4},
      {&sc.opengl_gps_elevation_cb, "", terrain, 3},
      {&sc.opengl_gps_elevation_solid_cb, "", terrain, 3},
      {&sc.opengl_gps_elevation_shaded_cb, "", terrain, 3},
      {&sc.opengl_gps_elevation_wireframe_cb, "", terrain, 4},
      {&sc.opengl_gps_elevation_black_grid_cb, "", terrain, 4},
      {&sc.opengl_gps_elevation_underside_cb, "", terrain, 4},
      {&sc.opengl_gps_elevation_transparent_cb, "", terrain, 5},
      {&sc.opengl_gps_elevation_full_shadow_cb, "", terrain, 5},
      {&sc.opengl_gps_elevation_colourmap_dyn_cb, "", terrain, 5},
      {&sc.opengl_gps_elevation_grid_thinning_slider, "Grid lines, every", terrain, 6},
      {&sc.opengl_gps_elevation_sea_roughness_slider, "Sea roughness", terrain, 7},
      {&sc.opengl_gps_altitude_by_depth_cb, "", heights, 0},
      {&sc.opengl_gps_altitude_by_depth_and_land_cb, "", heights, 0},
      {&sc.opengl_gps_altitude_by_depth_slider, "Depth per scene unit, m", heights, 1},
      {&sc.opengl_gps_elevation_scale_down_slider, "Height per scene unit, m", heights, 2},
  });
  // The track's and the mesh's drawing options of the older GPS display: a DEM load sets them,
  // but the scene here draws the track in one colour and no mesh, so they stay on their page,
  // greyed, and say so.
  for (platform::Control* c : std::initializer_list<platform::Control*>{
           &sc.opengl_gps_colour_by_cb, &sc.opengl_gps_colour_full_range, &sc.opengl_gps_colourmap_dyn_cb,
           &sc.opengl_gps_environ_colour_bar_cb, &sc.opengl_gps_rotate_x, &sc.opengl_gps_rotate_z,
           &sc.gps_tortuosity_cb, &sc.gps_tortuosity_window_tb, &sc.opengl_gps_elevation_cb,
           &sc.opengl_gps_elevation_solid_cb, &sc.opengl_gps_elevation_shaded_cb,
           &sc.opengl_gps_elevation_wireframe_cb, &sc.opengl_gps_elevation_black_grid_cb,
           &sc.opengl_gps_elevation_underside_cb, &sc.opengl_gps_elevation_transparent_cb,
           &sc.opengl_gps_elevation_full_shadow_cb, &sc.opengl_gps_elevation_colourmap_dyn_cb,
           &sc.opengl_gps_elevation_grid_thinning_slider, &app.gps.opengl_gps_colour, &app.vis3d.opengl_gps_colourmap,
           &app.vis3d.opengl_gps_elevation_colourmap_combo, &app.gps.terrain.opengl_gps_lighting_const_tb,
           &app.gps.terrain.opengl_gps_lighting_const_set_button}) {
    // Each control is disabled and its tip joins kInertTipPrefix, kGpsDrawingNotBuilt and its
    // name.
    c->set_enabled(false);
    c->set_tool_tip(std::string(kInertTipPrefix) + std::string(kGpsDrawingNotBuilt) + " (" + c->name() + ")");
  }
  // The click handlers capture app by reference, so it must outlive the buttons.
  p.graph_gps_button.clicked.connect([&app] { graph_gps_button_Click(app); });
  p.gps_map_button.clicked.connect([&app] { gps_map_button_Click(app); });
  p.gps_hide_button.clicked.connect([&app] { gps_hide_button_Click(app); });
  add_gps_scene_rows(app);
  MainLoopState& ml = app.mainloop;
  // "Graph GPS" asks for a full redraw: the traces and the scene take the GPS data as they stand.
  plug_step(ml.requests, "graph_gps", [](App& a) { a.mainloop.request_redraw(2); });
  // Runs at analysis setup only with GPS data loaded; the plate size is read from the two boxes
  // here, so later edits of the boxes apply at the next analysis setup.
  plug_step(ml.analysis_setup, "gps_plate_window", [open_window](App& app_) {
    if (!app_.io.gps) return;
    GpsPlateState& q = app_.gps.plate;
    q.gps_image_width = plate_side(q.gps_width_textbox);
    q.gps_image_height = plate_side(q.gps_height_textbox);
    open_window();
  });
  // Skipped on slider-only passes, which is why gps_controls_checks draws the plate itself after a
  // click.
  plug_step(ml.redraw_sequence, "draw_gps_plate", [](App& a) {
    const GpsPlateState& q = a.gps.plate;
    if (q.gps_table_val && !q.draw_gps_plate_not && !a.mainloop.values_slider_movement_only) draw_gps_plate(a);
  });
  // Runs each pass only while io.gps is set.
  plug_step(ml.per_pass_checks, "gps_controls_checks", [](App& a) { gps_controls_checks(a); },
            [](const App& a) { return a.io.gps; });
}

}  // namespace trevant
