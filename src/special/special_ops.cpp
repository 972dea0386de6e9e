/*
 * Drives the special-purpose tools. These are the motion-capture viewer (which loads a Vicon
 * table, draws it into its own image window, zooms from mouse clicks and links its frames to tag
 * events), Binatone and rugby GPS loading, the manual sampling rate, IMASEN preloading, goose
 * VeDBA zeroing, the generated neuron network and the .raw merge tool. install_special wires them
 * into the main loop once. It plugs load, per-pass and post-load steps, wraps the decoding and
 * averaged-trace redraw steps, adds control-cache rows and connects button handlers. The per-pass
 * checks compare controls with cached values on SpecialState and redraw only when something
 * changed.
 */
#include "special/special_ops.h"

#include <algorithm>
#include <chrono>
#include <opencv2/core.hpp>

#include "analysis/analysis_state.h"
#include "analysis/vedba.h"
#include "app/allocation.h"
#include "app/app.h"
#include "app/channels.h"
#include "app/hooks.h"
#include "input/output_file.h"
#include "gps/fix_table.h"
#include "gps/gps_state.h"
#include "input/input_ops.h"
#include "app/mainloop_state.h"
#include "platform/control_cache.h"
#include "platform/image_windows.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "special/brain.h"
#include "special/experiment_inputs.h"
#include "special/raw_merge.h"
#include "special/special_state.h"
#include "special/tag_traces.h"
#include "special/vicon.h"
#include "app/display_state.h"
#include "app/trace_images.h"
#include "app/overlay_state.h"

namespace trevant {
namespace {

// These are the preload button's back colours while an IMASEN file is read and afterwards.
constexpr platform::Colour kRed{255, 0, 0};
constexpr platform::Colour kGainsboro{220, 220, 220};

// A box that is empty or not an integer reads as 0, so the frame and tag arithmetic below then
// works with zero.
std::int64_t box(const platform::TextBox& t) { return platform::parse_int64(t.text()).value_or(0); }

// ---- motion capture ----

// The zoom's sliders and boxes after the extremes changed.
void rerange_vicon_sliders(App& app) {
  SpecialState& s = app.special;
  const std::int64_t frames = app.io.vics;
  const auto left = static_cast<int>(s.vicon_left_extreme_val), right = static_cast<int>(s.vicon_right_extreme_val);
  // The window is the number of frames between the extremes inclusive, at least 1. For example,
  // left 100 and right 199 give 100.
  const int window = std::max(right - left + 1, 1);
  s.vicon_window.set_range(0, window);
  s.vicon_window.set_value(window);
  s.vicon_window_val = window;
  s.vicon_window_tb.set_text(std::to_string(window));
  s.vicon_window_start.set_value(left);
  s.vicon_window_start_val = s.vicon_window_start.value();
  // Taking the max keeps the frame range valid even when right lies below left.
  s.vicon_frame.set_range(left, std::max(left, right));
  s.vicon_frame.set_value(left);
  // Only a frame value that actually moved rewrites its box.
  if (s.vicon_frame.value() != s.vicon_frame_val) {
    s.vicon_frame_val = s.vicon_frame.value();
    s.vicon_frame_tb.set_text(std::to_string(s.vicon_frame_val));
  }
  s.vicon_window_start_tb.set_text(std::to_string(left));
  // The overview bar is 145 pixels wide from x 70 and stands for all frames. For example, with
  // 1000 frames, left 500 and window 100, the rectangle starts at x 142 and is 14 wide. With no
  // frames, the rectangle is left as it was.
  if (frames > 0) {
    s.vicon_window_rect = {70 + static_cast<int>(static_cast<double>(left) / static_cast<double>(frames) * 145), 129,
                           static_cast<int>(static_cast<double>(window) / static_cast<double>(frames) * 145), 23};
  }
}

ViconDrawSettings vicon_settings(App& app) {
  SpecialState& s = app.special;
  ViconDrawSettings d;
  d.marker = s.vicon_point_loop_val;
  d.axes = {s.vicon_trace_x_val, s.vicon_trace_y_val, s.vicon_trace_z_val};
  d.left = s.vicon_left_extreme_val;
  d.right = s.vicon_right_extreme_val;
  d.full_offset = s.vicon_full_vertical_offset;
  d.sub_offset = s.vicon_sub_vertical_offset;
  d.trace_scale = s.vicon_trace_scale_val;
  d.linked = s.vicon_orv_vicon_link_cb_val;
  d.frame_start = box(s.vicon_vicon_event_start_tb);
  d.frame_diff = box(s.vicon_vicon_event_diff_tb);
  d.whiteline_left = s.vicon_whiteline_left;
  d.whiteline_right = s.vicon_whiteline_right;
  // Tag data is attached only when the link box is ticked and a split is loaded. Otherwise the
  // settings carry the motion-capture part alone.
  if (d.linked && app.store.split_ready()) {
    const auto span = vicon_tag_events(box(s.vicon_orv_start_tb), box(s.vicon_orv_event_diff_tb), d.frame_start,
                                       d.frame_diff, d.left, d.right, app.store.target_events);
    if (span) {
      app.console.write_line("Val1: " + std::to_string(span->first) + " Val2: " + std::to_string(span->last));
      d.tag_span = std::make_pair(span->first, span->last);
    }
    const DataStore& st = app.store;
    // The three static acceleration channels follow CH_ACC_STATIC_X in x, y, z order.
    for (int a = 0; a < 3; ++a) d.tag_axes[static_cast<std::size_t>(a)] = st.channel(CH_ACC_STATIC_X + a);
    d.tag_axes_on = {s.vicon_orv_trace_x_cb_val, s.vicon_orv_trace_y_cb_val, s.vicon_orv_trace_z_cb_val};
    // Blue before green before red; black when none is ticked.
    d.tag_colour = s.vicon_orv_colour_blue_cb_val    ? std::array<unsigned char, 3>{255, 0, 0}
                   : s.vicon_orv_colour_green_cb_val ? std::array<unsigned char, 3>{0, 255, 0}
                   : s.vicon_orv_colour_red_cb_val   ? std::array<unsigned char, 3>{0, 0, 255}
                                                     : std::array<unsigned char, 3>{0, 0, 0};
    // Scaled and placed like the acceleration traces of the trace windows.
    const TraceDisplayState& t = app.display;
    // The sign and scale come from the trace windows' "CB1_invert_x_cb" and "sliderscale1"
    // (default 100). The offset is "slider1_offset" (default 300) plus the data scale. The step is
    // at least 1.
    d.tag_scale = (t.val("CB1_invert_x_cb") != 0 ? -1.0 : 1.0) * t.val("sliderscale1", 100);
    d.tag_offset = t.val("slider1_offset", 300) + t.data_scale;
    d.tag_step = std::max(app.display.data_resolution_value, 1);
  }
  return d;
}

// Tag difference, frame difference and ratio after a reference box changed.
void vicon_update_link(App& app, bool tag_just_set) {
  SpecialState& s = app.special;
  // Each difference is stop minus start of its pair. The ratio is told whether a tag box, rather
  // than a frame box, was just set.
  const std::int64_t tag_diff = box(s.vicon_orv_stop_tb) - box(s.vicon_orv_start_tb);
  const std::int64_t frame_diff = box(s.vicon_vicon_event_stop_tb) - box(s.vicon_vicon_event_start_tb);
  s.vicon_orv_event_diff_tb.set_text(std::to_string(tag_diff));
  s.vicon_vicon_event_diff_tb.set_text(std::to_string(frame_diff));
  s.vicon_orv_sync_ratio.set_text(platform::format_shortest(vicon_sync_ratio(tag_diff, frame_diff, tag_just_set)));
}

// Nothing is drawn or checked until a table is loaded and the line count is positive.
bool vicon_ready(const App& app) { return app.special.vicon_data && app.io.vics > 0; }

}  // namespace

void analyse_vicon(App& app) {
  app.trace("analyse_vicon");
  InputState& io = app.io;
  const std::string file = io.textBox2.text();
  // Only the line count and the file name are taken here. The table itself is read later by
  // load_vicon_data in the load sequence.
  const auto n = count_vicon_lines(file);
  if (!n) {
    app.dialogs.message(kUnableToRead);
    return;
  }
  // A file with too many frames is refused without touching the stored name or count.
  if (*n > kViconMaxFrames) {
    app.dialogs.message("The motion-capture file holds " + std::to_string(*n) + " frames; at most " +
                        std::to_string(kViconMaxFrames) + " can be read. It was not taken.");
    return;
  }
  app.special.vic_filename_tb.set_text(file);
  io.vics = *n;
  app.console.write_line("Found " + std::to_string(*n) + " Vicon data lines");
}

void load_vicon_data(App& app) {
  app.trace("load_vicon_data");
  SpecialState& s = app.special;
  std::string error;
  auto t = read_vicon_table(s.vic_filename_tb.text(), app.io.vics, &error);
  if (!t) {
    app.dialogs.message(error);
    return;
  }
  s.vicon_data = std::make_shared<ViconTable>(std::move(*t));
  const std::int64_t frames = s.vicon_data->frames;
  // The last frame index is 0 for an empty table, so the slider ranges stay valid.
  const int last = static_cast<int>(std::max<std::int64_t>(frames - 1, 0));
  s.vicon_window.set_range(0, last);
  s.vicon_window.set_value(last);
  s.vicon_window_start.set_range(0, last);
  s.vicon_frame.set_range(0, last);
  // The box shows the frame count while the slider tops out at the last index;
  // rerange_vicon_sliders below rewrites both from the extremes.
  s.vicon_window_tb.set_text(std::to_string(frames));
  s.vicon_ranges = vicon_scale_ranges(*s.vicon_data);
  // The image size comes from the main loop's width and height boxes. It falls back to 500 by 400
  // when either is unreadable or below 1.
  s.vicon_image_width_tb_val = platform::parse_int(app.mainloop.width_textbox.text()).value_or(500);
  s.vicon_image_height_tb_val = platform::parse_int(app.mainloop.height_textbox.text()).value_or(400);
  if (s.vicon_image_width_tb_val < 1 || s.vicon_image_height_tb_val < 1) {
    s.vicon_image_width_tb_val = 500;
    s.vicon_image_height_tb_val = 400;
  }
  // The trace baselines start at three quarters and one quarter of the height, for example 300 and
  // 100 for 400 pixels.
  s.vicon_full_vertical_offset = s.vicon_image_height_tb_val * 3 / 4;
  s.vicon_sub_vertical_offset = s.vicon_image_height_tb_val / 4;
  s.vicon_left_extreme_val = 0;
  s.vicon_right_extreme_val = last;
  rerange_vicon_sliders(app);
  // Without image windows, the table still loads but nothing is shown.
  if (ImageWindows* w = s.windows) {
    w->create(kViconWindow, s.vicon_image_width_tb_val, s.vicon_image_height_tb_val);
    SpecialState* p = &s;
    // The handler only stores the click's code and position. vicon_controls_checks acts on it in
    // the next pass, so several clicks between passes leave only the last.
    w->set_mouse_handler(kViconWindow, [p](const ImageMouseEvent& e) {
      if (const auto code = vicon_mouse_code(e.flags)) p->vicon_mouse = {*code, e.x, e.y};
    });
  }
  display_vicon_trace(app);
}

void display_vicon_trace(App& app) {
  SpecialState& s = app.special;
  if (!vicon_ready(app)) return;
  // Each draw starts from a fresh black image of the cached size; vicon_draws counts the draws.
  cv::Mat image(s.vicon_image_height_tb_val, s.vicon_image_width_tb_val, CV_8UC3, cv::Scalar(0, 0, 0));
  draw_vicon_trace(image, *s.vicon_data, s.vicon_ranges, vicon_settings(app));
  ++s.vicon_draws;
  if (s.windows) s.windows->show(kViconWindow, image);
}

void vicon_set_reference(App& app, int which) {
  SpecialState& s = app.special;
  // Tag references are the overlay white lines' positions plus the main loop's left extreme. Frame
  // references are the viewer's own slider values. Case 0 sets the tag start, 1 the tag stop, 2
  // the frame start, and any other value the frame stop.
  const std::int64_t left = app.mainloop.Left_extreme_value;
  switch (which) {
    case 0: s.vicon_orv_start_tb.set_text(std::to_string(app.overlay.values_slider_value + left)); break;
    case 1: s.vicon_orv_stop_tb.set_text(std::to_string(app.overlay.values2_slider_value + left)); break;
    case 2: s.vicon_vicon_event_start_tb.set_text(std::to_string(s.vicon_values_slider_value)); break;
    default: s.vicon_vicon_event_stop_tb.set_text(std::to_string(s.vicon_values2_slider_value)); break;
  }
  // Passing which < 2 tells the ratio that a tag box was set.
  vicon_update_link(app, which < 2);
}

void vicon_controls_checks(App& app) {
  SpecialState& s = app.special;
  if (!vicon_ready(app)) return;
  bool redraw = false;
  // take copies a changed value into its cache and marks a redraw; an unchanged value does
  // nothing.
  auto take = [&redraw](auto& cache, auto now) {
    if (cache != now) {
      cache = now;
      redraw = true;
    }
  };
  // 1. Scale, tag axes and colours, the link.
  take(s.vicon_trace_scale_val, s.vicon_trace_scale.value());
  take(s.vicon_orv_trace_x_cb_val, s.vicon_orv_trace_x_cb.checked());
  take(s.vicon_orv_trace_y_cb_val, s.vicon_orv_trace_y_cb.checked());
  take(s.vicon_orv_trace_z_cb_val, s.vicon_orv_trace_z_cb.checked());
  take(s.vicon_orv_colour_red_cb_val, s.vicon_orv_colour_red_cb.checked());
  take(s.vicon_orv_colour_green_cb_val, s.vicon_orv_colour_green_cb.checked());
  take(s.vicon_orv_colour_blue_cb_val, s.vicon_orv_colour_blue_cb.checked());
  // The link flag is copied without asking for a redraw.
  s.vicon_orv_vicon_link_cb_val = s.vicon_orv_vicon_link_cb.checked();

  // 2. The window's mouse codes.
  const int W = s.vicon_image_width_tb_val, H = s.vicon_image_height_tb_val;
  const std::int64_t frames = s.vicon_data->frames;
  // A pending click is handled once: its code is cleared first, and x is clamped inside the image
  // width.
  if (const ViconMouse m = s.vicon_mouse; m.code != 0) {
    s.vicon_mouse.code = 0;
    const int x = std::clamp(m.x, 0, W - 1);
    std::int64_t& left = s.vicon_left_extreme_val;
    std::int64_t& right = s.vicon_right_extreme_val;
    bool rerange = false;
    switch (m.code) {
      // These two codes set the baselines, measured up from the bottom of the image.
      case 702: s.vicon_full_vertical_offset = H - m.y; break;
      case 703: s.vicon_sub_vertical_offset = H - m.y; break;
      case 704:
      case 705: {
        int& line = m.code == 704 ? s.vicon_whiteline_left : s.vicon_whiteline_right;
        line = x;
        // This maps x to the frame under it; for example, left 0, right 1000, W 500 and x 250 give
        // frame 500. The frame is only logged.
        const std::int64_t frame = left + (right - left) * x / std::max(W, 1);
        app.console.write_line(std::string(m.code == 704 ? "Left: " : "Right: ") + std::to_string(x) + " " +
                               std::to_string(frame) + " " + std::to_string(left) + " " + std::to_string(right));
        break;
      }
      case 706:
        // Zooming between the white lines happens only once both lines are at 0 or more; otherwise
        // the click changes nothing but still redraws.
        if (s.vicon_whiteline_left >= 0 && s.vicon_whiteline_right >= 0) {
          const ViconZoom z = vicon_zoom_between({left, right}, s.vicon_whiteline_left, s.vicon_whiteline_right, W);
          left = z.left;
          right = z.right;
          rerange = true;
        }
        break;
      case 707: {
        const ViconZoom z = vicon_zoom_centre({left, right}, x, W, frames);
        left = z.left;
        right = z.right;
        rerange = true;
        break;
      }
      case 700:
      case 701:
        // A click above the bottom 20 pixels picks a frame inside the window. A click in the
        // bottom strip moves an extreme over the whole recording, or over the linked frame span.
        if (m.y < H - 20) {
          const std::int64_t frame = std::clamp<std::int64_t>(
              static_cast<std::int64_t>(static_cast<double>(x) / W * s.vicon_window_val) + left, 0, frames - 1);
          if (m.code == 700) {
            s.vicon_frame.set_value(static_cast<int>(frame));
            s.vicon_values_slider_value = frame;
            const std::int64_t fd = box(s.vicon_vicon_event_diff_tb);
            // With a nonzero frame difference, the matching tag event is logged as tag start + tag
            // difference × (frame − frame start) / frame difference. For example, 5000 + 2000 ×
            // (1100 − 1000) / 400 gives 5500.
            if (fd != 0)
              app.console.write_line("RE: " + std::to_string(box(s.vicon_orv_start_tb) +
                                                             box(s.vicon_orv_event_diff_tb) *
                                                                 (frame - box(s.vicon_vicon_event_start_tb)) / fd));
          } else {
            s.vicon_values2_slider_value = frame;
          }
        } else {
          std::int64_t f = static_cast<std::int64_t>(static_cast<double>(x) / W * static_cast<double>(frames));
          std::int64_t lo = 0, hi = frames - 1;
          // When linked, the strip spans frames [fs, fs + fd − 1] within the recording instead of
          // all frames.
          if (s.vicon_orv_vicon_link_cb_val) {
            const std::int64_t fs = box(s.vicon_vicon_event_start_tb), fd = box(s.vicon_vicon_event_diff_tb);
            f = fs + static_cast<std::int64_t>(static_cast<double>(x) / W * static_cast<double>(fd));
            lo = std::max<std::int64_t>(fs, 0);
            hi = std::min<std::int64_t>(fs + fd - 1, frames - 1);
          }
          // Code 700 moves left but never past right or hi; 701 moves right but never below left
          // or lo. Both are then clamped into the recording, keeping left ≤ right.
          if (m.code == 700) left = std::clamp(f, lo, std::max(lo, std::min(hi, right)));
          else right = std::clamp(f, std::min(std::max(lo, left), hi), std::max(hi, lo));
          left = std::clamp<std::int64_t>(left, 0, frames - 1);
          right = std::clamp<std::int64_t>(right, left, frames - 1);
          rerange = true;
        }
        break;
      default: break;
    }
    if (rerange) rerange_vicon_sliders(app);
    // Any handled click redraws, even one with an unknown code.
    redraw = true;
  }

  // 4. The window sliders.
  if (s.vicon_window_start.value() != s.vicon_window_start_val) {
    s.vicon_window_start_val = s.vicon_window_start.value();
    s.vicon_left_extreme_val = s.vicon_window_start_val;
    s.vicon_right_extreme_val = std::min<std::int64_t>(s.vicon_window_start_val + s.vicon_window_val - 1, frames - 1);
    s.vicon_window.set_range(0, static_cast<int>(std::max<std::int64_t>(frames - s.vicon_window_start_val, 1)));
    s.vicon_frame.set_range(static_cast<int>(s.vicon_left_extreme_val), static_cast<int>(s.vicon_right_extreme_val));
    redraw = true;
  }
  if (s.vicon_window.value() != s.vicon_window_val) {
    // The window length is kept at 1 or more, so right never falls below left here.
    s.vicon_window_val = std::max(s.vicon_window.value(), 1);
    s.vicon_right_extreme_val =
        std::min<std::int64_t>(s.vicon_left_extreme_val + s.vicon_window_val - 1, frames - 1);
    s.vicon_window_tb.set_text(std::to_string(s.vicon_window_val));
    redraw = true;
  }
  // 5. Cached values read by nothing else.
  if (s.vicon_frame.value() != s.vicon_frame_val) {
    s.vicon_frame_val = s.vicon_frame.value();
    s.vicon_frame_tb.set_text(std::to_string(s.vicon_frame_val));
  }
  s.vicon_loop_window_val = s.vicon_loop_window.checked();
  s.vicon_grid_val = s.vicon_grid.checked();
  s.vicon_fpc_com_val = s.vicon_fpc_com.checked();
  s.vic_enable_val = s.vic_enable.checked();
  s.vicon_join_the_dots_val = s.vicon_join_the_dots.checked();
  // 6. Axes and marker.
  take(s.vicon_trace_x_val, s.vicon_trace_x.checked());
  take(s.vicon_trace_y_val, s.vicon_trace_y.checked());
  take(s.vicon_trace_z_val, s.vicon_trace_z.checked());
  if (s.vicon_point_loop.value() != s.vicon_point_loop_val) {
    // The marker index is clamped to 1..kViconMarkers, while the name table is indexed from 0.
    s.vicon_point_loop_val = std::clamp(s.vicon_point_loop.value(), 1, kViconMarkers);
    s.vicon_point_index_tb.set_text(std::string(vicon_marker_names()[static_cast<std::size_t>(s.vicon_point_loop_val - 1)]));
    redraw = true;
  }
  // "Live set": the white lines' events go into the tag boxes as they move.
  const std::pair<std::int32_t, std::int32_t> lines{app.overlay.values_slider_value, app.overlay.values2_slider_value};
  // Line moves are tracked whether or not "Live set" is ticked, so ticking it later does not
  // replay older moves.
  if (lines != s.vicon_live_lines) {
    const bool left_moved = lines.first != s.vicon_live_lines.first;
    const bool right_moved = lines.second != s.vicon_live_lines.second;
    s.vicon_live_lines = lines;
    if (s.vicon_orv_vicon_live_set_cb.checked()) {
      if (left_moved) vicon_set_reference(app, 0);
      if (right_moved) vicon_set_reference(app, 1);
      redraw = true;
    }
  }
  if (redraw) display_vicon_trace(app);
}

// ---- Binatone ----

void load_binatone(App& app) {
  app.trace("load_binatone");
  DataStore& st = app.store;
  if (!st.split_ready()) return;
  // A Binatone load is capped at one file's worth of events and a single file.
  st.target_events = std::min<std::int64_t>(st.events_per_file, st.target_events);
  st.number_of_files = 1;
  const auto n = static_cast<std::size_t>(st.target_events);
  std::array<std::vector<std::int32_t>, 6> rows;
  BinatoneTarget target;
  target.vedba = st.channel(CH_VEDBA).first(n);
  for (std::size_t r = 0; r < 6; ++r) {
    // The six rows receive the per-event time fields, sized to the load and zeroed before reading.
    rows[r].assign(n, 0);
    target.day_rows[r] = rows[r];
  }
  // The start left by a cytometry header belongs to that input only: a Binatone file is read
  // from its first line.
  const std::int64_t start = app.io.cyto ? std::max<std::int64_t>(app.io.whole_files.cyto_start_val, 0) : 0;
  const auto result = load_binatone_file(app.io.textBox2.text(), static_cast<std::uint64_t>(start), target);
  if (!result) {
    app.dialogs.message(kUnableToRead);
    return;
  }
  if (result->bad_values > 0)
    app.console.write_line("Binatone file: " + std::to_string(result->bad_values) + " values missing or unreadable");
  // The day counter is built from the six row values of each event.
  make_day_counter_info(
      st, st.target_events,
      [&rows](std::int64_t e) {
        const auto i = static_cast<std::size_t>(e);
        return TableTime{rows[0][i], rows[1][i], rows[2][i], rows[3][i], rows[4][i], rows[5][i]};
      },
      app.arrays, app.dialogs, app.console);
  st.max_number_of_events = st.target_events;
  // A Binatone file holds VeDBA only: the sensor traces are switched off and the activity scale
  // reaches further.
  switch_off_tag_traces(app.controls);
  if (auto* scale = app.controls.find_as<platform::TrackBar>("slider_scale_activity"))
    scale->set_range(scale->minimum(), 2000);
}

// ---- rugby ----

void set_rugby_gps_timing(App& app) {
  app.trace("set_rugby_gps_timing");
  DataStore& st = app.store;
  if (!st.split_ready()) return;
  const auto n = static_cast<std::size_t>(st.target_events);
  auto ch = [&](int c) { return st.channel(c).first(n); };
  // Eight time channels over the loaded events are filled from the rugby start time.
  set_rugby_timing(app.io.rugby_time_start, {ch(CH_SECOND), ch(CH_MINUTE), ch(CH_HOUR), ch(CH_TIME_OF_DAY),
                                            ch(CH_MILLISECOND), ch(CH_DAY), ch(CH_MONTH), ch(CH_YEAR)});
  // The rate in force is set to 100.
  app.io.freq_det_val.set_text("100");
  // A rugby recording's activity is summed over 3 s blocks (the players' bursts are short).
  if (auto* activity = app.controls.find_as<platform::TextBox>("activity_tb")) activity->set_text("3");
  app.gps.rugby_set_combo.set_visible(true);
}

void rugby_gps_copy_acc_channel_data_accross(App& app) {
  app.trace("rugby_gps_copy_acc_channel_data_accross");
  DataStore& st = app.store;
  if (!st.split_ready()) return;
  st.ctr_1000000 = st.target_events;
  const FixTable& t = app.gps.table;
  const auto n = static_cast<std::size_t>(st.target_events);
  std::array<std::span<std::int32_t>, 6> acc;
  for (int k = 0; k < 3; ++k) {
    acc[static_cast<std::size_t>(k)] = st.channel(CH_ACC_X + k).first(n);
    acc[static_cast<std::size_t>(k) + 3] = st.channel(CH_ACC_RAW_X + k).first(n);
  }
  // The fix count is that of the first GPS file when several were loaded, else the overall count.
  const std::int64_t fixes =
      t.multi_gps_files_coords_count.empty() ? t.GPS_coords : t.multi_gps_files_coords_count.front();
  // The chosen set from rugby_set_combo_val decides which stored acceleration is copied into the
  // three processed and three raw acceleration channels.
  copy_rugby_acceleration(t.gps_acc_gyro_store, t.multi_gps_overall_max_gps_coords, app.special.rugby_set_combo_val,
                          fixes, acc);
  // vedba_changed is set before recalc_vedba so the recalculation runs over the copied
  // acceleration.
  app.analysis.vedba_changed = true;
  recalc_vedba(app);
  app.mainloop.request_redraw();
}

// ---- sampling frequency, Imasen, goose ----

void accept_manual_frequency_button_Click(App& app) {
  app.trace("accept_manual_frequency_button_Click");
  const int f = manual_sampling_frequency(app.special.enter_frequency_tb.text());
  app.io.freq_det_val.set_text(std::to_string(f));
  // The rate groupbox hides once a rate is accepted.
  app.io.finger_set_frequency_groupbox.set_visible(false);
}

void preload_imasen_file_button_Click(App& app) {
  app.trace("preload_imasen_file_button_Click");
  SpecialState& s = app.special;
  platform::OpenFileRequest req;
  req.title = "Preload IMASEN file";
  req.filters = {{"IMASEN txt files (*.txt)", {"*.txt", "*.TXT"}}};
  req.initial_folder = platform::home_folder().string();
  const auto chosen = app.dialogs.open_file(req);
  if (!chosen) return;
  platform::Button& b = app.io.preload_imasen_file_button;
  // The button is red while reading and returns to gainsboro whether or not the read succeeds.
  b.set_back_colour(kRed);
  std::string error;
  auto track = read_imasen_track(*chosen, &error);
  b.set_back_colour(kGainsboro);
  if (!track) {
    app.dialogs.message(error);
    return;
  }
  s.imasen_events_tb.set_visible(true);
  app.console.write_line("No. IMASEN: " + std::to_string(track->records));
  for (const std::string& line : track->echoed) app.console.write_line(line);
  if (track->bad_fields > 0)
    app.console.write_line("IMASEN: " + std::to_string(track->bad_fields) + " fields could not be read (left 0)");
  s.imasen_coords = track->records;
  s.imasen_coords_data = std::move(track->data);
  s.imasen_loaded = true;
  s.imasen_events_tb.set_text(std::to_string(s.imasen_coords));
  // Only a successful read disables the button; a failed one leaves it usable for another try.
  b.set_enabled(false);
}

void goose_zero_vedba_at_18s_set_Click(App& app) {
  app.trace("goose_zero_vedba_at_18s_set_Click");
  SpecialState& s = app.special;
  s.goose_zero_vedba_percent_val = goose_zero_vedba_percent(s.goose_zero_vedba_at_18s_tb.text());
  // The box is rewritten with the value actually taken.
  s.goose_zero_vedba_at_18s_tb.set_text(std::to_string(s.goose_zero_vedba_percent_val));
  // Without a loaded split, only the setting is stored and no recalculation runs.
  if (!app.store.split_ready()) return;
  app.analysis.vedba_changed = true;
  recalc_vedba(app);
  app.mainloop.request_redraw();
}

// ---- network ----

void generate_brain(App& app) {
  app.trace("generate_brain");
  SpecialState& s = app.special;
  if (!s.brain_arrays) return;  // released while the box is unticked
  BrainSettings b;
  b.neurons = s.opengl_brain_neurons_val;
  b.links = s.opengl_brain_links_val;
  b.interdist = s.opengl_brain_interdist_val;
  // The allowed fails count falls back to 25 when its box is unreadable.
  b.allowed_fails = platform::parse_int(s.opengl_brain_allowed_fails_tb.text()).value_or(25);
  app.console.write_line("Neurons: " + std::to_string(b.neurons));
  const auto start = std::chrono::steady_clock::now();
  BrainStats st;
  try {
    st = trevant::generate_brain(s.network, b, *s.random);
  } catch (const std::bad_alloc&) {
    s.network = Brain{};
    s.brain = false;
    app.dialogs.message(std::string(kLoadAllocationMessage) + "brain_data");
    return;
  }
  for (const std::int64_t n : st.failed_neurons) app.console.write_line("N: " + std::to_string(n) + " Failed");
  // The failed neurons listed are followed by a count of the remaining failed links when the total
  // exceeds the list.
  if (st.failed > static_cast<std::int64_t>(st.failed_neurons.size()))
    app.console.write_line("... " + std::to_string(st.failed - static_cast<std::int64_t>(st.failed_neurons.size())) +
                           " more failed links");
  s.brain = true;
  const std::int64_t all = st.failed + st.found;
  // The fail share is a fraction of all links tried, 0 when none were tried.
  s.opengl_brain_percent_fail.set_text(platform::format_shortest(all > 0 ? static_cast<double>(st.failed) / all : 0.0));
  s.opengl_brain_links_tb.set_text(std::to_string(s.opengl_brain_links_val));
  // The sliders hold thousandths, and the boxes show them divided by 1000.
  s.opengl_brain_min_tb.set_text(platform::format_shortest(s.opengl_brain_min_val / 1000.0));
  s.opengl_brain_max_tb.set_text(platform::format_shortest(s.opengl_brain_max_val / 1000.0));
  s.opengl_brain_neurons_tb.set_text(std::to_string(s.opengl_brain_neurons_val));
  s.opengl_brain_interdist_tb.set_text(platform::format_shortest(s.opengl_brain_interdist_val / 1000.0));
  s.opengl_brain_create_cycles_tb.set_text(std::to_string(st.wraps) + " " + std::to_string(st.draws));
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
  s.opengl_brain_create_timer_tb.set_text(std::to_string(ms.count()));
}

void brain_controls_checks(App& app) {
  SpecialState& s = app.special;
  bool changed = false, regenerate = false;
  // The regen argument marks whether a slider's change rebuilds the network or only redraws.
  auto take = [&](int& cache, const platform::TrackBar& t, bool regen) {
    if (cache != t.value()) {
      cache = t.value();
      changed = true;
      regenerate = regenerate || regen;
    }
  };
  take(s.opengl_brain_interdist_val, s.opengl_brain_interdist, true);
  take(s.opengl_brain_links_val, s.opengl_brain_links, true);
  take(s.opengl_brain_neurons_val, s.opengl_brain_neurons, true);
  // Only a change writes the boxes: a pass that changes nothing must leave the loop asleep.
  if (s.opengl_brain_min_val != s.opengl_brain_min.value() || s.opengl_brain_max_val != s.opengl_brain_max.value()) {
    take(s.opengl_brain_min_val, s.opengl_brain_min, false);
    take(s.opengl_brain_max_val, s.opengl_brain_max, false);
    s.opengl_brain_min_tb.set_text(platform::format_shortest(s.opengl_brain_min_val / 1000.0));
    s.opengl_brain_max_tb.set_text(platform::format_shortest(s.opengl_brain_max_val / 1000.0));
  }
  // Ticking enables the controls and regenerates. Unticking also unticks the links box and frees
  // the network, and it cancels any regeneration asked for by sliders in the same pass.
  if (s.opengl_brain_cb.checked() != s.opengl_brain_cb_val) {
    s.opengl_brain_cb_val = s.opengl_brain_cb.checked();
    changed = true;
    for (platform::Control* c : std::initializer_list<platform::Control*>{
             &s.opengl_brain_interdist, &s.opengl_brain_links, &s.opengl_brain_neurons, &s.opengl_brain_min,
             &s.opengl_brain_max, &s.opengl_brain_links_cb})
      c->set_enabled(s.opengl_brain_cb_val);
    s.brain_arrays = s.opengl_brain_cb_val;
    if (s.opengl_brain_cb_val) {
      regenerate = true;
    } else {
      s.opengl_brain_links_cb.set_checked(false);
      s.network = Brain{};
      s.brain = false;
      regenerate = false;
    }
  }
  if (regenerate) generate_brain(app);
  if (changed) app.mainloop.request_redraw();
}

// ---- file tools ----

void binatone_file_button_Click(App& app) {
  app.trace("binatone_file_button_Click");
  // Marks the next file as Binatone and opens the file selection page before the selection runs.
  app.io.binatone = true;
  app.io.select_data_file_selection = 9;
  app.main_window.show_main_pages("tab_file_select");
  select_data_file_actual(app);
}

void update_merge_file_go(App& app) {
  SpecialState& s = app.special;
  // In folder mode, "Merge" is always enabled; otherwise both chosen files must show positive
  // event counts.
  s.merge_file_go.set_enabled(s.merge_multi.checked() || (box(s.file_a_events) > 0 && box(s.file_b_events) > 0));
}

namespace {

// Writes the merge of `inputs` into the working folder's merged file, with the fly-wire notice and
// the overwrite question first; a damaged input or a failed write leaves nothing behind.
void merge_into_output(App& app, const std::vector<std::filesystem::path>& inputs,
                       const std::filesystem::path& output) {
  std::string error;
  const auto plan = plan_raw_merge(inputs, &error);
  if (!plan) {
    app.dialogs.message("Nothing was merged: " + error);
    return;
  }
  // The fly-wire notice comes before the overwrite question, and the merge still goes on after it.
  if (plan->drops_fly_wire) app.dialogs.message(kRawMergeDropsFlyWire);
  std::error_code ec;
  // An existing output needs a "Yes", and "No" ends silently. An error while checking for
  // existence counts as no file.
  if (std::filesystem::exists(output, ec) &&
      !app.dialogs.yes_no(std::string(kOverwriteQuestion) + output.string(), kOverwriteCaption))
    return;
  if (!write_raw_merge(*plan, output, &error)) {
    app.dialogs.message("Nothing was merged: " + error);
    return;
  }
  app.console.write_line("Merged " + std::to_string(inputs.size()) + " files (" + std::to_string(plan->events) +
                         " events) into " + output.string() + " as " + raw_magic_text(plan->kind));
  app.dialogs.message(kFilesCreated);
}

std::filesystem::path merge_folder(const App& app) {
  const std::string f = app.special.merge_file_set_working_directory_tb.text();
  // An empty working-folder box falls back to the folder in io.textBox3.
  return f.empty() ? std::filesystem::path(app.io.textBox3.text()) : std::filesystem::path(f);
}

std::filesystem::path merge_output(const App& app) {
  std::string name = app.special.merge_output_tb.text();
  // The default name is merged.raw, and ".raw" is appended unless the extension is exactly ".raw",
  // so "out.RAW" becomes "out.RAW.raw". Only the final name part is kept, so "a/b" becomes "b.raw"
  // in the working folder.
  if (name.empty()) name = "merged.raw";
  if (std::filesystem::path(name).extension() != ".raw") name += ".raw";
  return merge_folder(app) / std::filesystem::path(name).filename();
}

}  // namespace

void merge_2_files(App& app) {
  app.trace("merge_2_files");
  const SpecialState& s = app.special;
  merge_into_output(app, {s.merge_file_a_tb.text(), s.merge_file_b_tb.text()}, merge_output(app));
}

void merge_multiple_files(App& app) {
  app.trace("merge_multiple_files");
  const std::filesystem::path output = merge_output(app);
  std::vector<std::filesystem::path> inputs;
  for (auto& f : raw_files_in_folder(merge_folder(app)))
    if (f != output) inputs.push_back(f);
  merge_into_output(app, inputs, output);
}

void merge_file_go_Click(App& app) {
  app.trace("merge_file_go_Click");
  if (app.special.merge_multi.checked()) merge_multiple_files(app);
  else merge_2_files(app);
}

namespace {

void choose_merge_file(App& app, platform::TextBox& name, platform::TextBox& events) {
  platform::OpenFileRequest req;
  req.title = "Choose a .raw file to merge";
  req.filters = {{"raw files (*.raw)", {"*.raw", "*.RAW"}}};
  req.initial_folder = app.special.merge_file_set_working_directory_tb.text();
  const auto chosen = app.dialogs.open_file(req);
  if (!chosen) return;
  std::string error;
  // Only the header is read here, to show the event count; the full check happens at merge time.
  const auto h = read_raw_header(*chosen, &error);
  if (!h) {
    app.dialogs.message(std::string(kRawRefusedPrefix) + error);
    return;
  }
  name.set_text(*chosen);
  events.set_text(std::to_string(h->events));
  update_merge_file_go(app);
}

}  // namespace

void install_special(App& app, ImageWindows& windows) {
  SpecialState& s = app.special;
  // This runs once per App, and a second call returns at once.
  if (s.installed) return;
  s.installed = true;
  s.windows = &windows;
  // The handlers below capture this App pointer, so the App must outlive every connection.
  App* a = &app;
  MainLoopState& ml = app.mainloop;

  app.io.branches.vicon = [](App& x) {
    analyse_vicon(x);
    return AnalysisOutcome::Analysed;
  };
  // Loading runs only for a Vicon input whose lines have been counted.
  plug_step(ml.load_sequence, "load_vicon_data", [](App& x) { load_vicon_data(x); },
       [](const App& x) { return x.io.vic && x.io.vics > 0; });
  plug_step(ml.per_pass_checks, "vicon_controls_checks", [](App& x) { vicon_controls_checks(x); },
       [](const App& x) { return x.io.vic; });
  // The "vicon" window follows the trace windows' view, a white-line click and a resynchronisation
  // after a new smoothing window.
  app.display.view_followers.push_back([](App& x) {
    if (x.io.vic) display_vicon_trace(x);
  });
  chain(app.display.white_lines_clicked, [](App& x) {
    if (x.io.vic) display_vicon_trace(x);
  });
  chain(app.analysis.hooks.resync_view, [a] {
    if (a->io.vic) display_vicon_trace(*a);
  });
  plug_step(ml.per_pass_checks, "brain_controls_checks", [](App& x) { brain_controls_checks(x); });
  // After the rugby timing is set, the set choice is reset to 0 before the acceleration is copied.
  plug_step(ml.post_load_pipeline, "set_rugby_gps_timing",
       [](App& x) {
         set_rugby_gps_timing(x);
         x.special.rugby_set_combo_val = 0;
         rugby_gps_copy_acc_channel_data_accross(x);
       },
       [](const App& x) { return x.io.rugby_gps; });
  plug_step(ml.load_sequence, "generate_brain_on_load",
       [](App& x) {
         SpecialState& t = x.special;
         // On load, the neuron count is forced to kBrainMaxNeurons before generating. This happens
         // only when the network is enabled and arrays are allowed.
         t.opengl_brain_neurons.set_value(static_cast<int>(kBrainMaxNeurons));
         t.opengl_brain_neurons_val = static_cast<int>(kBrainMaxNeurons);
         generate_brain(x);
       },
       [](const App& x) { return x.special.enable_network_cb.checked() && x.special.brain_arrays; });
  // Binatone files are read whole by the load's decoding step.
  if (LoopStep* d = find_step(ml.load_sequence, "decode_split")) {
    auto run = d->run;
    auto when = d->when;
    d->run = [run](App& x) {
      if (x.io.binatone) load_binatone(x);
      else if (run) run(x);
      // The goose controls show for goose recordings.
      SpecialState& t = x.special;
      for (platform::Control* c : std::initializer_list<platform::Control*>{
               &t.goose_ecg_18sec_highlight_cb, &t.goose_ecg_18sec_highlight_trackbar, &t.goose_zero_vedba_at_18s_cb,
               &t.goose_zero_vedba_at_18s_tb, &t.goose_zero_vedba_at_18s_set})
        c->set_visible(x.analysis.load_goose_ECG_data);
    };
    // The wrapped step runs for any Binatone load whatever the old condition; otherwise it needs
    // an old run, and the old condition when there is one.
    d->when = [run, when](const App& x) { return x.io.binatone || (run && (!when || when(x))); };
  }

  // The goose bands go under the averaged traces.
  if (LoopStep* d = find_step(ml.redraw_sequence, "display_averaging_data"); d && d->run) {
    auto run = d->run;
    d->run = [run](App& x) {
      const SpecialState& t = x.special;
      // The bands are drawn before the averaged traces run, so the traces paint over them.
      if (x.display.enable_speed_val && x.analysis.load_goose_ECG_data && t.goose_ecg_18sec_highlight_cb_val &&
          x.mainloop.images && x.store.split_ready()) {
        const MainLoopState& m = x.mainloop;
        const DataStore& st = x.store;
        const auto runs = goose_highlight_runs(st.channel(CH_LIGHT), m.Left_extreme_value, m.Right_extreme_value);
        draw_goose_highlight(x.mainloop.images->ptr, runs, m.Left_extreme_value, m.target_range,
                             t.goose_ecg_18sec_highlight_trackbar_val, x.display.white_background_val);
      }
      run(x);
    };
  }

  // In these cache rows, goose highlight changes redraw, the zero-VeDBA box is only cached, and a
  // new rugby set recopies the acceleration for rugby GPS input.
  ControlCacheTable& t = ml.control_caches;
  t.add_checked(s.goose_ecg_18sec_highlight_cb, s.goose_ecg_18sec_highlight_cb_val, [a] { a->mainloop.request_redraw(); });
  t.add_value(s.goose_ecg_18sec_highlight_trackbar, s.goose_ecg_18sec_highlight_trackbar_val,
              [a] { a->mainloop.request_redraw(); });
  t.add_checked(s.goose_zero_vedba_at_18s_cb, s.goose_zero_vedba_at_18s_cb_val);
  t.add_selected(app.gps.rugby_set_combo, s.rugby_set_combo_val, [a] {
    if (a->io.rugby_gps) rugby_gps_copy_acc_channel_data_accross(*a);
  });

  s.vicon_trace.clicked.connect([a] { display_vicon_trace(*a); });
  s.vicon_orv_start_set.clicked.connect([a] { vicon_set_reference(*a, 0); });
  s.vicon_orv_stop_set.clicked.connect([a] { vicon_set_reference(*a, 1); });
  s.vicon_vicon_start_set.clicked.connect([a] { vicon_set_reference(*a, 2); });
  s.vicon_vicon_stop_set.clicked.connect([a] { vicon_set_reference(*a, 3); });
  s.accept_manual_frequency_button.clicked.connect([a] { accept_manual_frequency_button_Click(*a); });
  // One rate: "Sampling frequency (Hz)" and "Events per second" (the rate in force, which the time
  // base, the spectra and every read-out read) always show the same number. A whole number typed
  // in the first is the rate at once; a rate a file brings shows in it. Once a split is loaded its
  // times were made at that rate, and the box is locked.
  s.enter_frequency_tb.changed.connect([a] {
    if (a->store.split_ready()) return;
    const auto typed = platform::parse_int(a->special.enter_frequency_tb.text());
    if (!typed || *typed < 1) return;  // not a rate yet: the one in force stays
    const std::string f = std::to_string(*typed);
    // Setting the text only when it differs keeps the two boxes from re-triggering each other's
    // change handlers.
    if (a->io.freq_det_val.text() != f) a->io.freq_det_val.set_text(f);
  });
  const auto show_rate_in_force = [a] {
    platform::TextBox& box = a->special.enter_frequency_tb;
    const auto typed = platform::parse_int(box.text()), in_force = platform::parse_int(a->io.freq_det_val.text());
    // The box is reset to the rate in force when the two differ or the box is unreadable.
    if (typed != in_force || !typed) box.set_text(a->io.freq_det_val.text());
  };
  app.io.freq_det_val.changed.connect(show_rate_in_force);
  // Calling it once at install makes the box start out matching the rate in force.
  show_rate_in_force();
  t.add("special.manual_rate_fixed", [a] { return a->store.split_ready(); }, s.manual_rate_fixed, [a, show_rate_in_force] {
    SpecialState& sp = a->special;
    // The callback acts only when manual_rate_fixed is set; it then locks the box and the accept
    // button, and nothing here unlocks them.
    if (!sp.manual_rate_fixed) return;
    show_rate_in_force();
    sp.enter_frequency_tb.set_read_only(true);
    sp.accept_manual_frequency_button.set_enabled(false);
    sp.enter_frequency_tb.set_tool_tip("The file's times were made at this rate when its first split loaded");
  });
  app.io.preload_imasen_file_button.clicked.connect([a] { preload_imasen_file_button_Click(*a); });
  s.goose_zero_vedba_at_18s_set.clicked.connect([a] { goose_zero_vedba_at_18s_set_Click(*a); });
  // button19 regenerates the network and always asks for a redraw.
  s.button19.clicked.connect([a] {
    generate_brain(*a);
    a->mainloop.request_redraw();
  });
  s.binatone_file_button.clicked.connect([a] { binatone_file_button_Click(*a); });
  s.merge_file_a_button.clicked.connect([a] { choose_merge_file(*a, a->special.merge_file_a_tb, a->special.file_a_events); });
  s.merge_file_b_button.clicked.connect([a] { choose_merge_file(*a, a->special.merge_file_b_tb, a->special.file_b_events); });
  s.merge_multi.changed.connect([a] { update_merge_file_go(*a); });
  s.merge_file_go.clicked.connect([a] { merge_file_go_Click(*a); });
  // The working-folder choice enables "Merge" by the same rule (after its own handler).
  app.io.set_working_directory_button.clicked.connect([a] {
    a->special.merge_file_set_working_directory_tb.set_text(a->io.textBox3.text());
    update_merge_file_go(*a);
  });
}

}  // namespace trevant
