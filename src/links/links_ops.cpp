/*
 * Runs the program's live links: the local link between program copies (a primary serving view
 * limits to numbered clients, a client taking them, and each copy's own event stream), the
 * realtime capture buttons over the loaded split, and the marked-event feed. install_links plugs
 * the setup steps into the analysis setup, the limit exchange and marked-event send into the
 * per-pass checks, and wraps the load's decode step so the realtime mode decodes nothing. View
 * changes reach both senders through one view follower; each spends one shared frame budget across
 * its peers and drops those that fail. The capture buttons ask before overwriting a split loaded
 * from a file.
 */
#include "links/links_ops.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <string>

#include "analysis/analysis_state.h"
#include "analysis/heading.h"
#include "analysis/running_mean.h"
#include "app/allocation.h"
#include "app/app.h"
#include "app/channels.h"
#include "input/input_state.h"
#include "links/links_state.h"
#include "links/network_feed_state.h"
#include "links/pipe_link.h"
#include "links/pipe_link_state.h"
#include "links/serial_link_state.h"
#include "links/serial_port.h"
#include "links/tcp_feed.h"
#include "app/mainloop_state.h"
#include "platform/text.h"
#include "app/display_state.h"
#include "traces/display/mouse_input.h"
#include "app/overlay_state.h"

namespace trevant {
namespace {

// Button back colours: gainsboro is the idle look, red marks a capture in progress (the button
// then reads Finish), lime marks the enabled working-directory button.
constexpr platform::Colour kGainsboro{220, 220, 220};
constexpr platform::Colour kRed{255, 0, 0};
constexpr platform::Colour kLime{0, 255, 0};

// An empty block stands for no split; otherwise the whole graph data with its target_events.
ChannelBlock block_of(App& app) {
  if (!app.store.split_ready()) return {};
  return ChannelBlock{app.store.graph_data.data(), app.store.target_events};
}

// The events the realtime buttons work over: the split's events per file, within the loaded split.
std::int64_t realtime_events(const App& app) {
  return std::min<std::int64_t>(std::max<std::int64_t>(app.store.events_per_file, 0), app.store.target_events);
}

// A split loaded from a file (not the realtime buffer): the capture and its buttons would write
// over a recording.
bool recording_loaded(const App& app) { return app.store.split_ready() && !app.serial.realtime_wireless; }

// Asks before a capture, clear or filter writes over a loaded recording; `what` says what it
// replaces. True when nothing is loaded from a file or the user agrees.
bool may_overwrite_recording(App& app, const std::string& what) {
  // With nothing loaded from a file there is nothing to lose, so no question is asked.
  if (!recording_loaded(app)) return true;
  const std::int64_t n = realtime_events(app);
  // A count of 0 leaves the event range out of the question; e.g. n = 2000 asks about " of events
  // 1 to 2000".
  const std::string events = n > 0 ? " of events 1 to " + std::to_string(n) : std::string();
  return app.dialogs.yes_no(what + events + " of the recording loaded from the file. Go on?",
                            "Overwrite loaded data?");
}

// Moves the view to [left, right] of the loaded split, the centre bar between them.
void set_view(App& app, std::int32_t left, std::int32_t right) {
  MainLoopState& ml = app.mainloop;
  TraceDisplayState& d = app.display;
  ml.Left_extreme_value = left;
  ml.Right_extreme_value = right;
  // target_range counts both ends: left 100 and right 199 give 100 events, and the centre bar
  // lands at 100 + 99 / 2 = 149 by integer division.
  ml.target_range = right - left + 1;
  d.Left_extreme.set_value(left);
  d.Right_extreme.set_value(right);
  d.Centre_bar_value = left + (right - left) / 2;
  d.Centre_bar.set_value(d.Centre_bar_value);
  ml.request_redraw(2);
}

}  // namespace

// ---- The link between program copies ----

void pipe_setup(App& app) {
  app.trace("pipe_setup");
  PipeLinkState& p = app.pipes;
  std::string error;
  // The folder is looked up once per run: after a failure it stays empty, every later call returns
  // at the next check, and the reason is printed only the first time.
  if (!p.folder_tried) {
    p.folder_tried = true;
    if (auto f = local_link_folder(&error)) p.folder = *f;
    else app.console.write_line("Links between program copies are off: " + error);
  }
  if (p.folder.empty()) return;
  if (p.velm_primary_server.checked()) {
    // A limits server already listening is left alone, so repeated setup calls open only the
    // closed ones; made counts the new ones for the single success line.
    int made = 0;
    for (int k = 0; k < kPipeClients; ++k) {
      LocalServer& server = p.limits_servers[static_cast<std::size_t>(k)];
      if (server.listening()) continue;
      // Server index k listens on the link named k + 1, matching the client numbers 1 to
      // kPipeClients typed below.
      if (server.listen(p.folder / limits_link_name(k + 1), &error)) ++made;
      else app.console.write_line("Primary server not created: " + error);
    }
    if (made > 0) app.console.write_line("Primary server created");
  }
  if (p.velm_client.checked() && !p.hCreateClient.is_open()) {
    // The typed client number is kept only within 1 to kPipeClients; anything else, or text that
    // does not parse, becomes 1 and is written back, so 0 or "abc" shows 1.
    const auto typed = platform::parse_int(p.textBox19.text());
    const int n = typed && *typed >= 1 && *typed <= kPipeClients ? *typed : 1;
    p.textBox19.set_text(std::to_string(n));
    if (auto c = local_connect(p.folder / limits_link_name(n), &error)) {
      p.hCreateClient = std::move(*c);
      p.client_error.clear();
      app.console.write_line("Client online. Connected with server");
    } else {
      p.client_error = error;
      app.console.write_line("Error linking to server (" + error + ")");
    }
  }
  // Every copy also offers its own event stream under a name built from its process id, so copies
  // sharing the folder get different names.
  if (!p.hCreateNamedPipe.listening()) {
    if (p.hCreateNamedPipe.listen(p.folder / stream_link_name(static_cast<long>(::getpid())), &error))
      app.console.write_line("Event stream of this copy: " + p.hCreateNamedPipe.path().string());
    else
      app.console.write_line("No event stream for this copy: " + error);
  }
  show_pipe_link_state(p);
}

void pipe_server_switched(App& app) {
  PipeLinkState& p = app.pipes;
  // Ticking runs the whole setup, which also connects a ticked client and opens this copy's
  // stream; unticking drops each server's peers and then closes the server.
  if (p.velm_primary_server.checked()) {
    pipe_setup(app);
    return;
  }
  for (std::size_t k = 0; k < p.limits_servers.size(); ++k) {
    p.limits_peers[k].clear();
    p.limits_servers[k].close();
  }
  app.console.write_line("Primary server closed");
  show_pipe_link_state(p);
}

void pipe_client_switched(App& app) {
  PipeLinkState& p = app.pipes;
  // Ticking reconnects through pipe_setup, which skips a client already open; unticking closes the
  // client and forgets its last error.
  if (p.velm_client.checked()) {
    pipe_setup(app);
    return;
  }
  p.hCreateClient.close();
  p.client_error.clear();
  show_pipe_link_state(p);
}

void client_limits_exchange(App& app) {
  PipeLinkState& p = app.pipes;
  // Without an open client nothing is waited for on this pass.
  if (!p.hCreateClient.is_open()) return;
  ReceivedLimits r;
  // The server answers within its frame; a longer frame set for a slow machine is waited for too.
  const ClientExchange receive_result = receive_limits(p.hCreateClient, r, std::max(kPipeClientLimit, p.frame_budget));
  switch (receive_result) {
    case ClientExchange::Nothing:
      return;
    case ClientExchange::Received:
      app.console.write_line("");
      // Limits received before any split is loaded are dropped after the console line.
      if (!app.store.split_ready()) return;
      // hold_received_limits checks the pair against target_events; a refused pair is only
      // reported and the view stays where it was.
      if (const auto view = hold_received_limits(r, app.store.target_events)) {
        set_view(app, view->left, view->right);
      } else {
        app.console.write_line("View limits from the server refused: " + std::to_string(r.left) + " to " +
                               std::to_string(r.right));
      }
      return;
    case ClientExchange::Closed:
      // A close by the server is told apart from a failure: it gets its own console line and its
      // own reason.
      app.console.write_line("Server link closed");
      p.hCreateClient.close();
      p.client_error = "the server closed the link";
      show_pipe_link_state(p);
      return;
    case ClientExchange::Refused:
    case ClientExchange::TimedOut:
    case ClientExchange::Broken: {
      // A server that breaks the exchange would cost a wait on every pass: the link goes, and the
      // next load connects again.
      p.hCreateClient.close();
      p.client_error = std::string("dropped: ") + client_exchange_text(receive_result);
      app.console.write_line(std::string("Server link dropped: ") + client_exchange_text(receive_result) +
                             " (the next load connects again)");
      show_pipe_link_state(p);
      return;
    }
  }
}

namespace {
// Whole milliseconds left to the deadline, floored at 0 so a passed deadline reads 0, which both
// send loops take as the frame spent.
std::chrono::milliseconds time_left(std::chrono::steady_clock::time_point deadline) {
  return std::max(std::chrono::milliseconds(0), std::chrono::duration_cast<std::chrono::milliseconds>(
                                                    deadline - std::chrono::steady_clock::now()));
}
}  // namespace

void transmit_data(App& app) {
  PipeLinkState& p = app.pipes;
  // The limits are copied once, so every client reached in this pass gets the same pair.
  const std::array<std::int32_t, 2> limits{app.display.pipe_limits[0], app.display.pipe_limits[1]};
  // One frame for every client together; a client that misses an answer is dropped (it may
  // connect again), so a silent one costs one wait, not one on every view change.
  const auto deadline = std::chrono::steady_clock::now() + p.frame_budget;
  for (std::size_t k = 0; k < p.limits_servers.size(); ++k) {
    auto& peers = p.limits_peers[k];
    int refused = 0, over = 0;
    // Waiting connections are accepted only up to kPipeMaxPeers per server; std::min keeps the
    // unsigned subtraction from wrapping when the peers already fill the cap. refused and over
    // count the connections turned away, and are reported below.
    for (auto& c : p.limits_servers[k].accept_pending(&refused, kPipeMaxPeers - std::min(kPipeMaxPeers, peers.size()), &over))
      peers.push_back({std::move(c), 0});
    const std::string name = limits_link_name(static_cast<int>(k) + 1);
    if (refused > 0) app.console.write_line("Refused a connection to " + name + " from another user");
    if (over > 0)
      app.console.write_line("Refused " + std::to_string(over) + " connection(s) to " + name + ": " +
                             std::to_string(kPipeMaxPeers) + " clients already");
    // erase returns the next peer, so dropping a client does not skip the one after it.
    for (auto it = peers.begin(); it != peers.end();) {
      // The frame is spent: the clients left keep their place and get the next change.
      if (time_left(deadline).count() == 0) break;
      // Each send gets only what is left of the shared frame, not a frame of its own.
      const Exchange e = send_limits(*it, limits, time_left(deadline));
      if (e == Exchange::Done) {
        ++it;
        continue;
      }
      app.console.write_line(e == Exchange::Closed ? "Client of " + name + " went away"
                                                   : "Client of " + name + " dropped: " + exchange_text(e));
      it = peers.erase(it);
    }
  }
  show_pipe_link_state(p);
}

void transmit_data_actual(App& app) {
  PipeLinkState& p = app.pipes;
  int refused = 0, over = 0;
  // The stream readers have the same cap as the limit clients, with the same guard against the
  // subtraction wrapping.
  for (auto& c : p.hCreateNamedPipe.accept_pending(
           &refused, kPipeMaxPeers - std::min(kPipeMaxPeers, p.stream_readers.size()), &over))
    p.stream_readers.push_back(std::move(c));
  if (refused > 0) app.console.write_line("Refused a reader of the event stream from another user");
  if (over > 0)
    app.console.write_line("Refused " + std::to_string(over) + " reader(s) of the event stream: " +
                           std::to_string(kPipeMaxPeers) + " readers already");
  // The link display is refreshed after accepting, even when nothing is then sent.
  show_pipe_link_state(p);
  // With no reader the stream records are not built at all.
  if (p.stream_readers.empty()) {
    app.console.write_line("No reader of the event stream connected");
    return;
  }
  const MainLoopState& ml = app.mainloop;
  const auto& a = app.analysis;
  // The records cover the view between the left and right extremes and carry the current
  // magnetometer offsets; an empty result sends nothing and prints nothing more.
  const auto records =
      stream_records(block_of(app), ml.Left_extreme_value, ml.Right_extreme_value, {a.magxoff, a.magyoff, a.magzoff});
  if (records.empty()) return;
  app.console.write_line("Data ready to transmit");
  // The readers share one frame, as the limit clients do.
  const auto deadline = std::chrono::steady_clock::now() + p.frame_budget;
  for (auto it = p.stream_readers.begin(); it != p.stream_readers.end();) {
    if (time_left(deadline).count() == 0) break;  // the readers left get the next view
    const Exchange e = send_stream(*it, records, time_left(deadline));
    if (e == Exchange::Done) {
      app.console.write_line("Data sent");
      ++it;
      continue;
    }
    app.console.write_line(e == Exchange::Closed ? std::string("Reader of the event stream went away")
                                                 : std::string("Reader of the event stream dropped: ") + exchange_text(e));
    it = p.stream_readers.erase(it);
  }
}

// ---- Realtime capture ----

void realtime_set_events_buffer_Click(App& app, const std::function<void(std::int64_t)>& enter_analysis) {
  app.trace("realtime_set_events_buffer_Click");
  SerialLinkState& s = app.serial;
  // realtime_buffer_events turns the typed text into the buffer size, which is written back so the
  // box shows the count in use.
  const std::int64_t n = realtime_buffer_events(s.realtime_set_events_buffer_tb.text());
  const std::string text = std::to_string(n);
  // The buffer size is set once: its button and box are disabled, and the input page's event boxes
  // are forced to the same count with one file.
  s.realtime_set_events_buffer.set_back_colour(kGainsboro);
  s.realtime_set_events_buffer.set_enabled(false);
  s.realtime_set_events_buffer_tb.set_text(text);
  s.realtime_set_events_buffer_tb.set_enabled(false);
  app.io.eventsperfile.set_text(text);
  app.io.textBox4.set_text(text);
  app.io.xfiles.set_text("1");
  for (platform::Control* c : std::initializer_list<platform::Control*>{
           &s.serial_init_button_realtime, &s.serial_close_button_realtime, &s.serial_live_capture_data,
           &s.realtime_clear_data_button})
    c->set_enabled(true);
  s.serial_listen_realtime.set_enabled(false);
  // Both the serial and input states carry the realtime flag; the decode wrapper in install_links
  // reads the serial one to skip decoding.
  s.realtime_wireless = true;
  app.io.realtime_wireless = true;
  s.realtime_set_events_buffer_tb_val = n;
  // When given, enter_analysis runs with 1 only after every control above has been updated.
  if (enter_analysis) enter_analysis(1);
}

void serial_live_capture_data_Click(App& app) {
  app.trace("serial_live_capture_data_Click");
  SerialLinkState& s = app.serial;
  LinksState& l = app.links;
  const std::int64_t n = realtime_events(app);
  // The same button toggles: while a capture runs, a click finishes it and restores the button,
  // whatever the port's state.
  if (l.realtime_calibration_running) {
    app.io.set_working_directory_button.set_enabled(true);
    app.io.set_working_directory_button.set_back_colour(kLime);
    s.serial_live_capture_data.set_text("Capture data");
    s.serial_live_capture_data.set_back_colour(kGainsboro);
    l.realtime_calibration_running = false;
    return;
  }
  // Starting needs an open port; without one nothing is changed.
  if (s.port == nullptr || !s.port->is_open()) {
    app.dialogs.message("Port isn't opened: open it with \"Init comms\" before \"Capture data\". "
                        "Nothing was captured or changed.",
                        "Capture data");
    return;
  }
  if (!may_overwrite_recording(app, "Capturing replaces the acceleration, magnetometer and temperature "
                                    "(raw, smoothed and median) and their vector sums"))
    return;
  // The realtime buffer's events get a time table of their own; a loaded card keeps its own.
  if (!recording_loaded(app) && n > 0 &&
      !make_day_counter_info(app.store, n, [](std::int64_t) { return TableTime{}; }, app.arrays, app.dialogs,
                             app.console))
    return;
  app.io.set_working_directory_button.set_enabled(true);
  app.io.set_working_directory_button.set_back_colour(kLime);
  // The capture starts again at the first event.
  l.realtime_calibration_index = 0;
  s.serial_live_capture_data.set_text("Finish");
  s.serial_live_capture_data.set_back_colour(kRed);
  l.realtime_calibration_running = true;
  if (app.store.split_ready()) {
    // The first n events of the listed channels are zeroed before capturing; n comes from
    // realtime_events, so it never exceeds target_events.
    for (const int c : {0, 1, 2, 3, 4, 5, 14, 15, 16, 53, 54, 55}) {
      auto ch = app.store.channel(c);
      std::fill(ch.begin(), ch.begin() + n, 0);
    }
  }
  app.mainloop.request_redraw();
}

void realtime_run_smooth_acc_only_Click(App& app) {
  app.trace("realtime_run_smooth_acc_only_Click");
  SerialLinkState& s = app.serial;
  // The averaging count is normalised and written back before any check, so the box is corrected
  // even when no split is loaded or the user declines.
  const int w = realtime_averaging_count(s.realtime_smoothing_tb.text());
  s.realtime_smoothing_tb.set_text(std::to_string(w));
  if (!app.store.split_ready()) return;
  if (!may_overwrite_recording(app, "\"Run smooth filter\" replaces the smoothed acceleration (X, Y, Z) with a "
                                    "running mean of " + std::to_string(w) + " events"))
    return;
  const auto n = static_cast<std::size_t>(realtime_events(app));
  // Each acceleration channel 0 to 2 is read through a const view, and its running mean over the
  // first n events goes to the matching static channel.
  for (int k = 0; k < 3; ++k)
    running_mean_integer(std::as_const(app.store).channel(k).first(n), w, WindowSums::Sliding,
                         app.store.channel(CH_ACC_STATIC_X + k).first(n));
  app.mainloop.request_redraw();
}

void realtime_run_median_all_channels_Click(App& app) {
  app.trace("realtime_run_median_all_channels_Click");
  SerialLinkState& s = app.serial;
  // As with the smoothing count, the median window is normalised and shown before the split and
  // the user are asked.
  const int w = realtime_median_window(s.realtime_median_filter_tb.text());
  s.realtime_median_filter_tb.set_text(std::to_string(w));
  if (!app.store.split_ready()) return;
  if (!may_overwrite_recording(app, "\"Run median filter\" replaces the acceleration and the median "
                                    "magnetometer (X, Y, Z) with medians over " + std::to_string(w) + " events"))
    return;
  const auto n = static_cast<std::size_t>(realtime_events(app));
  for (int k = 0; k < 3; ++k) {
    // Channels 49 to 51 feed medians into the acceleration channels 0 to 2, and channels 3 to 5
    // into 53 to 55, each over the first n events.
    realtime_median(std::as_const(app.store).channel(49 + k).first(n), w, app.store.channel(k).first(n));
    realtime_median(std::as_const(app.store).channel(3 + k).first(n), w, app.store.channel(53 + k).first(n));
  }
  app.mainloop.request_redraw();
}

// "Clear data": empties the captured window (every channel the capture writes, over the buffer)
// and starts the next capture at its first event; capturing goes on or stays off as it was.
void realtime_clear_data_button_Click(App& app) {
  app.trace("realtime_clear_data_button_Click");
  SerialLinkState& s = app.serial;
  const std::int64_t n = realtime_events(app);
  if (!may_overwrite_recording(app, "\"Clear data\" sets to 0 the acceleration, magnetometer and temperature "
                                    "(raw, smoothed and median) and their vector sums"))
    return;
  // No split means no channel is cleared, yet the capture index and the calibration bar below are
  // still reset.
  if (app.store.split_ready())
    for (const int c : realtime_capture_channels()) {
      auto ch = app.store.channel(c);
      std::fill(ch.begin(), ch.begin() + n, 0);
    }
  // Resetting the index makes the next captured sample land at the first event; the calibration
  // bar goes back to 0 with it.
  app.links.realtime_calibration_index = 0;
  s.realtime_capture_calibration_rect.set_value(0);
  app.mainloop.request_redraw();
}

void Start_wireless_mode_button_Click(App& app) {
  app.trace("Start_wireless_mode_button_Click");
  MainWindowControls& w = app.main_window;
  w.show_main_pages({});
  // The serial-link tab is selected only when page_index finds it, 0 or more; otherwise the
  // selection stays as it was.
  if (const int page = w.tabControl1.page_index("tab_serial_link"); page >= 0) w.tabControl1.set_selected_index(page);
}

// ---- The marked-event feed ----

void send_marked_event_under_left_line(App& app) {
  NetworkFeedState& n = app.network;
  if (!n.marked_events.live() || !app.store.split_ready()) return;
  // The event under the left white line is the view's left extreme plus the slider offset, widened
  // to 64 bits before the sum; e.g. left 1000 and slider 25 send event 1025's marked value, and an
  // index outside the split sends nothing.
  const std::int64_t i =
      static_cast<std::int64_t>(app.mainloop.Left_extreme_value) + app.overlay.values_slider_value;
  if (i < 0 || i >= app.store.target_events) return;
  tcp_white_line_message(n.marked_events, std::as_const(app.store).channel(CH_MARKED_EVENTS)[static_cast<std::size_t>(i)],
                         app.console);
  // The send may end the feed; the state box then says so and how to start it again.
  if (!n.marked_events.live()) n.network_feed_state_tb.set_text("Stopped: the listener went away (tick the box again to retry)");
}

// ---- Installation ----

void install_links(App& app, std::function<void(std::int64_t)> enter_analysis) {
  SerialLinkState& s = app.serial;
  // Runs once per serial state; a second call would connect every button and plug every step
  // twice.
  if (s.installed) return;
  s.installed = true;
  App* a = &app;
  MainLoopState& ml = app.mainloop;

  plug_step(ml.analysis_setup, "pipe_setup", [](App& x) { pipe_setup(x); });
  plug_step(ml.analysis_setup, "tcp_feed_start", [](App& x) { tcp_feed_start(x.network, x.console); });
  // The exchange runs on a pass only while the client is open.
  plug_step(ml.per_pass_checks, "client_limits_exchange", [](App& x) { client_limits_exchange(x); },
       [](const App& x) { return x.pipes.hCreateClient.is_open(); });
  // A client copy answers the primary's announcements on its passes: it keeps the loop awake
  // while its connection is open.
  ml.keep_awake.push_back([](const App& x) { return x.pipes.hCreateClient.is_open(); });
  // The marked event is sent on a pass only while the left white line animates and the feed is
  // live.
  plug_step(ml.per_pass_checks, "tcp_white_line_message", [](App& x) { send_marked_event_under_left_line(x); },
       [](const App& x) { return x.overlay.animate_left_white_line && x.network.marked_events.live(); });
  // The realtime mode loads an empty split: no decoder reads anything.
  if (LoopStep* d = find_step(ml.load_sequence, "decode_split")) {
    // The decode step is wrapped, not replaced: its old run and when are copied first, because the
    // new ones replace them and call them. In realtime mode the new when answers true and the new
    // run does nothing; otherwise the old run and condition decide, and a step with no run stays
    // off.
    auto run = d->run;
    auto when = d->when;
    d->run = [run](App& x) {
      if (!x.serial.realtime_wireless && run) run(x);
    };
    d->when = [run, when](const App& x) { return x.serial.realtime_wireless || (run && (!when || when(x))); };
  }

  // The view's followers: the live stream, then the primary's limits.
  app.display.view_followers.push_back([](App& x) {
    if (x.pipes.transmit_live_cb.checked()) transmit_data_actual(x);
    if (x.pipes.velm_primary_server.checked()) transmit_data(x);
  });
  AccelerationFamilyHooks& h = app.analysis.hooks;
  // Hooks already set elsewhere are kept; only empty ones get these defaults.
  if (!h.send_white_line_limits)
    h.send_white_line_limits = [a] {
      if (a->pipes.transmit_live_cb.checked()) transmit_data_actual(*a);
    };
  if (!h.show_live_offsets)
    h.show_live_offsets = [a](double x, double y, double z) {
      SerialLinkState& t = a->serial;
      t.serial_live_acccorx_tb.set_text(platform::format_shortest(x));
      t.serial_live_acccory_tb.set_text(platform::format_shortest(y));
      t.serial_live_acccorz_tb.set_text(platform::format_shortest(z));
    };
  // The mouse state may be absent; its send is set only when the state exists and the send is
  // empty.
  if (MouseInputState* m = mouse_input_state(app); m && !m->send_marked_event)
    m->send_marked_event = [](App& x) { send_marked_event_under_left_line(x); };

  // The realtime tick's follow-ups.
  s.follow_view = [a](std::int64_t right, bool lock_rhs) {
    TraceDisplayState& d = a->display;
    const std::int32_t left = a->mainloop.Left_extreme_value;
    const auto r = static_cast<std::int32_t>(std::clamp<std::int64_t>(right, left + 1, d.Right_extreme.maximum()));
    d.Right_extreme.set_value(r);
    if (lock_rhs) {
      platform::TrackBar& line = a->overlay.values2_slider;
      line.set_value(std::min(r - left, line.maximum()));
    }
    a->mainloop.request_redraw();
  };
  // After each tick with a split loaded, the acceleration for the compass is smoothed first, then
  // the magnetic heading is calculated.
  s.after_tick = [a] {
    if (!a->store.split_ready()) return;
    smooth_acc_for_compass_heading(*a);
    calculate_magnetic_heading(*a);
  };

  // enter_analysis is moved into the handler's capture, so the button's handler holds it.
  s.realtime_set_events_buffer.clicked.connect(
      [a, enter = std::move(enter_analysis)] { realtime_set_events_buffer_Click(*a, enter); });
  s.serial_live_capture_data.clicked.connect([a] { serial_live_capture_data_Click(*a); });
  s.realtime_run_smooth_acc_only.clicked.connect([a] { realtime_run_smooth_acc_only_Click(*a); });
  s.realtime_run_median_all_channels.clicked.connect([a] { realtime_run_median_all_channels_Click(*a); });
  s.realtime_clear_data_button.clicked.connect([a] { realtime_clear_data_button_Click(*a); });
  s.Start_wireless_mode_button.clicked.connect([a] { Start_wireless_mode_button_Click(*a); });
  // The transmit button sends the live stream at once, whether or not transmit_live_cb is ticked.
  app.pipes.transmit_data_button.clicked.connect([a] { transmit_data_actual(*a); });
  // The switches of the links between copies start or stop their link at once.
  app.pipes.velm_primary_server.changed.connect([a] { pipe_server_switched(*a); });
  app.pipes.velm_client.changed.connect([a] { pipe_client_switched(*a); });
}

}  // namespace trevant
