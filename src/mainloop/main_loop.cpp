/*
 * Drives the application through its phases (NotStarted, Loading, Polling, Ended), with run_pass
 * as the single entry a host calls pass after pass. A load runs in stages: begin_load sizes and
 * allocates the split and runs the load steps before "decode_split"; the sector loader then
 * decodes in chunks over several passes; finish_load runs the remaining load steps and the
 * post-load pipeline and sets the view range. While polling, each pass first takes split requests,
 * then runs the per-pass checks and request steps, follows window resizes and redraws when
 * something changed. The constructor connects the button handlers and plugs named steps into the
 * app's step lists, and the destructor undoes both, so a MainLoop must not outlive the App it was
 * built on.
 */
#include "mainloop/main_loop.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <map>
#include <opencv2/core.hpp>
#include <string>

#include "app/allocation.h"
#include "app/app.h"
#include "app/channels.h"
#include "app/inert_buttons.h"
#include "input/output_file.h"
#include "gps/gps_state.h"
#include "input/input_ops.h"
#include "input/sector_interpolation.h"
#include "mainloop/load_loop.h"
#include "mainloop/mouse_codes.h"
#include "mainloop/split_sizes.h"
#include "mainloop/time_base.h"
#include "platform/image_windows.h"
#include "platform/text.h"
#include "app/render_state.h"
#include "traces/display/mouse_input.h"
#include "app/trace_images.h"
#include "app/overlay_state.h"

namespace trevant {
namespace {

constexpr int kDefaultImageWidth = 1000;
constexpr int kDefaultImageHeight = 600;
// Upper bound for an image side taken from the size boxes and from a resized trace window.
constexpr int kLargestImageSide = 16384;
constexpr int kOverlayWidth = 640;
// A step that runs this long or longer is reported on the console with its time.
constexpr double kLongStepMs = 50.0;

// A size box: a whole number from 1 to kLargestImageSide, else the default.
int image_side(const platform::TextBox& box, int fallback) {
  // A box with no number, 0, a negative value or a side over kLargestImageSide falls back, e.g.
  // "20000" gives the default.
  const auto v = platform::parse_int(box.text());
  return v && *v >= 1 && *v <= kLargestImageSide ? *v : fallback;
}

// Splits that cover the file: ceil(N / P).
std::int64_t splits_in_file(std::int64_t events, std::int64_t per_split) {
  // No events or no split size gives 0 splits. Example: 10 events in splits of 4 give (10 - 1) / 4
  // + 1 = 3.
  if (events <= 0 || per_split <= 0) return 0;
  return (events - 1) / per_split + 1;
}

// Any one of these format flags makes begin_load ask the interpolation question.
bool asks_interpolation(const CardFormat& f) {
  return f.calc_pressure_mag_on_load || f.tivet_orvalo_dont_switch_mag_yz || f.digital_light_no_batt ||
         f.calc_mini_pressure_on_load || f.structure_type_SAU || f.graphene_bendy_sensor ||
         f.tivet_acc_mag_temp_pressure_40130404 || f.brs_file;
}

// Guard for steps that touch channels: a split is loaded and the store holds number_of_channels
// times target_events values, so each channel span has target_events entries.
bool split_in_store(const DataStore& st) {
  return st.target_events > 0 &&
         st.graph_data.size() >= static_cast<std::size_t>(st.number_of_channels) * static_cast<std::size_t>(st.target_events);
}

}  // namespace

MainLoop::MainLoop(App& app, ImageWindows& windows, MainLoopHost host)
    : app_(app), windows_(windows), host_(std::move(host)) {
  // The order of these pushes matters: the destructor disconnects connections_[0], [1] and [2] as
  // the three buttons in this order.
  connections_.push_back(app_.io.convertnow.clicked.connect([this] { convertnow_Click_1(); }));
  connections_.push_back(app_.io.next_portion.clicked.connect([this] { next_portion_Click(); }));
  connections_.push_back(app_.mainloop.image_window_raise_button.clicked.connect([this] { raise_chosen_image_window(); }));
  // Each control change bumps control_changes_, which painter_inputs carries, so a redraw tick
  // after any control change repaints.
  any_change_connection_ = app_.controls.any_change.connect([this] {
    ++control_changes_;
    if (wake_) wake_();
  });
  // Every subsystem's cache rows, handlers, named steps and hooks (src/compose).
  install_subsystems(app_, windows_, [this](std::int64_t split) { enter_analysis(split); });

  MainLoopState& ml = app_.mainloop;
  plug_step(ml.load_sequence, "transfer_day_counter_and_create_accumulated_seconds",
       [](App& a) { transfer_day_counter_and_create_accumulated_seconds(a); });
  plug_step(ml.load_sequence, "mini_pressure_first_events", [](App& a) {
    // The first 20 pressure values of a PWA card take the 21st.
    if (!a.io.calc_mini_pressure_on_load || a.store.target_events <= 20 || !split_in_store(a.store)) return;
    auto p = a.store.channel(CH_PRESSURE);
    std::fill(p.begin(), p.begin() + 20, p[20]);
  });
  plug_step(ml.post_load_pipeline, "copy_mag_to_mag_undo", [](App& a) {
    // Skipped for cyto and quillan inputs; otherwise the three mag channels are copied one to one
    // into the undo channels.
    if (a.io.cyto || a.io.quillan || !split_in_store(a.store)) return;
    const int from[3] = {CH_MAG_X, CH_MAG_Y, CH_MAG_Z}, to[3] = {CH_MAG_UNDO_X, CH_MAG_UNDO_Y, CH_MAG_UNDO_Z};
    for (int k = 0; k < 3; ++k) {
      auto src = a.store.channel(from[k]);
      std::copy(src.begin(), src.end(), a.store.channel(to[k]).begin());
    }
  });
  plug_step(ml.load_sequence, "interpolate_slow_channels", [](App& a) {
    if (!split_in_store(a.store)) return;
    // A .brs input takes its own interpolation and ignores the card layout; layouts not listed
    // here are left unchanged.
    if (a.io.brs_file) {
      interpolate_mag_data_by_30_per_sector_brs(a.store);
      return;
    }
    switch (card_layout(a.io)) {
      case CardLayout::SWx:
      case CardLayout::TWA: interpolate_mag_data_by_54_per_sector(a.store); break;
      case CardLayout::SQA: interpolate_mag_data_by_52_per_sector(a.store); break;
      case CardLayout::SAU: interpolate_mag_data_by_47_per_sector_sau(a.store); break;
      default: break;
    }
  });
  // Runs only when the user said yes to the interpolation question in begin_load, which sets this
  // flag.
  if (LoopStep* s = find_step(ml.load_sequence, "interpolate_slow_channels"))
    s->when = [](const App& a) { return a.mainloop.interpolate_incoming_data; };
  plug_step(ml.load_sequence, "divide_acc_by_scale", [](App& a) {
    // VELM and .brs acceleration is stored times the column scale. A scale of 0 (or one that is
    // not a finite number) would divide by zero: the values are left as they are.
    const double k = a.mainloop.scale_acc_to_use;
    if (!(a.io.velm_file || a.io.brs_file) || !split_in_store(a.store) || k == 0 || !std::isfinite(k)) return;
    // Each value is divided and truncated toward zero, e.g. 25 / 9.81 = 2.55 becomes 2 and -25
    // becomes -2.
    for (const int c : {CH_ACC_X, CH_ACC_Y, CH_ACC_Z, CH_ACC_RAW_X, CH_ACC_RAW_Y, CH_ACC_RAW_Z})
      for (auto& v : a.store.channel(c)) v = static_cast<std::int32_t>(std::trunc(v / k));
  });
  plug_step(ml.load_sequence, "made_up_time_base", [](App& a) { made_up_time_base(a); });
  // Steps that work on this loop's own state; the destructor takes them out again.
  if (LoopStep* s = find_step(ml.load_sequence, "sd_card_resets_message"); s && !s->run) {
    s->run = [this](App& a) {
      if (decode_state_.pressure_readings_rejected > 0)
        a.console.write_line(std::string(kPressureReadingsRejectedLine) +
                             std::to_string(decode_state_.pressure_readings_rejected));
      // The rejected-pressure count goes to the console even when no SD card reset was detected.
      if (!decode_state_.sd_card_resets_detected) return;
      a.dialogs.message(std::string(kSdCardResetsMessage) + std::to_string(decode_state_.sd_card_resets_count) +
                        " fails");
    };
    own_steps_.push_back({&ml.load_sequence, s->name});
  }
  if (LoopStep* s = find_step(ml.analysis_setup, "image_windows"); s && !s->run) {
    s->run = [this](App&) { set_up_image_windows(); };
    own_steps_.push_back({&ml.analysis_setup, s->name});
  }
  // Comes after all connections above and install_subsystems, so only buttons still without a
  // handler are marked.
  mark_inert_buttons(app_.controls);  // every handler is connected: the buttons without one say so
}

MainLoop::~MainLoop() {
  app_.io.convertnow.clicked.disconnect(connections_[0]);
  app_.io.next_portion.clicked.disconnect(connections_[1]);
  app_.mainloop.image_window_raise_button.clicked.disconnect(connections_[2]);
  app_.controls.any_change.disconnect(any_change_connection_);
  // Clears the runs that captured `this`, so a later pass through these lists does not call into a
  // destroyed loop.
  for (auto& [steps, name] : own_steps_)
    if (LoopStep* s = find_step(*steps, name)) s->run = {};
  // The render pointer is cleared only when it still refers to these windows.
  if (app_.render.image_windows == &windows_) app_.render.image_windows = nullptr;
}

void MainLoop::enter_analysis(std::int64_t split) {
  MainLoopState& ml = app_.mainloop;
  // Once the loop has ended no new analysis starts.
  if (ml.phase == LoopPhase::Ended) return;
  // Each entry sets up again (the image sizes may have changed) and starts from no pending move.
  analysis_started_ = false;
  app_.io.previous_split_trigger = 0;
  app_.io.set_split_enabled = 0;
  ml.load_new_data = false;
  // Held to at least 1 here; begin_load also holds it to last_split().
  app_.io.selecting_data_split_value = std::max<std::int64_t>(1, split);
  app_.mainloop.phase = LoopPhase::Loading;
  load_stage_ = LoadStage::Start;
}

void MainLoop::convertnow_Click_1() {
  app_.trace("convertnow_Click_1");
  // Without an analysed file there is nothing to load: say so where the user looks, and open no
  // windows.
  if (app_.mainloop.phase != LoopPhase::Polling && platform::parse_int64(app_.io.textBox4.text()).value_or(0) <= 0) {
    app_.console.write_line("No events to load");
    app_.dialogs.message(kNoEventsToLoad, "Load data", platform::MessageIcon::Information);
    return;
  }
  name_outputs_after_load(app_);
  enter_analysis(1);
}

void MainLoop::next_portion_Click() {
  app_.trace("next_portion_Click");
  const std::int64_t loaded = app_.mainloop.split_loaded_tb_value;
  // Nothing loaded yet, so there is no next split.
  if (loaded < 1) return;
  const std::int64_t last = last_split();
  if (loaded >= last) {
    const std::string text = "Split " + std::to_string(loaded) + " is the last split of the file (splits 1 to " +
                             std::to_string(last) + ").";
    app_.console.write_line(text);
    app_.dialogs.message(text, "Next split", platform::MessageIcon::Information);
    return;
  }
  app_.io.selecting_data_split_value = loaded + 1;
  // The request is taken by handle_split_requests on the next Polling pass, which clamps it again.
  app_.mainloop.load_new_data = true;
}

std::int64_t MainLoop::last_split() const {
  const std::int64_t events = platform::parse_int64(app_.io.textBox4.text()).value_or(0);
  // Counted from the splitting the next load uses (the box may have changed since the load).
  const std::int64_t k = splits_in_file(events, next_split_size(app_));
  // k splits give 2k - 1 selectable split numbers, e.g. 3 splits give 5; with no events or no size
  // the last split is 1.
  return k > 0 ? 2 * k - 1 : 1;
}

void MainLoop::run_steps(std::vector<LoopStep>& steps) { run_steps(steps, 0, steps.size()); }

void MainLoop::run_steps(std::vector<LoopStep>& steps, std::size_t from, std::size_t to) {
  // The bound is taken against the current size on each turn, since a step may add steps to this
  // list while it runs.
  for (std::size_t i = from; i < std::min(to, steps.size()); ++i) {
    // Steps without a run, or whose `when` says no, are skipped and get no time entry.
    if (!steps[i].run || (steps[i].when && !steps[i].when(app_))) continue;
    if (record_steps) ran_steps.push_back(steps[i].name);
    const auto t0 = std::chrono::steady_clock::now();
    auto run = steps[i].run;  // a step may plug in others
    run(app_);
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    // Keyed by name, so a step that runs again overwrites its earlier time.
    step_ms[steps[i].name] = ms;
    if (ms >= kLongStepMs) app_.console.write_line(steps[i].name + " took " + std::to_string(static_cast<long long>(ms)) + " ms");
  }
}

void MainLoop::set_up_image_windows() {
  MainLoopState& ml = app_.mainloop;
  // Sizes come from the boxes each setup, and the images are remade at that size before the
  // windows are created.
  ml.image_width = image_side(ml.width_textbox, kDefaultImageWidth);
  ml.image_height = image_side(ml.height_textbox, kDefaultImageHeight);
  make_images();

  // Windows made by an earlier load stay where the user put them.
  std::map<std::string, bool> fresh;
  // Taken before any create call, so only windows new to this setup are moved to their default
  // places.
  for (const char* name : {"drawing", "drawing2", "overlay"}) fresh[name] = !windows_.exists(name);
  const std::string trace_windows[2] = {"drawing", "drawing2"};
  for (const auto& name : trace_windows) {
    // A quillan input has one trace image, and no second trace window is made.
    if (name == "drawing2" && app_.io.quillan) continue;
    windows_.create(name, ml.image_width, ml.image_height);
    windows_.resize(name, ml.image_width, ml.image_height);
    windows_.set_mouse_handler(name, [this](const ImageMouseEvent& e) { CallBackFunc(app_.mainloop.mouse, e); });
  }
  windows_.create("overlay", kOverlayWidth, ml.image_height);
  windows_.resize("overlay", kOverlayWidth, ml.image_height);
  windows_.set_mouse_handler("overlay", [this](const ImageMouseEvent& e) { CallBackFunc3(app_.mainloop.mouse, e); });
  // Side by side: trace image 1, the values overlay on its right, trace image 2 below.
  if (fresh["drawing"]) windows_.move("drawing", 0, 0);
  if (fresh["overlay"]) windows_.move("overlay", ml.image_width + 10, 0);
  // drawing2 is absent for a quillan input, hence the existence check.
  if (fresh["drawing2"] && windows_.exists("drawing2")) windows_.move("drawing2", 0, ml.image_height + 40);
  // Cleared so take_window_sizes records the new sizes as its baseline instead of treating them as
  // a user resize.
  window_sizes_.clear();
  // finish_load raises all windows once after the next load completes.
  raise_windows_after_load_ = true;

  const int h = ml.image_height;
  ml.bookmark_start = 61;
  ml.bookmark_stop = 161;
  // Marker rows derive from the image height; with h = 600: marked events 480 and 420, bc events
  // 190 and 210.
  ml.marked_events_start = h / 2 + 30 + h / 4;
  ml.marked_events_stop = h / 2 - 30 + h / 4;
  ml.bc_events_start = h / 3 - 10;
  ml.bc_events_stop = h / 3 + 10;
}

void MainLoop::make_images() {
  MainLoopState& ml = app_.mainloop;
  // The images object is created once and kept; later calls replace its three images.
  if (!ml.images) ml.images = std::make_shared<TraceImages>();
  const cv::Scalar white(255, 255, 255);
  ml.images->ptr = cv::Mat(ml.image_height, ml.image_width, CV_8UC3, white);
  // ptr30 stays empty for a quillan input, and show_windows skips an empty second image.
  if (app_.io.quillan) ml.images->ptr30.release();
  else ml.images->ptr30 = cv::Mat(ml.image_height, ml.image_width, CV_8UC3, white);
  // The overlay image is black and kOverlayWidth wide, matching the overlay window.
  ml.images->ptr5 = cv::Mat(ml.image_height, kOverlayWidth, CV_8UC3, cv::Scalar(0, 0, 0));
}

void MainLoop::start_analysis() {
  app_.trace("analysis_loop");
  // Runs once per enter_analysis: run_load_pass calls this only while analysis_started_ is false.
  run_steps(app_.mainloop.analysis_setup);
  analysis_started_ = true;
}

bool MainLoop::begin_load() {
  app_.trace("load_split");
  MainLoopState& ml = app_.mainloop;
  InputState& io = app_.io;
  DataStore& st = app_.store;
  // Taken before anything changes: a failed load returns to Polling when a split was loaded
  // before, else to NotStarted.
  const LoopPhase after_failure = ml.split_loaded_tb_value > 0 ? LoopPhase::Polling : LoopPhase::NotStarted;

  const std::int64_t per = set_split_size(app_);
  const std::int64_t events = platform::parse_int64(io.textBox4.text()).value_or(0);
  if (per <= 0 || events <= 0) {
    app_.console.write_line("No events to load");
    ml.phase = after_failure;
    return false;
  }
  st.initial_events_per_file = per;
  st.events_per_file = per;
  st.total_events = events;
  // e.g. 10 events in splits of 4 give 3 files.
  st.number_of_files = splits_in_file(events, per);
  // The request is clamped to 1 to last_split() and written back, so later steps see the split
  // actually loaded.
  const std::int64_t split = std::clamp<std::int64_t>(io.selecting_data_split_value, 1, last_split());
  io.selecting_data_split_value = split;
  // A scale box with no number gives 9.81.
  ml.scale_acc_to_use = platform::parse_double(io.scale_column_acc_tb.text()).value_or(9.81);

  // A split that would run past the file's end holds only the events the file has; every
  // decoder and reader then uses that count as the channel stride.
  const std::int64_t held = std::max<std::int64_t>(split_event_count(split, per, events), 1);

  LoadSizes sizes;
  sizes.target_events = held;
  sizes.events_per_file = per;
  sizes.total_events = events;
  sizes.max_number_of_events = st.max_number_of_events;
  sizes.gps_coords = app_.gps.table.GPS_coords;
  sizes.pixel_columns = ml.image_width;
  sizes.vic = io.vic;
  sizes.cyto = io.cyto;
  // With target_events 0, split_in_store is false, so no step reads the arrays while they are
  // reallocated.
  st.target_events = 0;  // nothing is loaded while the arrays change
  load_started_ = std::chrono::steady_clock::now();
  // On failure the loaded split is reset to 0 and the phase returns to after_failure.
  if (!allocate_memory_to_arrays(app_.arrays, sizes, app_.dialogs, app_.console)) {
    ml.split_loaded_tb_value = 0;
    ml.phase = after_failure;
    return false;
  }
  st.target_events = held;
  st.ctr_1000000 = 0;

  ml.interpolate_incoming_data = false;
  if (asks_interpolation(io)) {
    // Asked at the first load of a file; the next splits of the same file take the same answer.
    if (interpolation_answered_for_.empty() || interpolation_answered_for_ != io.textBox2.text()) {
      // The time the question waits for its answer is not loading time.
      const auto asked = std::chrono::steady_clock::now();
      interpolation_answer_ = app_.dialogs.yes_no(kInterpolateQuestionText, kInterpolateQuestionCaption);
      interpolation_answered_for_ = io.textBox2.text();
      // The wait is added to the start time, so the load time that finish_load reports excludes
      // it.
      load_started_ += std::chrono::steady_clock::now() - asked;
    }
    ml.interpolate_incoming_data = interpolation_answer_;
  }

  // During the load and the pipeline the split box holds the 0-based index.
  io.split_loaded_tb.set_text(std::to_string(split - 1));
  ml.progressBar1.set_value(0);
  const std::size_t decode = decode_step_index();
  // Only the steps before "decode_split" run now; finish_load runs those after it.
  run_steps(ml.load_sequence, 0, decode);

  // Fresh per load, so counts such as rejected pressure readings and SD card resets cover this
  // split only.
  decode_state_ = DecodeState{};
  decode_state_.scale_acc_to_use = ml.scale_acc_to_use;
  decode_state_.keller_sensor_range = io.keller_sensor_range;
  decode_state_.split_loaded_index = split - 1;
  // Finish is the default, so when nothing is decoded in passes, run_load_pass finishes the load
  // in the same pass.
  load_stage_ = LoadStage::Finish;
  decode_ms_ = 0;
  if (decode < ml.load_sequence.size() && ml.load_sequence[decode].run &&
      (!ml.load_sequence[decode].when || ml.load_sequence[decode].when(app_))) {
    // A decoder plugged in by name replaces the sector loop.
    run_steps(ml.load_sequence, decode, decode + 1);
  } else if (loader_.begin(app_, split)) {
    load_stage_ = LoadStage::Decode;
  } else {
    report_decoding();
  }
  // True even when nothing was decoded: the load still finishes and the pipeline runs.
  return true;
}

std::size_t MainLoop::decode_step_index() const {
  const auto& steps = app_.mainloop.load_sequence;
  for (std::size_t i = 0; i < steps.size(); ++i)
    if (steps[i].name == "decode_split") return i;
  // Without a "decode_split" step the list size is returned: begin_load runs every step before the
  // loader, and finish_load starts past the end and runs none of them.
  return steps.size();
}

bool MainLoop::decode_some() {
  const auto t0 = std::chrono::steady_clock::now();
  // At most kDecodeSectorsPerPass sectors per pass, so the windows stay served between passes.
  const bool done = loader_.step(app_, decode_state_, kDecodeSectorsPerPass);
  // Adds up across passes; the total is stored under "decode_split" as run_steps would for a
  // plugged decoder.
  decode_ms_ += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
  if (!done) return false;
  step_ms["decode_split"] = decode_ms_;
  if (record_steps) ran_steps.push_back("decode_split");
  report_decoding();
  load_stage_ = LoadStage::Finish;
  return true;
}

void MainLoop::report_decoding() {
  const LoadLoopResult& r = loader_.result();
  // Only a positive coefficient found while decoding replaces the input's value.
  if (decode_state_.g_range_coeff > 0) app_.io.g_range_coeff = decode_state_.g_range_coeff;
  if (r.unreadable) app_.console.write_line("Unable to read the data of " + app_.io.textBox2.text());
  const std::string split = std::to_string(app_.io.selecting_data_split_value);
  if (r.no_decoder) {
    app_.console.write_line("Split " + split + ": no sector decoder for this input");
  } else {
    app_.console.write_line("Split " + split + ": " + std::to_string(r.sectors) + " sectors decoded" +
                            (r.marker_changed ? ", older data after them" : ""));
  }
}

void MainLoop::finish_load() {
  MainLoopState& ml = app_.mainloop;
  InputState& io = app_.io;
  // The load steps after "decode_split"; none run when that step is absent.
  run_steps(ml.load_sequence, decode_step_index() + 1, ml.load_sequence.size());
  {
    // The derived channels run where the pipeline's own steps for them stand, each once, with
    // whatever the steps before them changed; what later steps mark runs at the pipeline's end.
    const DerivedHold hold(app_, ml.derived);
    run_steps(ml.post_load_pipeline, 0, ml.post_load_pipeline.size());
  }

  const std::int64_t split = io.selecting_data_split_value;
  const std::int64_t per = app_.store.target_events;
  const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - load_started_).count();
  app_.console.write_line("Load split " + std::to_string(split) + " took " + std::to_string(static_cast<long long>(ms)) +
                          " ms");
  io.split_loaded_tb.set_text(std::to_string(split));
  ml.split_loaded_tb_value = split;
  io.next_portion.set_enabled(true);  // a loaded split can be left for the next
  // e.g. with 1000 events: 25 percent at 250, 75 percent at 750, right extreme 999, range 1000,
  // sliders 0 to 999.
  ml.event_25_percent = per / 4;
  ml.event_75_percent = 3 * ml.event_25_percent;
  ml.Left_extreme_value = 0;
  // Held to one below the int32 maximum so that target_range below cannot overflow.
  ml.Right_extreme_value =
      static_cast<std::int32_t>(std::min<std::int64_t>(per - 1, std::numeric_limits<std::int32_t>::max() - 1));
  ml.target_range = ml.Right_extreme_value - ml.Left_extreme_value + 1;
  app_.overlay.values_slider.set_range(0, ml.target_range - 1);
  app_.overlay.values2_slider.set_range(0, ml.target_range - 1);
  ml.redraw_screen = 2;
  ml.reset_graphics = true;
  ml.phase = LoopPhase::Polling;
  load_stage_ = LoadStage::Start;
  // Only a load that set up the windows anew raises them, once.
  if (raise_windows_after_load_) {
    windows_.raise_all();
    raise_windows_after_load_ = false;
  }
}

void MainLoop::run_load_pass() {
  // The stages follow each other within a pass; a large split is decoded over several passes.
  if (load_stage_ == LoadStage::Start) {
    if (!analysis_started_) start_analysis();
    if (!begin_load()) return;
  }
  // Returns while the loader still has sectors; the next Loading pass continues the decode.
  if (load_stage_ == LoadStage::Decode && !decode_some()) return;
  if (load_stage_ == LoadStage::Finish) finish_load();
}

bool MainLoop::handle_split_requests() {
  MainLoopState& ml = app_.mainloop;
  InputState& io = app_.io;
  const std::int64_t loaded = ml.split_loaded_tb_value;
  const std::int64_t last = last_split();
  std::int64_t wanted = 0;
  // Later requests in this function override earlier ones: previous split, then the typed split,
  // then load_new_data.
  if (io.previous_split_trigger) {
    io.previous_split_trigger = 0;
    // From split 1 there is no previous split, so nothing is requested.
    if (loaded > 1) wanted = loaded - 1;
  }
  if (io.set_split_enabled) {
    io.set_split_enabled = 0;
    // The typed split, held to the splits of the file; a box that holds no number shows the
    // loaded split again.
    if (const auto typed = platform::parse_int64(io.split_loaded_tb.text())) {
      // e.g. a typed 9 with splits 1 to 5 loads split 5 and tells the user so.
      wanted = std::clamp<std::int64_t>(*typed, 1, last);
      if (wanted != *typed) {
        const std::string text = "There is no split " + std::to_string(*typed) + ": the file has splits 1 to " +
                                 std::to_string(last) + "; split " + std::to_string(wanted) + " is loaded.";
        app_.console.write_line(text);
        app_.dialogs.message(text, "Go!", platform::MessageIcon::Information);
      }
    } else {
      // A box that holds no number shows the loaded split again and requests nothing.
      io.split_loaded_tb.set_text(std::to_string(loaded));
    }
  }
  if (ml.load_new_data) {
    ml.load_new_data = false;
    wanted = std::clamp<std::int64_t>(io.selecting_data_split_value, 1, last);
  }
  // No request, so the pass goes on to polling.
  if (wanted < 1) return false;
  io.selecting_data_split_value = wanted;
  ml.selecting_data = false;
  ml.prepare_for_select_new_load = false;
  return true;
}

bool MainLoop::answer_requests() {
  MainLoopState& ml = app_.mainloop;
  auto run = [this, &ml](const char* name) {
    if (LoopStep* s = find_step(ml.requests, name); s && s->run) {
      if (record_steps) ran_steps.push_back(name);
      // Copied before the call, as in run_steps, since the action may plug in other steps.
      auto action = s->run;
      action(app_);
    }
  };
  if (ml.gps_graph_clicked) {
    ml.gps_graph_clicked = false;
    run("graph_gps");
  }
  if (ml.export_all_bookmarks_as_raw_val) {
    ml.export_all_bookmarks_as_raw_val = false;
    run("export_all_bookmarks_as_raw");
  }
  // The export loop: the bookmarks of the loaded split go out, then the next split that does
  // not overlap it loads, until the last split of the file.
  if (ml.load_and_save_all_data && ml.export_all_bookmarks_all_splits) {
    run("export_all_bookmarks_all_splits_function");
    // A stride below 1 counts as 1; e.g. loaded split 3 with stride 2 makes split 5 next.
    const std::int64_t next = ml.split_loaded_tb_value + std::max<std::int64_t>(ml.export_all_split_stride, 1);
    // The export step may have cleared load_and_save_all_data, which ends the loop here.
    if (ml.load_and_save_all_data && ml.split_loaded_tb_value >= 1 && next <= last_split()) {
      app_.io.selecting_data_split_value = next;
      return true;
    }
    // Past the last split both flags are cleared, so the export loop ends.
    ml.load_and_save_all_data = false;
    ml.export_all_bookmarks_all_splits = false;
  }
  return false;
}

void MainLoop::take_window_sizes() {
  MainLoopState& ml = app_.mainloop;
  for (const char* name : {"drawing", "drawing2"}) {
    if (!windows_.exists(name)) continue;
    const WindowRect r = windows_.rect(name);
    // A window seen for the first time or with its size unchanged only has its size recorded.
    auto [it, first] = window_sizes_.try_emplace(name, std::pair{r.width, r.height});
    if (first || (it->second.first == r.width && it->second.second == r.height)) continue;
    it->second = {r.width, r.height};
    // An out-of-range size is recorded, so it is not looked at again, but the images keep their
    // size.
    if (r.width < 1 || r.height < 1 || r.width > kLargestImageSide || r.height > kLargestImageSide) continue;
    // The user resized a trace window: the images take its size.
    ml.image_width = r.width;
    ml.image_height = r.height;
    ml.bookmark_start = 100;
    ml.bookmark_stop = 300;
    ml.reset_graphics = true;
    ml.request_redraw();
  }
}

void MainLoop::redraw() {
  MainLoopState& ml = app_.mainloop;
  // Images are remade when missing, on reset, or when their size no longer matches the wanted
  // size.
  if (!ml.images || ml.reset_graphics || ml.images->ptr.cols != ml.image_width ||
      ml.images->ptr.rows != ml.image_height)
    make_images();
  if (app_.bookmarks.saving_bookmarks_notification) {
    show_trace_notice(app_, "Bookmarks saved");
    app_.bookmarks.saving_bookmarks_notification = false;
  }
  run_steps(ml.redraw_sequence);
  // This snapshot is what a later redraw tick compares against to skip unneeded redraws.
  drawn_ = painter_inputs();
  drawn_valid_ = true;
  ml.redraw_screen = 0;
  ml.values_slider_movement_only = false;
  ml.reset_graphics = false;
  ml.white_lines_changed = false;
  ml.update_fft_graph = false;
}

void MainLoop::show_windows() {
  const MainLoopState& ml = app_.mainloop;
  if (!ml.images) return;
  // Each window is shown only if it exists, so windows the user closed are not recreated.
  if (windows_.exists("drawing")) windows_.show("drawing", ml.images->ptr);
  if (windows_.exists("drawing2") && !ml.images->ptr30.empty()) windows_.show("drawing2", ml.images->ptr30);
  if (windows_.exists("overlay")) windows_.show("overlay", ml.images->ptr5);
}

void MainLoop::list_image_windows() {
  std::vector<std::string> names = windows_.names();
  // The combo is rebuilt only when the window list changed.
  if (names == listed_windows_) return;
  platform::ComboBox& combo = app_.mainloop.image_window_combo;
  const int chosen = combo.selected_index();
  // Combo entry 0 is "all windows"; entry i from 1 on maps to listed_windows_[i - 1]. The chosen
  // name is kept so it stays selected after the rebuild, else entry 0 is selected.
  const std::string kept = chosen >= 1 && chosen <= static_cast<int>(listed_windows_.size())
                               ? listed_windows_[static_cast<std::size_t>(chosen - 1)]
                               : std::string{};
  listed_windows_ = std::move(names);
  std::vector<std::string> items{MainLoopState::kAllImageWindows};
  int select = 0;
  for (const std::string& name : listed_windows_) {
    if (name == kept) select = static_cast<int>(items.size());
    items.push_back(image_window_title(name));
  }
  combo.set_items(items);
  combo.set_selected_index(select);
}

void MainLoop::raise_chosen_image_window() {
  app_.trace("image_window_raise_button_Click");
  // The list is refreshed first so that the combo index maps to the current window names.
  list_image_windows();
  const int chosen = app_.mainloop.image_window_combo.selected_index();
  if (chosen >= 1 && chosen <= static_cast<int>(listed_windows_.size()))
    windows_.raise(listed_windows_[static_cast<std::size_t>(chosen - 1)]);
  else
    windows_.raise_all();
}

bool MainLoop::run_pass() {
  MainLoopState& ml = app_.mainloop;
  // A pass re-entered from inside a pass, for instance through a dialog's event handling, does
  // nothing.
  if (in_pass_) return ml.phase != LoopPhase::Ended;
  in_pass_ = true;
  // Clears in_pass_ on each return from this function.
  struct Reset {
    bool& flag;
    ~Reset() { flag = false; }
  } reset{in_pass_};

  // A requested exit ends the loop before any work of this pass.
  if (ml.phase != LoopPhase::Ended && app_.exit_app) {
    leave();
    return false;
  }
  switch (ml.phase) {
    case LoopPhase::Ended:
    case LoopPhase::NotStarted:
      break;
    case LoopPhase::Loading:
      run_load_pass();
      break;
    case LoopPhase::Polling:
      // A split request starts a load and skips the rest of this polling pass.
      if (handle_split_requests()) {
        ml.phase = LoopPhase::Loading;
        load_stage_ = LoadStage::Start;
        break;
      }
      ++ml.passes;
      ml.control_caches.run_pass();
      run_steps(ml.per_pass_checks);
      // An export loop that has another split to do restarts the load here.
      if (answer_requests()) {
        ml.phase = LoopPhase::Loading;
        load_stage_ = LoadStage::Start;
        break;
      }
      take_window_sizes();
      if (ml.redraw_screen != 0 || ml.reset_graphics) {
        redraw();
        show_windows();
      } else if (redraw_tick_) {
        if (!drawn_valid_ || !ml.images || !(painter_inputs() == drawn_)) redraw();
        show_windows();
      }
      redraw_tick_ = false;
      list_image_windows();
      // Waits up to 10 ms for window events, which also delivers the mouse callbacks.
      windows_.wait_key(10);
      break;
  }
  // The user confirmed leaving while the pass ran (in an event handler of the windows).
  if (app_.exit_app) leave();
  return ml.phase != LoopPhase::Ended;
}

// Tells the host whether it should keep calling run_pass now or may wait for an event.
bool MainLoop::wants_passes() const {
  const MainLoopState& ml = app_.mainloop;
  switch (ml.phase) {
    case LoopPhase::Loading: return true;  // the sectors are decoded pass after pass
    case LoopPhase::NotStarted:
    case LoopPhase::Ended: return app_.exit_app;
    case LoopPhase::Polling: break;
  }
  // Requests that the next pass answers.
  if (app_.exit_app || redraw_tick_ || ml.redraw_screen != 0 || ml.reset_graphics || ml.load_new_data || ml.gps_graph_clicked ||
      ml.export_all_bookmarks_as_raw_val || ml.load_and_save_all_data || app_.io.previous_split_trigger ||
      app_.io.set_split_enabled)
    return true;
  // Mouse codes the image windows stored and the dispatchers have not yet read, and a drag of
  // the split selection.
  if (ml.mouse.mouse_click != 0 || ml.mouse.mouse_click2 != 0 || ml.grabbing) return true;
  // The per-pass activities the subsystems listed in `keep_awake` (the white line's animation, the
  // data slide, realtime capture, spoken commands, the pipe link's flags, ...).
  for (const auto& on : ml.keep_awake)
    if (on && on(app_)) return true;
  return false;
}

void MainLoop::request_redraw() {
  // Outside Polling the tick is ignored; finish_load already asks for a full redraw.
  if (app_.mainloop.phase == LoopPhase::Polling) redraw_tick_ = true;
}

MainLoop::PainterInputs MainLoop::painter_inputs() const {
  const MainLoopState& ml = app_.mainloop;
  const DataStore& st = app_.store;
  // Includes the data pointer, so a reallocated store counts as a change even with equal counts.
  return {st.channel_writes, control_changes_, st.graph_data.data(), st.target_events, st.ctr_1000000,
          ml.Left_extreme_value, ml.Right_extreme_value, ml.image_width, ml.image_height};
}

bool MainLoop::request_exit() {
  app_.trace("request_exit");
  if (app_.mainloop.phase == LoopPhase::Ended) return true;
  // A no answer keeps the loop running and returns false.
  if (!app_.dialogs.yes_no(kExitQuestion, kExitQuestion)) return false;
  app_.exit_app = true;
  // Inside a pass, leaving waits for the end of run_pass, which checks exit_app once more.
  if (!in_pass_) leave();
  return true;
}

void MainLoop::leave() {
  MainLoopState& ml = app_.mainloop;
  // A second call after the loop ended does nothing.
  if (ml.phase == LoopPhase::Ended) return;
  app_.trace("leave");
  // The on_leave steps run before the output streams close and the windows are destroyed; the
  // phase is set to Ended before the host is told to quit.
  for (auto& step : ml.on_leave)
    if (step) step(app_);
  for (auto& close : ml.close_output_streams)
    if (close) close();
  ml.close_output_streams.clear();
  if (host_.hide_tray_icon) host_.hide_tray_icon();
  windows_.destroy_all();
  ml.phase = LoopPhase::Ended;
  if (host_.quit) host_.quit();
}

}  // namespace trevant
