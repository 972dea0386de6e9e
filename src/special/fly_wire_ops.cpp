/*
 * Ties the fly-wire kernels to the application. The offset boxes, sliders and sensor choice
 * rewrite one sensor's offset channels from their kept copies, store those offsets in counts in
 * the calibration state, and re-smooth all six channels. Typed offsets go through Set, which moves
 * the sliders and caches their positions before applying them. A moved slider is noticed by the
 * control cache pass, which only raises a flag; fly_wire_controls_checks then applies all three
 * positions at once. install_fly_wire registers, once, the caches, the per-pass check, the hook
 * chains and the button handlers that drive all of this.
 */
#include "special/fly_wire_ops.h"

#include <array>
#include <utility>

#include "analysis/analysis_state.h"
#include "app/app.h"
#include "app/channels.h"
#include "app/hooks.h"
#include "calibration/calibration_state.h"
#include "input/input_state.h"
#include "app/mainloop_state.h"
#include "platform/control_cache.h"
#include "platform/text.h"
#include "special/fly_wire.h"
#include "special/fly_wire_state.h"

namespace trevant {
namespace {

// The six fly-wire channels and their kept copies belong to a fly-wire recording; the smoothed
// ones (102-107) share storage with the kept columns of a cytometry trace (104-107).
bool fly_channels_ready(const App& app) { return app.io.fly_wire_loaded && !app.io.cyto && app.store.split_ready(); }

// Index 1 picks sensor 2; any other index means sensor 1 (0).
int chosen_sensor(const App& app) { return app.fly_wire.fly_accel_offset_select.selected_index() == 1 ? 1 : 0; }

// Positions in x, y, z order, matching the axis index a used by apply_offsets and by Set.
std::array<int, 3> slider_cache(const FlyWireState& f) {
  return {f.fly_accx_offset_slider_val, f.fly_accy_offset_slider_val, f.fly_accz_offset_slider_val};
}

// Channels 90 + 3s + a = copy 96 + 3s + a plus the offset of the cached slider positions.
void apply_offsets(App& app, int sensor) {
  // Without a fly-wire recording, or while a cytometry trace shares the storage, the channels are
  // left alone.
  if (!fly_channels_ready(app)) return;
  const std::array<int, 3> pos = slider_cache(app.fly_wire);
  DataStore& st = app.store;
  for (int a = 0; a < 3; ++a) {
    // Sensor 1 axis z is CH_FLY1_ACC_X + 2, with its copy at + 8; sensor 2 axis z is + 5, with its
    // copy at + 11. std::as_const selects the read-only channel for the source.
    const int c = CH_FLY1_ACC_X + 3 * sensor + a;
    apply_fly_offset(std::as_const(st).channel(c + kFlyChannels), pos[static_cast<std::size_t>(a)], st.channel(c));
  }
}

}  // namespace

void go_fly_accel_offset_set(App& app) {
  app.trace("go_fly_accel_offset_set");
  FlyWireState& f = app.fly_wire;
  const int s = chosen_sensor(app);
  platform::TrackBar* sliders[3] = {&f.fly_accx_offset_slider, &f.fly_accy_offset_slider, &f.fly_accz_offset_slider};
  const platform::TextBox* boxes[3] = {&f.fly_accel_offset_x, &f.fly_accel_offset_y, &f.fly_accel_offset_z};
  int* caches[3] = {&f.fly_accx_offset_slider_val, &f.fly_accy_offset_slider_val, &f.fly_accz_offset_slider_val};
  for (int a = 0; a < 3; ++a) {
    // A box that does not parse, or lies outside ±0.25, gives the centre, 25; 0.1 gives 35.
    sliders[a]->set_value(fly_offset_slider_position(platform::parse_double(boxes[a]->text())));
    *caches[a] = sliders[a]->value();  // cached first: the controls check does not react again
  }
  // Only the chosen sensor's channels are rewritten; the other sensor keeps its offsets.
  apply_offsets(app, s);
  CalibrationState& c = app.calibration;
  std::int32_t* stored[2][3] = {{&c.tdo_fly1_accx, &c.tdo_fly1_accy, &c.tdo_fly1_accz},
                                {&c.tdo_fly2_accx, &c.tdo_fly2_accy, &c.tdo_fly2_accz}};
  // Counts are g x 4096, truncated: position 35 is 0.1 g, stored as 409. Only the chosen sensor's
  // row changes.
  for (int a = 0; a < 3; ++a) *stored[s][a] = fly_offset_counts(*caches[a]);
  // Smoothing reads the offset channels, so it must follow apply_offsets.
  calc_smooth_fly(app);
  app.mainloop.reset_graphics = true;
}

void fly_offsets_reset_Click(App& app) {
  app.trace("fly_offsets_reset_Click");
  FlyWireState& f = app.fly_wire;
  // With zero in all three boxes, Set puts the sliders at 25 and clears the chosen sensor's
  // offsets, the stored ones included.
  for (platform::TextBox* b : {&f.fly_accel_offset_x, &f.fly_accel_offset_y, &f.fly_accel_offset_z}) b->set_text("0");
  go_fly_accel_offset_set(app);
}

void calc_smooth_fly(App& app) {
  app.trace("calc_smooth_fly");
  if (!fly_channels_ready(app)) return;
  DataStore& st = app.store;
  std::array<std::span<const std::int32_t>, kFlyChannels> in;
  std::array<std::span<std::int32_t>, kFlyChannels> out;
  for (int c = 0; c < kFlyChannels; ++c) {
    in[static_cast<std::size_t>(c)] = std::as_const(st).channel(CH_FLY1_ACC_X + c);
    out[static_cast<std::size_t>(c)] = st.channel(CH_FLY1_ACC_SMOOTH_X + c);
  }
  // The VeDBA window slider's value is the window, and the input is the offset channels, not the
  // kept copies.
  smooth_fly_channels(in, app.analysis.vedba_slider_val, WindowSums::Sliding, out);
}

namespace {

// An offset slider moved: the boxes follow, the chosen sensor's channels are recomputed; the side
// file's stored offsets change only by "Set", "Reset" or a side file.
void offset_sliders_moved(App& app) {
  FlyWireState& f = app.fly_wire;
  const std::array<int, 3> pos = slider_cache(f);
  platform::TextBox* text[3] = {&f.fly_accel_offset_x, &f.fly_accel_offset_y, &f.fly_accel_offset_z};
  // Each box shows its position's offset in g: position 18 shows -0.07.
  for (std::size_t a = 0; a < 3; ++a) text[a]->set_text(platform::format_shortest(fly_offset_g(pos[a])));
  apply_offsets(app, chosen_sensor(app));
  calc_smooth_fly(app);
  app.mainloop.reset_graphics = true;
  app.mainloop.request_redraw();
}

void register_fly_wire_caches(App& app) {
  FlyWireState& f = app.fly_wire;
  ControlCacheTable& t = f.caches;
  App* a = &app;
  // The trace painter's controls: the traces redraw.
  const auto traces = [a] { a->mainloop.request_redraw(); };
  t.add_checked(f.opengl_flywire_dataset_linetype, f.opengl_flywire_dataset_linetype_val, traces);
  const platform::CheckBox* boxes[12] = {&f.flywire_1_x_cb,    &f.flywire_1_y_cb,    &f.flywire_1_z_cb,
                                         &f.flywire_2_x_cb,    &f.flywire_2_y_cb,    &f.flywire_2_z_cb,
                                         &f.flywire_1_x_sm_cb, &f.flywire_1_y_sm_cb, &f.flywire_1_z_sm_cb,
                                         &f.flywire_2_x_sm_cb, &f.flywire_2_y_sm_cb, &f.flywire_2_z_sm_cb};
  // flywire_cb_val follows this order: raw x, y, z of sensor 1, then of sensor 2, then the
  // smoothed ones.
  for (std::size_t k = 0; k < 12; ++k) t.add_checked(*boxes[k], f.flywire_cb_val[k], traces);
  t.add_value(f.slider_scale_flywire, f.slider_scale_flywire_val, traces);
  t.add_value(f.slider_separate_flywire, f.slider_separate_flywire_val, traces);
  t.add_value(f.slider_offset_flywire, f.slider_offset_flywire_val, traces);
  // The 3-D view's controls: the frame redraws.
  const auto scene = [a] {
    a->mainloop.values_slider_movement_only = true;
    a->mainloop.opengl_state_change = true;
  };
  t.add_checked(f.opengl_flywire_show_sphere_cb, f.opengl_flywire_show_sphere_cb_val, scene);
  t.add_value(f.opengl_flywire_other_scale, f.opengl_flywire_other_scale_val, scene);
  t.add_checked(f.opengl_show_flywire_raw, f.opengl_show_flywire_raw_val, scene);
  t.add_checked(f.opengl_display_fly_wire_orv_orientation, f.opengl_display_fly_wire_orv_orientation_val, scene);
  t.add_checked(f.opengl_flywire_showorv, f.opengl_flywire_showorv_val, scene);
  t.add_checked(f.flywire_ortho_vectors, f.flywire_ortho_vectors_val, scene);
  t.add_selected(f.opengl_flywire_dataset, f.opengl_flywire_dataset_val, scene);
  t.add_checked(f.opengl_show_flywire, f.opengl_show_flywire_val, scene);
  t.add_value(f.opengl_flywire_scale, f.opengl_flywire_scale_val, scene);
  t.add_value(f.opengl_flywire_horiz, f.opengl_flywire_horiz_val, scene);
  t.add_value(f.opengl_flywire_vert, f.opengl_flywire_vert_val, scene);
  t.add_value(f.opengl_flywire_sep, f.opengl_flywire_sep_val, scene);
  // The offset sliders: the three positions are applied once, after all three rows.
  const auto moved = [a] { a->fly_wire.offset_slider_moved = true; };
  t.add_value(f.fly_accx_offset_slider, f.fly_accx_offset_slider_val, moved);
  t.add_value(f.fly_accy_offset_slider, f.fly_accy_offset_slider_val, moved);
  t.add_value(f.fly_accz_offset_slider, f.fly_accz_offset_slider_val, moved);
}

}  // namespace

void fly_wire_controls_checks(App& app) {
  FlyWireState& f = app.fly_wire;
  f.caches.run_pass();
  // std::exchange reads and clears the flag together, so a pass in which all three sliders moved
  // recomputes only once.
  if (std::exchange(f.offset_slider_moved, false)) offset_sliders_moved(app);
}

void install_fly_wire(App& app) {
  FlyWireState& f = app.fly_wire;
  // A second install would add a second set of cache rows, chained hooks and click handlers.
  if (f.installed) return;
  f.installed = true;
  register_fly_wire_caches(app);
  App* a = &app;
  plug_step(app.mainloop.per_pass_checks, "fly_wire_controls_checks", [](App& x) { fly_wire_controls_checks(x); });
  chain(app.analysis.hooks.fly_wire_smoothing, [a] { calc_smooth_fly(*a); });
  // A side file's offsets select the sensor and fill the boxes. They go through Set only when a
  // fly-wire recording is loaded; otherwise they stay in the boxes.
  chain(app.calibration.hooks.fly_wire_offsets, [a](int sensor, double x, double y, double z) {
    FlyWireState& w = a->fly_wire;
    w.fly_accel_offset_select.set_selected_index(sensor == 1 ? 1 : 0);
    w.fly_accel_offset_x.set_text(platform::format_shortest(x));
    w.fly_accel_offset_y.set_text(platform::format_shortest(y));
    w.fly_accel_offset_z.set_text(platform::format_shortest(z));
    if (a->io.fly_wire_loaded) go_fly_accel_offset_set(*a);
  });
  // The click handlers add a redraw request that go_fly_accel_offset_set does not make itself.
  f.fly_accel_offset_set.clicked.connect([a] {
    go_fly_accel_offset_set(*a);
    a->mainloop.request_redraw();
  });
  f.fly_offsets_reset.clicked.connect([a] {
    fly_offsets_reset_Click(*a);
    a->mainloop.request_redraw();
  });
}

}  // namespace trevant
