// The application object. The main window of the workbench holds all state; here that state is
// one object made of one state struct per subsystem, each defined in its subsystem's folder.
// Fields, operations and controls keep their names (`graph_data`, `textBox4`, ...), so
// app.store.graph_data or app.io.textBox4 is found with one grep for the name.
//
// This header names the subsystems' states without including them: App owns them through one
// object (AppStates) that the composition at the top of the program builds (src/compose), and
// binds a reference to each, so `app.gps.x` reads as a member. A file includes the state headers
// of what it touches.
//
// Construction follows the start-up order: open the debug console, build the controls (the
// headless model; src/ui gives them widgets), take the usable screen size, set the defaults,
// create the settings folder and read resolution.ini, set the channel count, allocate the
// constructor's arrays.
//
// App is headless: tests construct it with ScriptedDialogs and drive its controls directly.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string_view>
#include <vector>

#include "app/allocation.h"
#include "app/data_store.h"
#include "app/main_window_controls.h"
#include "config/resolution.h"
#include "platform/console.h"
#include "platform/control.h"
#include "platform/dialogs.h"
#include "platform/op_trace.h"

namespace trevant {

// The subsystems' states. App owns them (see AppStates, built by the composition at the top of the
// program) and names each by reference, so a file sees the states it includes and no others.
struct AnalysisState;
struct BehaviourState;
struct BookmarkState;
struct BuildersState;
struct CalibrationState;
struct CytoState;
struct DerivedState;
struct DifferentialState;
struct ExportState;
struct FlyWireState;
struct GpsState;
struct HeadingState;
struct InputState;
struct InstanceDrawingState;
struct InstanceMenusState;
struct Legacy3dControls;
struct LinksState;
struct MainLoopState;
struct NetworkFeedState;
struct OverlayState;
struct PipeLinkState;
struct Render3dState;
struct SerialLinkState;
struct SoundState;
struct SpecialState;
struct SpectraState;
struct SpeechState;
struct TraceDisplayState;
struct VisModelState;
struct AppStates;

// What the environment gives the application object: the dialogs, the screen and the folders.
struct AppEnvironment {
  platform::Dialogs* dialogs = nullptr;  // required
  int screen_width = 1920;
  int screen_height = 1080;
  bool console_echo = true;             // echo console lines to stderr
  std::filesystem::path settings_folder;  // empty: platform::settings_folder()
};

// Usable screen size: the screen less the window frame and the task bar.
inline constexpr int kScreenWidthMargin = 20;
inline constexpr int kScreenHeightMargin = 90;

// Arrays made by the constructor and kept for the life of the program. The large scratch
// buffers of the 3-D text and screen capture are made when first used (see ensure_*), so a
// program that never opens the 3-D view does not carry them.
struct ConstructorArrays {
  std::vector<std::int32_t> font_array_data;  // 2,220 values of the stroke-font table
  std::vector<std::int32_t> font_jump;        // 85 start positions, one per glyph
  std::vector<double> alpha_numeric_draw_list;           // 1,000,000 doubles, when first used
  std::vector<std::int32_t> alpha_numeric_draw_list_strips;  // 1,000,000 counts, when first used
  std::int64_t strip_counter = 0;
  std::int64_t main_array_pointer = 0;
  std::vector<std::uint8_t> pixels;  // 75,000,000 bytes, when first used
  std::vector<double> realtime_acc;  // 300
  std::vector<double> realtime_mag;  // 300
  std::vector<std::uint8_t> memblock;  // 512
  std::vector<std::int32_t> fft_hist_array;  // 1,000

  static constexpr std::size_t kFontArraySize = 2220;
  static constexpr std::size_t kFontJumpSize = 85;
  static constexpr std::size_t kAlphaNumericDrawListSize = 1000000;
  static constexpr std::size_t kPixelsSize = 75000000;
};

class App {
 public:
  // env.dialogs must not be null (std::invalid_argument).
  explicit App(const AppEnvironment& env);
  ~App();
  App(const App&) = delete;
  App& operator=(const App&) = delete;

  // The operation trace: every operation of the main window begins with this.
  void trace(std::string_view operation) { op_trace.trace(operation); }

  // The scratch buffers of the 3-D text and capture, made on first use. False (after the
  // constructor's allocation message) when the memory cannot be had; the program goes on.
  bool ensure_alpha_numeric_draw_list();
  bool ensure_pixels();

  platform::Dialogs& dialogs;
  platform::Console console;
  platform::ControlRegistry controls;  // before every control member
  platform::OperationTrace op_trace;

  DataStore store;
  ArrayRegistry arrays;
  ConstructorArrays constructor_arrays;
  MainWindowControls main_window;

  // Every subsystem's state, made in one place (src/compose/app_states.cpp) in the order their
  // controls register; the references below name them. App's constructor and destructor are
  // defined there too, where AppStates is complete.
  std::unique_ptr<AppStates> states;
  InputState& io;  // tag file input: Input/Output page, format flags
  AnalysisState& analysis;  // derived channels and spectra
  HeadingState& heading;    // pitch, roll and heading
  BookmarkState& bookmarks;
  LinksState& links;        // live links, sound and speech
  VisModelState& vis3d;     // 3-D visualisation model
  MainLoopState& mainloop;  // main loop: requests, split selection, trace image sizes
  OverlayState& overlay;    // white lines and values overlay
  TraceDisplayState& display;  // multi-trace display: view range, colour scheme, trace switches
  ExportState& exporting;      // saving and export: the save page
  GpsState& gps;               // GPS fix table and the GPS page
  DerivedState& derived;    // pressure, medians and the other smoothed channels
  DifferentialState& differentials;  // differential channels and turning points
  BehaviourState& behaviour;  // behaviour builder services: time-series sequence, builder lists
  SoundState& sound;           // channel sonification
  SpeechState& speech;         // spoken commands
  Legacy3dControls& legacy_3d; // the older 3-D pages' controls that spoken commands switch
  SerialLinkState& serial;     // serial link to a tag and realtime capture
  NetworkFeedState& network;   // marked-event feed and the Network in/out test link
  Render3dState& render;       // the 3-D window: GL host, frame driver, capture, fixed models
  InstanceMenusState& menus;   // the 3-D instances' menus: the dead-reckoning block's rows
  InstanceDrawingState& drawing;  // the 3-D instances' drawing: hooks of the blocks drawn elsewhere
  CalibrationState& calibration;  // time offsets, magnetometer and accelerometer offsets, centroids
  SpectraState& spectra;       // channel spectra, FFT sweep, sweep histogram, scrape grid
  BuildersState& builders;     // 3-D builders: instance pools, vector store, pie lists, strip data
  PipeLinkState& pipes;        // the link between running copies of the program
  SpecialState& special;       // motion capture, other experiment inputs, the network, the merge tool
  CytoState& cytometry;        // cytometry traces: cell table, models, matches, graphs
  FlyWireState& fly_wire;      // fly-wire rig: offsets and display controls

  // Usable screen size: screen width - 20, height - 90.
  int screen_usable_width = 0;
  int screen_usable_height = 0;
  std::filesystem::path settings_folder;
  ResolutionSettings resolution;

  // A failure while building the layout: written to the console and shown in a "Pause" box.
  void report_layout_failure(std::string_view what);

  bool exit_app = false;
};

}  // namespace trevant
