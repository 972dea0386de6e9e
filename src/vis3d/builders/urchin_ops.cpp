// The urchin page's builders over the application object: the magnitudes, the directions and
// histograms of the two ranges, their export, the turn of range 2, the low-angle and
// single-direction marks, the loop lengths of a trace click, the distance-selection vector and
// its limits; with the hooks, buttons and post-load steps that run them.
#include "vis3d/builders/urchin_ops.h"

#include <algorithm>
#include <cmath>
#include <opencv2/core.hpp>

#include "analysis/vedba.h"
#include "app/app.h"
#include "app/channels.h"
#include "app/hooks.h"
#include "input/output_file.h"
#include "app/mainloop_state.h"
#include "platform/image_windows.h"
#include "platform/text.h"
#include "app/render_state.h"
#include "app/display_state.h"
#include "app/overlay_state.h"
#include "vis3d/builders/builder_inputs.h"
#include "vis3d/builders/builder_ops.h"
#include "vis3d/builders/builders_state.h"
#include "vis3d/builders/urchin.h"
#include "vis3d/model/older_3d_pages.h"
#include "vis3d/model/vis_model_state.h"

namespace trevant {
namespace {

constexpr const char* kUrchinWindow = "urchin";

UrchinState& urchin(App& app) { return app.builders.urchin; }

// The store's vectors, when they are held for the loaded split.
std::span<double> held_pass_data(App& app) {
  // The vectors count as held only while a split is ready and their size is exactly
  // kPassDataVectors x 3 x target_events doubles; any other case yields an empty span, which
  // callers treat as "nothing to use".
  const std::int64_t n = app.store.split_ready() ? app.store.target_events : 0;
  auto p = app.builders.pass_data.span();
  if (n <= 0 || p.size() != static_cast<std::size_t>(kPassDataVectors * 3 * n)) return {};
  return p;
}

// The white-line window: the left extreme plus the smaller and the larger slider value.
UrchinRange white_line_window(const App& app) {
  const WhiteLineRange r = white_line_range(app);
  return {r.first, r.last};
}

// A range box as an event of the split (a box without a whole number reads `bad`).
std::int64_t range_box(const platform::TextBox& box, std::int64_t bad, std::int64_t n) {
  // A box that does not parse reads `bad`, and every value is clamped to 0 ... n: with n = 500,
  // "abc" in a stop box reads 500, "-3" reads 0 and "900" reads 500.
  const auto v = platform::parse_int64(box.text());
  return std::clamp<std::int64_t>(v ? *v : bad, 0, n);
}

// Range 1 or 2 from its boxes, clipped to the split of n events.
UrchinRange urchin_range(const App& app, int which, std::int64_t n) {
  const Render3dState& r = app.render;
  // Empty or unreadable boxes give the whole split, 0 to n, for either range.
  return which == 1 ? UrchinRange{range_box(r.urchin1_start, 0, n), range_box(r.urchin1_stop, n, n)}
                    : UrchinRange{range_box(r.urchin2_start, 0, n), range_box(r.urchin2_stop, n, n)};
}

// Writes a range back into its two boxes as plain integers, so urchin_range reads the same values
// on the next press.
void show_range(platform::TextBox& start, platform::TextBox& stop, UrchinRange r) {
  start.set_text(std::to_string(r.start));
  stop.set_text(std::to_string(r.stop));
}

}  // namespace

void calculate_acc_magnitude(App& app) {
  app.trace("calculate_acc_magnitude");
  if (!app.store.split_ready()) return;
  // The source selector picks the magnitude kind (length, VeDBA, ODBA, VeSBA, VeSBA+); the result
  // has one entry per event of the split, and gsphere_create_urchin_Click later checks that size
  // against target_events.
  urchin(app).acc_magnitude = acc_magnitudes(split_of(app), app.vis3d.older.opengl_gsphere_source_val);
}

void gsphere_go_Click(App& app) {
  if (!app.store.split_ready()) {
    app.dialogs.message("Load a split before calculating the magnitudes.");
    return;
  }
  calculate_acc_magnitude(app);
  // Making the urchin is allowed only after the magnitudes exist for the loaded split.
  app.vis3d.older.gsphere_create_urchin.set_enabled(true);
}

void gsphere_create_urchin_Click(App& app) {
  app.trace("gsphere_create_urchin_Click");
  Older3dPages& o = app.vis3d.older;
  UrchinState& u = urchin(app);
  const auto amplitude = platform::parse_double(o.opengl_urchin_max_amplitude_tb.text());
  if (!amplitude || !(*amplitude > 0)) {
    app.dialogs.message("The urchin is made only with an amplitude above 0 in \"Directions need an amplitude above (g)\".");
    return;
  }
  // The spacing slider is in quarter degrees: a value of 40 gives 10 degrees between directions.
  const float angle = static_cast<float>(o.opengl_gs_angle_val * 0.25);
  if (!(angle > 0.0f)) {
    app.dialogs.message("The urchin needs a spacing angle above 0 degrees.");
    return;
  }
  const std::int64_t n = app.store.split_ready() ? app.store.target_events : 0;
  // Magnitudes from an earlier split have a different length, so a size mismatch stops here
  // instead of indexing past the end.
  if (n <= 0 || static_cast<std::int64_t>(u.acc_magnitude.size()) != n) {
    app.dialogs.message("Calculate the magnitudes first (\"" + o.gsphere_go.text() + "\").");
    return;
  }
  const auto largest = platform::parse_double(o.opengl_urchin_max_amplitude_set_tb.text());
  if (!largest || !(*largest > 0) || !std::isfinite(*largest)) {
    app.dialogs.message("The largest magnitude counted must be a number above 0.");
    return;
  }
  u.gsphere_vectors = gsphere_directions(angle);
  const int count = static_cast<int>(u.gsphere_vectors.size());
  o.opengl_facets.set_text(std::to_string(count));
  // The direction slider is reset to 0 with a range of 0 ... count - 1, so an index left over from
  // a denser sphere cannot point past the new directions.
  o.opengl_which_hist.set_range(0, std::max(count - 1, 0));
  o.opengl_which_hist.set_value(0);
  o.opengl_which_hist_val = 0;
  o.opengl_gs_accep_angle.set_text(platform::format_shortest(angle));
  const UrchinRange r1 = urchin_range(app, 1, n), r2 = urchin_range(app, 2, n);
  UrchinSettings s;
  s.max_amplitude = *largest;
  // The bin slider counts in tens: a value of 3 gives 30 bins, which urchin_histograms holds to 1
  // ... kUrchinBins.
  s.bins = o.opengl_gs_hist_bins_val * 10;
  s.cos_accept = urchin_accept_cosine(o.opengl_gs_angle2_val);
  s.select = o.urchins_select_val;
  const std::int64_t alerts = urchin_histograms(split_of(app), u.acc_magnitude, s, r1, r2, u);
  // One console line per bin whose count passed kUrchinBinAlert.
  for (std::int64_t k = 0; k < alerts; ++k) app.console.write_line("Alert!!!");
  o.opengl_gsphere_hist_generated = true;
  // The histogram views become usable only once histograms exist.
  for (platform::CheckBox* c : {&o.opengl_gs_hist, &o.opengl_hist_cb2, &o.opengl_gsphere_singular}) c->set_enabled(true);
  opengl_gsphere_histograms(app);
  app.mainloop.request_redraw();
}

void urchin_limits_Click(App& app, int which) {
  // Range 1 takes the white-line window as it is; range 2 takes it shifted one event later, so a
  // window of 100 to 250 fills range 2 with 101 to 251.
  const UrchinRange w = white_line_window(app);
  Render3dState& r = app.render;
  if (which == 1)
    show_range(r.urchin1_start, r.urchin1_stop, w);
  else
    show_range(r.urchin2_start, r.urchin2_stop, {w.start + 1, w.stop + 1});
}

void apply_urchin2_offset_Click(App& app) {
  app.trace("apply_urchin2_offset_Click");
  if (!app.store.split_ready()) return;
  Older3dPages& o = app.vis3d.older;
  const std::int64_t n = app.store.target_events;
  const UrchinRange r = urchin_range(app, 2, n);
  platform::TextBox* boxes[3] = {&o.opengl_urchin_offset_rot_x_tb, &o.opengl_urchin_offset_rot_y_tb,
                                 &o.opengl_urchin_offset_rot_z_tb};
  double deg[3];
  for (int k = 0; k < 3; ++k) {
    const auto v = platform::parse_double(boxes[k]->text());
    // A blank, unreadable or infinite angle box turns by 0 degrees about that axis.
    deg[k] = v && std::isfinite(*v) ? *v : 0.0;
  }
  DataStore& st = app.store;
  // The raw channels are turned first, then acc_from_raw recomputes the calibrated channels over
  // the same range and recalc_vedba follows; reversing the order would derive both from the
  // unturned values.
  rotate_acceleration_range(st.channel(CH_ACC_RAW_X), st.channel(CH_ACC_RAW_Y), st.channel(CH_ACC_RAW_Z), r, deg[0],
                            deg[1], deg[2]);
  // The calibrated channels follow the turned raw values as the load derives them.
  acc_from_raw(app, r.start, r.stop);
  recalc_vedba(app);
  platform::TrackBar* sliders[3] = {&o.opengl_urchin_offset_rot_x, &o.opengl_urchin_offset_rot_y,
                                    &o.opengl_urchin_offset_rot_z};
  // Boxes, sliders and stored values all return to 0 after the turn, so pressing again without new
  // angles turns nothing further.
  for (int k = 0; k < 3; ++k) {
    boxes[k]->set_text("0");
    sliders[k]->set_value(0);
    o.opengl_urchin_offset_rot_val[static_cast<std::size_t>(k)] = 0;
  }
  app.mainloop.request_redraw();
}

void urchin_export_Click(App& app) {
  app.trace("urchin_export_Click");
  const UrchinState& u = urchin(app);
  if (!app.vis3d.older.opengl_gsphere_hist_generated || u.gsphere_vectors.empty()) {
    app.dialogs.message("There is no urchin to export: make the urchin first.");
    return;
  }
  const std::filesystem::path path = output_path(app, OutputRequest{"_urchin_", ".csv"});
  const std::string text = urchin_export_text(u);
  // The overwrite question is built from the target path; the split counter advances only when a
  // new file was created, not when an existing one was overwritten or writing failed.
  const OutputOutcome outcome =
      write_output_unreported(app, path, std::string(kOverwriteQuestion) + path.string(), [&text](OutputFile& out) {
        out.write(text);
        return out.ok();
      });
  if (outcome == OutputOutcome::Created)
    app.display.split_counter.set_text(next_counter(app.display.split_counter.text()));
}

void find_low_angle_acc(App& app) {
  app.trace("find_low_angle_acc");
  if (!app.store.split_ready()) return;
  Older3dPages& o = app.vis3d.older;
  auto marks = app.store.channel(CH_LOW_ANGLE_MARK);
  if (!o.opengl_dot_data_val) {
    // Unticked: no marks.
    std::fill(marks.begin(), marks.end(), 0);
    return;
  }
  const SplitView split = split_of(app);
  LowAngleInputs in;
  in.split = split;
  in.mag = mag_offsets(app);
  in.which = o.combo_data_set_val;
  const std::int64_t at =
      std::clamp<std::int64_t>(app.mainloop.Left_extreme_value + app.overlay.values_slider_value, 0, split.n - 1);
  in.reference = marks_vector(split, in.which, in.mag, at);
  // 0.7853975 is pi/4, so the slider is in degrees: 30 gives cos(0.5236) = 0.866, and only vectors
  // within 30 degrees of the reference are marked.
  in.cos_accept = std::cos(o.opengl_dot_data_angle_val / 45.0 * 0.7853975);
  in.window = white_line_window(app);
  find_low_angle_marks(in, marks);
  app.mainloop.request_redraw();
}

void find_low_angle_acc_single_vector(App& app) {
  app.trace("find_low_angle_acc_single_vector");
  if (!app.store.split_ready()) return;
  Older3dPages& o = app.vis3d.older;
  UrchinState& u = urchin(app);
  const std::int64_t n = app.store.target_events;
  // Needs both a made urchin and magnitudes of the loaded split; otherwise the marks and
  // histograms are left as they were.
  if (u.gsphere_vectors.empty() || static_cast<std::int64_t>(u.acc_magnitude.size()) != n) return;
  const auto d = static_cast<std::size_t>(
      std::clamp<int>(o.opengl_which_hist_val, 0, static_cast<int>(u.gsphere_vectors.size()) - 1));
  const UrchinRange r1 = urchin_range(app, 1, n), r2 = urchin_range(app, 2, n);
  // Uses the same acceptance cosine and bin count as gsphere_create_urchin_Click, so the
  // single-direction histograms match that direction's urchin histograms; the marks go into the
  // same channel the low-angle search writes.
  single_direction_marks(split_of(app), u.acc_magnitude, u.gsphere_vectors[d],
                         urchin_accept_cosine(o.opengl_gs_angle2_val), o.opengl_gs_hist_bins_val * 10, r1, r2,
                         app.store.channel(CH_LOW_ANGLE_MARK), u);
}

void find_loops(App& app) {
  if (!app.vis3d.older.opengl_separate_loops_val || !app.store.split_ready()) return;
  app.trace("find_loops");
  UrchinState& u = urchin(app);
  // held_pass_data may be an empty span when the vectors are not held for this split.
  find_loop_lengths(split_of(app), white_line_window(app), held_pass_data(app), u);
  // The lengths go to the console, one line per loop between consecutive zero crossings.
  for (int k = 0; k + 1 < u.line_ctr; ++k)
    app.console.write_line("Loop " + std::to_string(k + 1) + " (events " + std::to_string(u.wlzcb_list[static_cast<std::size_t>(k)]) +
                           " to " + std::to_string(u.wlzcb_list[static_cast<std::size_t>(k) + 1]) +
                           ") length: " + platform::format_general(u.loops_length_list[static_cast<std::size_t>(k)], 8));
}

void opengl_pressure_range_calculate(App& app) {
  app.trace("opengl_pressure_range_calculate");
  const auto pass = held_pass_data(app);
  if (pass.empty()) return;
  const Older3dPages& o = app.vis3d.older;
  // Writes vector 5 of the store from the limits in maxminarray, so calculate_min_max_pressure
  // must have run for this split first.
  distance_selection_vector(split_of(app), urchin(app), o.opengl_distance_selection_val,
                            o.opengl_distance_selection_range_button_invert_val, o.second_sphere_radius, pass);
}

void calculate_min_max_pressure(App& app) {
  if (!app.store.split_ready()) return;
  min_max_of_selections(split_of(app), urchin(app));
}

void opengl_gsphere_histograms(App& app) {
  const Older3dPages& o = app.vis3d.older;
  const UrchinState& u = urchin(app);
  // Nothing is drawn until histograms exist and install_urchin_window has supplied the display
  // hook.
  if (!o.opengl_gsphere_hist_generated || u.gsphere_vectors.empty() || !app.builders.show_urchin_histograms) return;
  app.builders.show_urchin_histograms(
      draw_urchin_histograms(u, o.opengl_which_hist_val, o.opengl_2d_histogram_stretch_val));
}

void install_urchin(App& app) {
  Older3dPages& o = app.vis3d.older;
  // An installed gsphere_go_Click marks the hooks as installed, so a second call neither replaces
  // the hooks nor plugs the post-load steps and the click handler twice.
  if (o.gsphere_go_Click) return;
  o.gsphere_go_Click = gsphere_go_Click;
  o.gsphere_create_urchin_Click = gsphere_create_urchin_Click;
  o.urchin_limits1_Click = [](App& a) { urchin_limits_Click(a, 1); };
  o.urchin_limits2_Click = [](App& a) { urchin_limits_Click(a, 2); };
  o.apply_urchin2_offset_Click = apply_urchin2_offset_Click;
  o.urchin_export_Click = urchin_export_Click;
  o.find_low_angle_acc = find_low_angle_acc;
  o.find_low_angle_acc_single_vector = find_low_angle_acc_single_vector;
  o.opengl_pressure_range_calculate = opengl_pressure_range_calculate;
  o.opengl_gsphere_histograms = opengl_gsphere_histograms;
  MainLoopState& ml = app.mainloop;
  // After a load the limits are computed before the distance vector that reads them; the low-angle
  // marks and the histogram view follow.
  plug_step(ml.post_load_pipeline, "calculate_min_max_pressure", calculate_min_max_pressure);
  plug_step(ml.post_load_pipeline, "opengl_pressure_range_calculate", opengl_pressure_range_calculate);
  plug_step(ml.post_load_pipeline, "find_low_angle_acc", find_low_angle_acc);
  plug_step(ml.post_load_pipeline, "opengl_gsphere_histograms", opengl_gsphere_histograms);
  // A trace-window click moves the white lines: the marks and the loop lengths follow.
  chain<App&>(app.display.white_lines_clicked, std::function<void(App&)>([](App& a) {
                // When the option is unticked the marks are not recomputed on a click, so the
                // cleared state from the last find_low_angle_acc stays.
                if (a.vis3d.older.opengl_dot_data_val) find_low_angle_acc(a);
                find_loops(a);
              }));
}

void install_urchin_window(App& app, ImageWindows& windows) {
  ImageWindows* w = &windows;
  // The hook keeps the address of `windows`, so that object must outlive the App's use of the
  // hook.
  app.builders.show_urchin_histograms = [w](const cv::Mat& image) {
    if (image.empty()) return;
    // The window is created on the first image, at that image's size; later images are shown in
    // the existing window.
    if (!w->exists(kUrchinWindow)) {
      w->create(kUrchinWindow, image.cols, image.rows);
      w->resize(kUrchinWindow, image.cols, image.rows);
    }
    w->show(kUrchinWindow, image);
  };
}

}  // namespace trevant
