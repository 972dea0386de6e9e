// The composition: the one place that builds every subsystem's state and binds it into the
// application object. It sits at the top of the program with the shell, so the application
// object's header names the states without including them and the libraries below see only the
// states they include.
#include "app/app.h"

#include <algorithm>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

#include "analysis/analysis_state.h"
#include "analysis/derived_state.h"
#include "analysis/differential_ops.h"
#include "analysis/differential_state.h"
#include "analysis/heading.h"
#include "analysis/heading_state.h"
#include "analysis/pressure_ops.h"
#include "analysis/spectra_state.h"
#include "analysis/vedba.h"
#include "behaviour/behaviour_state.h"
#include "behaviour/time_series.h"
#include "bookmarks/bookmark_ops.h"
#include "bookmarks/bookmark_state.h"
#include "calibration/calibration_ops.h"
#include "calibration/calibration_state.h"
#include "config/stored_window_height.h"
#include "export/export_state.h"
#include "gps/gps_ops.h"
#include "gps/gps_state.h"
#include "input/input_ops.h"
#include "input/input_state.h"
#include "input/raw_reader.h"
#include "input/small_cards.h"
#include "input/whole_file_inputs.h"
#include "links/links_app.h"
#include "links/links_state.h"
#include "links/network_feed_state.h"
#include "links/pipe_link_state.h"
#include "links/serial_link_state.h"
#include "links/sound_state.h"
#include "links/speech_state.h"
#include "app/mainloop_state.h"
#include "platform/paths.h"
#include "render/drawing/drawing_state.h"
#include "app/render_state.h"
#include "render/menus/menus_state.h"
#include "special/cyto_state.h"
#include "special/fly_wire_state.h"
#include "special/special_state.h"
#include "app/display_state.h"
#include "app/overlay_state.h"
#include "vis3d/builders/builders_state.h"
#include "vis3d/model/legacy_3d_controls.h"
#include "vis3d/model/vis_model_state.h"

namespace trevant {

// The subsystems' states in the order their controls register.
struct AppStates {
  explicit AppStates(platform::ControlRegistry& controls)
      : io(controls),
        analysis(controls),
        heading(controls),
        bookmarks(controls),
        vis3d(controls),
        mainloop(controls),
        overlay(controls),
        display(controls),
        exporting(controls),
        gps(controls),
        derived(controls),
        differentials(controls),
        behaviour(controls),
        sound(controls),
        speech(controls),
        legacy_3d(controls),
        serial(controls),
        network(controls),
        render(controls),
        calibration(controls),
        spectra(controls),
        builders(controls),
        pipes(controls),
        special(controls),
        cytometry(controls),
        fly_wire(controls) {}

  InputState io;
  AnalysisState analysis;
  HeadingState heading;
  BookmarkState bookmarks;
  LinksState links;
  VisModelState vis3d;
  MainLoopState mainloop;
  OverlayState overlay;
  TraceDisplayState display;
  ExportState exporting;
  GpsState gps;
  DerivedState derived;
  DifferentialState differentials;
  BehaviourState behaviour;
  SoundState sound;
  SpeechState speech;
  Legacy3dControls legacy_3d;
  SerialLinkState serial;
  NetworkFeedState network;
  Render3dState render;
  InstanceMenusState menus;
  InstanceDrawingState drawing;
  CalibrationState calibration;
  SpectraState spectra;
  BuildersState builders;
  PipeLinkState pipes;
  SpecialState special;
  CytoState cytometry;
  FlyWireState fly_wire;
};

namespace {

platform::Dialogs& require_dialogs(const AppEnvironment& env) {
  if (env.dialogs == nullptr) throw std::invalid_argument("App needs a dialogs implementation");
  return *env.dialogs;
}

}  // namespace

// Members are built in declaration order: the console opens first, then the main window's
// controls, then every subsystem's state, whose controls register themselves in the order
// configuration files use.
App::App(const AppEnvironment& env)
    : dialogs(require_dialogs(env)),
      console(env.console_echo),
      op_trace(console, controls),
      main_window(controls),
      states(std::make_unique<AppStates>(controls)),
      io(states->io),
      analysis(states->analysis),
      heading(states->heading),
      bookmarks(states->bookmarks),
      links(states->links),
      vis3d(states->vis3d),
      mainloop(states->mainloop),
      overlay(states->overlay),
      display(states->display),
      exporting(states->exporting),
      gps(states->gps),
      derived(states->derived),
      differentials(states->differentials),
      behaviour(states->behaviour),
      sound(states->sound),
      speech(states->speech),
      legacy_3d(states->legacy_3d),
      serial(states->serial),
      network(states->network),
      render(states->render),
      menus(states->menus),
      drawing(states->drawing),
      calibration(states->calibration),
      spectra(states->spectra),
      builders(states->builders),
      pipes(states->pipes),
      special(states->special),
      cytometry(states->cytometry),
      fly_wire(states->fly_wire) {
  // The operation trace's controls (made by the platform layer) on the display page.
  platform::place_rows("tab_display", {{&op_trace.debug_capture_fn, "", "Operation trace", 0},
                                       {&op_trace.debug_textbox_fn_list, "Operations run:", "Operation trace", 1}});
  screen_usable_width = env.screen_width - kScreenWidthMargin;
  screen_usable_height = env.screen_height - kScreenHeightMargin;

  settings_folder = env.settings_folder.empty() ? platform::settings_folder() : env.settings_folder;
  std::error_code ec;
  std::filesystem::create_directories(settings_folder, ec);
  if (ec) console.write_line("Cannot create the settings folder " + settings_folder.string() + ": " + ec.message());
  std::vector<std::string> problems;
  resolution = read_resolution_ini(settings_folder / "resolution.ini", &problems);
  for (const auto& p : problems) console.write_line(p);
  // Without a stored height the main window is as tall as the screen allows: the stored default
  // left the pages a strip of about 150 pixels on a 1366 x 768 screen. Never taller than the screen.
  if (screen_usable_height > 0) {
    if (!stored_main_window_height(settings_folder / "resolution.ini"))
      resolution.main_window_height = std::max(resolution.main_window_height, screen_usable_height);
    resolution.main_window_height = std::min(resolution.main_window_height, std::max(screen_usable_height, 200));
  }
  // The size boxes start from the file's sizes (a box that does not parse later falls back).
  mainloop.width_textbox.set_text(std::to_string(resolution.image_width));
  mainloop.height_textbox.set_text(std::to_string(resolution.image_height));
  render.opengl_3d_width.set_text(std::to_string(resolution.opengl_3d_width));
  render.opengl_3d_height.set_text(std::to_string(resolution.opengl_3d_height));

  store.number_of_channels = kNumberOfChannels;
  register_data_store_arrays(arrays, store);

  auto make = [this](const char* name, auto& array, std::size_t n) {
    try {
      array.assign(n, {});
    } catch (const std::bad_alloc&) {
      array.clear();
      console.write_line(std::string("Memory allocation error: ") + name);
      dialogs.message(std::string(kConstructorAllocationMessage) + name);
    }
  };
  auto& a = constructor_arrays;
  make("font_array_data", a.font_array_data, ConstructorArrays::kFontArraySize);
  make("font_jump", a.font_jump, ConstructorArrays::kFontJumpSize);
  make("realtime_acc", a.realtime_acc, 300);
  make("realtime_mag", a.realtime_mag, 300);
  make("memblock", a.memblock, 512);
  make("fft_hist_array", a.fft_hist_array, 1000);

  connect_input_handlers(*this);
  install_raw_reader(*this);
  install_velm_reader(*this);
  install_sas_reader(*this);
  install_small_cards(*this);
  install_whole_file_inputs(*this);
  connect_analysis_handlers(*this);
  connect_heading_handlers(*this);
  connect_derived_handlers(*this);
  connect_differential_handlers(*this);
  connect_behaviour_handlers(*this);
  connect_bookmark_handlers(*this);
  connect_gps_handlers(*this);
  place_derived_pages(*this);
  connect_link_handlers(*this);
  place_serial_link_page(serial);
  place_network_page(network);
  connect_calibration_handlers(*this);
  place_calibration_pages(*this);
  place_pipe_link_controls(pipes);
}

App::~App() = default;

}  // namespace trevant
