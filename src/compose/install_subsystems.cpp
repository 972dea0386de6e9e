// The subsystems plugged into the main loop: each one's control-cache rows, handlers, named steps
// and hooks, in the order their rows and reactions run. The main loop names none of them; it
// calls install_subsystems() when it starts (declared in app/mainloop_state.h).
#include <cstdint>
#include <functional>
#include <opencv2/core.hpp>
#include <utility>

#include "analysis/heading_state.h"
#include "analysis/spectra_ops.h"
#include "app/app.h"
#include "export/bookmark_file_ops.h"
#include "calibration/centroid_files.h"
#include "calibration/rotation_files.h"
#include "calibration/tdo_file.h"
#include "export/save_ops.h"
#include "gps/gps_export.h"
#include "gps/gps_plate_ops.h"
#include "gps/gps_sync_ops.h"
#include "links/links_ops.h"
#include "links/serial_link_state.h"
#include "links/sound_ops.h"
#include "links/speech_ops.h"
#include "links/speech_state.h"
#include "app/mainloop_state.h"
#include "platform/image_windows.h"
#include "render/drawing/drawing_state.h"
#include "render/drawing/instance_drawing_gl.h"
#include "render/frame/dead_reckoning_scene_gl.h"
#include "render/frame/frame_driver.h"
#include "render/menus/instance_menus_gl.h"
#include "render/menus/menus_state.h"
#include "special/cyto_ops.h"
#include "special/fly_wire_ops.h"
#include "special/special_ops.h"
#include "app/display_state.h"
#include "traces/display/install.h"
#include "app/trace_images.h"
#include "app/overlay_state.h"
#include "traces/overlay/sas_columns.h"
#include "traces/overlay/white_lines.h"
#include "vis3d/builders/builder_ops.h"
#include "vis3d/builders/cascade_ops.h"
#include "vis3d/builders/urchin_ops.h"
#include "vis3d/model/legacy_3d_controls.h"
#include "vis3d/model/vis_model_ops.h"

namespace trevant {

void install_subsystems(App& app, ImageWindows& windows, std::function<void(std::int64_t)> enter_analysis) {
  register_white_line_caches(app);
  install_trace_display(app);  // view range, colour scheme and painter in their named steps
  connect_export_handlers(app);  // the save page and the bookmark export requests
  install_vis_model(app);        // colour maps and instance names in their named steps
  install_vis_builders(app);     // 3-D builders: post-load steps, sweep and hooks
  register_cascade_builders(app);  // the behavioural cascade's builder and height button
  install_urchin_window(app, windows);  // the urchin's histograms, "urchin"
  connect_gps_export_handlers(app);  // "Save GPS"
  connect_gps_sync_handlers(app);    // GPS sync, track and terrain pages
  connect_centroid_file_handlers(app);  // "Save centroids", "Load centroids"
  connect_rotation_file_handlers(app);  // "Export Global Rotation (correction) Matrix", "Load Global Rotation matrix"
  connect_tdo_handlers(app);            // "Export Time/Date/Offsets (.tdo) file", "Load TDO file"
  connect_bookmark_file_handlers(app);  // bookmark files, store operations, whole-file event files
  install_sound(app);  // the sound page's caches, buttons and post-load step
  install_speech(app);  // spoken commands: steps speech_setup and speech_actions
  install_render_frame(app, &windows);  // the 3-D window's steps, buttons and fixed tables
  install_instance_menus(app);           // the engaged instance's menu in its layer
  install_instance_drawing(app);         // the layer that draws the 3-D instances
  // The dead-reckoning instance's scene and its menu block.
  app.drawing.draw_type11_block = [](const render_frame_inputs& in, int slot) { draw_dead_reckoning_scene(in, slot); };
  app.menus.type11_menu_rows = [](const App& a, int slot) { return dr_scene_menu_rows(a, slot); };
  app.speech.go_3d_function = [&app] { go_no_go_3d(app); };  // "show 3d" / "hide 3d"
  install_spectra(app, windows);  // the spectrum windows, the redraw step do_fft, the FFT page
  install_gps_plate(app, windows);  // the plate window "gps", its redraw and per-pass steps
  install_links(app, std::move(enter_analysis));  // pipes, realtime, feed
  install_special(app, windows);  // motion capture, experiment inputs, the network, the merge tool
  install_cytometry(app, windows);  // cytometry traces
  install_fly_wire(app);             // fly-wire offsets and smoothing

  MainLoopState& ml = app.mainloop;
  // The per-pass activities, each of which runs on every pass while it is on:
  //   - the left white line's animation along the data;
  //   - the data slide of the older 3-D pages;
  //   - realtime capture from the serial link (the 10 ms tick);
  //   - spoken commands (the recogniser's thread leaves its answer for the next pass);
  //   - the attitude at the left white line while its box is ticked;
  //   - a notice on the trace image that goes when its time is up.
  ml.keep_awake.insert(ml.keep_awake.begin(), [](const App& a) {
    return a.overlay.animate_left_white_line || a.legacy_3d.slide_skyscraper || a.serial.serial_listen_realtime_val ||
           a.speech.speech_enable_cb_val || a.heading.orvalo_3d_heading_cb_val || !a.overlay.trace_notice.empty();
  });
  plug_step(ml.redraw_sequence, "clear_trace_image", [](App& a) {
    MainLoopState& m = a.mainloop;
    if (m.images) {
      // White, or the scheme's "2D Backdrop" (entry 69: blue, green, red) while "White
      // background?" is cleared.
      cv::Scalar backdrop(255, 255, 255);
      const auto& scheme = a.display.colourscheme_2d_array;
      if (!a.display.white_background_val && scheme.size() >= 3 * 70)
        backdrop = cv::Scalar(scheme[3 * 69], scheme[3 * 69 + 1], scheme[3 * 69 + 2]);
      m.images->ptr.setTo(backdrop);
      if (!m.images->ptr30.empty()) m.images->ptr30.setTo(backdrop);
    }
  });
  install_sas_columns(app);  // the dated series of a SAS-style file on trace image 1
  plug_step(ml.redraw_sequence, "draw_the_white_lines", [](App& a) { draw_the_white_lines(a); });
  plug_step(ml.redraw_sequence, "display_overlay", [](App& a) {
    display_overlay(a);
    draw_split_selection_panel(a);
  });
}

}  // namespace trevant
