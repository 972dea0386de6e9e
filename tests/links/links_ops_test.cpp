// The live links on the application object: two copies linked over real local sockets, the
// realtime buffer, capture and filter buttons, the tick's follow-ups and the marked-event feed.
#include "links/links_ops.h"

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "app/app.h"
#include "app/channel_table.h"
#include "app/channels.h"
#include "input/input_state.h"
#include "links/links_app.h"
#include "links/links_state.h"
#include "links/local_link.h"
#include "links/network_feed_state.h"
#include "links/pipe_link.h"
#include "links/pipe_link_state.h"
#include "links/serial_link.h"
#include "links/serial_link_state.h"
#include "links/serial_port.h"
#include "app/mainloop_state.h"
#include "platform/scripted_dialogs.h"
#include "support/temp_dir.h"
#include "support/test_app.h"
#include "app/display_state.h"
#include "app/overlay_state.h"

namespace trevant {
namespace {

using namespace std::chrono_literals;

// One running copy: an application object with the links installed and a zeroed split of n events
// viewed whole.
struct Copy {
  Copy(const std::filesystem::path& settings, const std::filesystem::path& links, std::int64_t n)
      : app(test::make_test_app(dialogs, settings)) {
    install_links(*app, [this](std::int64_t split) { entered = split; });
    app->pipes.folder = links;
    app->pipes.folder_tried = true;
    DataStore& st = app->store;
    st.target_events = n;
    st.events_per_file = n;
    st.graph_data = ZeroedArray<std::int32_t>(static_cast<std::size_t>(kNumberOfChannels) * static_cast<std::size_t>(n));
    auto& d = app->display;
    for (auto* bar : {&d.Left_extreme, &d.Right_extreme, &d.Centre_bar}) bar->set_range(0, static_cast<int>(n));
    app->overlay.values2_slider.set_range(0, static_cast<int>(n - 1));
    app->mainloop.Right_extreme_value = static_cast<std::int32_t>(n - 1);
  }
  bool said(const std::string& line) const {
    const auto& l = app->console.lines();
    return std::find(l.begin(), l.end(), line) != l.end();
  }
  // Gives the copy a scripted device port and opens it with "Init comms".
  void open_port() {
    app->serial.port = &port;
    app->serial.serial_init_button_realtime.click();
  }
  ScriptedSerialPort port;  // made before the application object and outliving it
  platform::ScriptedDialogs dialogs;
  std::unique_ptr<App> app;
  std::int64_t entered = 0;
};

struct LinksOpsTest : ::testing::Test {
  test::TempDir dir;
  std::filesystem::path links = dir.path() / "links";
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(make_private_folder(links, &error)) << error;
  }
};

TEST_F(LinksOpsTest, ThePrimarysViewChangeMovesTheClientsView) {
  Copy primary(dir.path() / "p", links, 1000), client(dir.path() / "c", links, 500);
  primary.app->pipes.velm_primary_server.set_checked(true);
  pipe_setup(*primary.app);
  EXPECT_TRUE(primary.said("Primary server created"));
  client.app->pipes.textBox19.set_text("9");  // not a client number: the first
  client.app->pipes.velm_client.set_checked(true);  // the switch connects at once
  pipe_setup(*client.app);
  EXPECT_EQ(client.app->pipes.textBox19.text(), "1");
  EXPECT_TRUE(client.said("Client online. Connected with server"));
  client.app->pipes.frame_budget = kLocalLinkLimit;  // a loaded test machine may be slow to answer

  // The client's passes run beside the primary, which waits for its answer, until its view moved.
  std::thread passes([&] {
    const auto end = std::chrono::steady_clock::now() + 3s;
    while (client.app->mainloop.Left_extreme_value != 100 && std::chrono::steady_clock::now() < end) {
      client_limits_exchange(*client.app);
      std::this_thread::sleep_for(1ms);
    }
  });
  primary.app->display.pipe_limits[0] = 100;
  primary.app->display.pipe_limits[1] = 900;
  primary.app->pipes.frame_budget = kLocalLinkLimit;  // a loaded test machine may be slow to answer
  transmit_data(*primary.app);
  passes.join();
  EXPECT_EQ(client.app->mainloop.Left_extreme_value, 100);
  EXPECT_EQ(client.app->mainloop.Right_extreme_value, 499) << "past the client's last event";
  EXPECT_EQ(client.app->display.Centre_bar.value(), 299);
}

TEST_F(LinksOpsTest, WithoutAServerOrAReaderTheCopyGoesOn) {
  Copy copy(dir.path() / "p", links, 100);
  copy.app->pipes.velm_client.set_checked(true);
  copy.app->pipes.textBox19.set_text("3");
  const auto t0 = std::chrono::steady_clock::now();
  pipe_setup(*copy.app);
  transmit_data_actual(*copy.app);
  EXPECT_LT(std::chrono::steady_clock::now() - t0, 2s) << "no wait for a peer that is not there";
  EXPECT_FALSE(copy.app->pipes.hCreateClient.is_open());
  EXPECT_TRUE(copy.said("No reader of the event stream connected"));
  bool error_line = false;
  for (const auto& l : copy.app->console.lines()) error_line |= l.rfind("Error linking to server", 0) == 0;
  EXPECT_TRUE(error_line);
}

TEST_F(LinksOpsTest, TheLiveStreamFollowsTheView) {
  Copy copy(dir.path() / "p", links, 100);
  pipe_setup(*copy.app);
  std::string error;
  auto reader = local_connect(copy.app->pipes.hCreateNamedPipe.path(), &error);
  ASSERT_TRUE(reader) << error;
  copy.app->store.at(CH_MARKED_EVENTS, 12) = 4;
  copy.app->mainloop.Left_extreme_value = 10;
  copy.app->mainloop.Right_extreme_value = 19;
  std::optional<std::vector<float>> got;
  std::thread t([&, &r = *reader] { got = receive_stream(r, 1000); });
  copy.app->pipes.frame_budget = kLocalLinkLimit;  // a loaded test machine may be slow to answer
  copy.app->pipes.transmit_data_button.click();
  t.join();
  ASSERT_TRUE(got);
  ASSERT_EQ(got->size(), 10u * kStreamValuesPerRecord);
  EXPECT_EQ((*got)[2 * kStreamValuesPerRecord + 9], 4.0f);
  EXPECT_TRUE(copy.said("Data sent"));
}

// A client that never answered cost the 2 s limit on every view change and was kept; five of
// them froze the window ten seconds a change. A client that misses an answer is now dropped (it
// may connect again), the frame's wait is shared by all, and at most kPipeMaxPeers are kept.
TEST_F(LinksOpsTest, SilentClientsAreDroppedAndTheirNumberIsCapped) {
  Copy primary(dir.path() / "p", links, 1000);
  primary.app->pipes.velm_primary_server.set_checked(true);
  pipe_setup(*primary.app);
  const auto name = links / limits_link_name(1);
  std::string error;
  std::vector<LocalConnection> silent;
  for (int i = 0; i < 5; ++i) {
    auto c = local_connect(name, &error);
    ASSERT_TRUE(c) << error;
    silent.push_back(std::move(*c));
  }
  auto& peers = primary.app->pipes.limits_peers[0];
  // Long enough that accepting the five on a loaded machine does not spend it before the first
  // wait (a spent budget waits for, and drops, nobody); each change still costs one wait at most.
  primary.app->pipes.frame_budget = 250ms;
  // Each change waits for one silent client at most (the budget) and drops every client it
  // waited for: the five are gone after five changes at most.
  std::size_t before = 5;
  for (int change = 0; change < 5 && (change == 0 || !peers.empty()); ++change) {
    transmit_data(*primary.app);
    EXPECT_LT(peers.size(), before) << "change " << change;
    before = peers.size();
  }
  EXPECT_TRUE(peers.empty());
  bool dropped_line = false;
  for (const auto& l : primary.app->console.lines()) dropped_line |= l.rfind("Client of limits-1 dropped: ", 0) == 0;
  EXPECT_TRUE(dropped_line);

  // A flood of connections: kPipeMaxPeers are kept, the rest closed and counted. (A spent budget
  // waits for nobody, so the kept ones stay.)
  primary.app->pipes.frame_budget = 0ms;
  std::vector<LocalConnection> flood;
  for (int round = 0; round < 4; ++round) {  // five at a time: the listen queue is short
    for (int i = 0; i < 5; ++i) {
      auto c = local_connect(name, &error);
      ASSERT_TRUE(c) << error;
      flood.push_back(std::move(*c));
    }
    transmit_data(*primary.app);
  }
  EXPECT_EQ(peers.size(), kPipeMaxPeers);
  EXPECT_TRUE(primary.said("Refused 4 connection(s) to limits-1: 16 clients already"));
  transmit_data(*primary.app);
  EXPECT_EQ(peers.size(), kPipeMaxPeers) << "no connection is taken past the cap";
}

// A server that sent garbage held the client's pass for as long as it sent, and one that stalled
// cost a wait on every pass. The client now drops such a link and says why; the next load
// connects again.
TEST_F(LinksOpsTest, AClientDropsAServerThatBreaksTheExchangeAndConnectsAgainAtTheNextLoad) {
  LocalServer fake;
  std::string error;
  ASSERT_TRUE(fake.listen(links / limits_link_name(1), &error)) << error;
  Copy client(dir.path() / "c", links, 500);
  client.app->pipes.velm_client.set_checked(true);
  pipe_setup(*client.app);
  ASSERT_TRUE(client.app->pipes.hCreateClient.is_open());
  auto accepted = fake.accept_pending();
  ASSERT_EQ(accepted.size(), 1u);
  std::vector<std::int32_t> stray(200, 7);  // no part of any exchange, in one write
  ASSERT_EQ(accepted[0].write_all(std::as_bytes(std::span<const std::int32_t>(stray))), LinkIo::Ok);
  client_limits_exchange(*client.app);
  EXPECT_FALSE(client.app->pipes.hCreateClient.is_open());
  EXPECT_TRUE(client.said("Server link dropped: the server sent messages that are no part of the exchange "
                          "(the next load connects again)"));
  pipe_setup(*client.app);
  EXPECT_TRUE(client.app->pipes.hCreateClient.is_open());
  EXPECT_EQ(client.app->mainloop.Left_extreme_value, 0) << "the view stays";
}

TEST_F(LinksOpsTest, TheBufferButtonEntersTheRealtimeModeWithAnEmptySplit) {
  Copy copy(dir.path() / "p", links, 10);
  auto& s = copy.app->serial;
  s.realtime_set_events_buffer_tb.set_text("no");
  s.realtime_set_events_buffer.click();
  EXPECT_EQ(copy.entered, 1);
  EXPECT_EQ(s.realtime_set_events_buffer_tb.text(), "10000");
  EXPECT_EQ(copy.app->io.textBox4.text(), "10000");
  EXPECT_EQ(copy.app->io.xfiles.text(), "1");
  EXPECT_FALSE(s.realtime_set_events_buffer.enabled());
  EXPECT_TRUE(s.serial_live_capture_data.enabled());
  EXPECT_TRUE(copy.app->io.realtime_wireless);
  EXPECT_EQ(s.realtime_set_events_buffer_tb_val, 10000);
  // The load's decoding step reads nothing in the realtime mode.
  LoopStep* decode = find_step(copy.app->mainloop.load_sequence, "decode_split");
  ASSERT_TRUE(decode && decode->run && decode->when);
  EXPECT_TRUE(decode->when(*copy.app));
}

TEST_F(LinksOpsTest, CaptureToggles_TickFollowsTheViewAndFiltersRun) {
  Copy copy(dir.path() / "p", links, 8);
  App& app = *copy.app;
  auto& s = app.serial;
  copy.open_port();
  ScriptedSerialPort& port = copy.port;
  ASSERT_TRUE(port.is_open());
  app.store.at(0, 3) = 77;
  copy.dialogs.yes_no_answers.push_back(true);  // capture over the split held
  s.serial_live_capture_data.click();
  EXPECT_EQ(s.serial_live_capture_data.text(), "Finish");
  EXPECT_TRUE(app.links.realtime_calibration_running);
  EXPECT_EQ(app.store.at(0, 3), 0) << "a new capture starts from cleared channels";
  EXPECT_TRUE(app.io.set_working_directory_button.enabled());

  // Two frames captured: the view's right end follows them, the right white line sits on it.
  s.realtime_set_events_buffer_tb_val = 8;
  const std::string frame = "0" "1000" "0000" "0000" "0000" "0000" "0000";
  port.feed(frame + "\r\n" + frame + "\r\n" + std::string(30, '0') + "\r\n");
  call_serial_listen_routine(app);
  ASSERT_GE(app.links.realtime_calibration_index, 2);
  EXPECT_EQ(app.display.Right_extreme.value(), app.links.realtime_calibration_index);
  EXPECT_EQ(app.overlay.values2_slider.value(), app.links.realtime_calibration_index);

  s.serial_live_capture_data.click();
  EXPECT_EQ(s.serial_live_capture_data.text(), "Capture data");
  EXPECT_FALSE(app.links.realtime_calibration_running);

  // Smooth: 14-16 = the running mean of 0-2; median: 0-2 from 49-51.
  for (int i = 0; i < 8; ++i) app.store.at(0, i) = 100 * i;
  s.realtime_smoothing_tb.set_text("x");
  copy.dialogs.yes_no_answers.push_back(true);
  s.realtime_run_smooth_acc_only.click();
  EXPECT_EQ(s.realtime_smoothing_tb.text(), "3");
  EXPECT_EQ(app.store.at(CH_ACC_STATIC_X, 3), 250) << "(200 + 300) / 2";
  const std::int32_t v[8] = {5, 1, 9, 2, 8, 3, 7, 4};
  for (int i = 0; i < 8; ++i) app.store.at(49, i) = v[i];
  s.realtime_median_filter_tb.set_text("");
  copy.dialogs.yes_no_answers.push_back(true);
  s.realtime_run_median_all_channels.click();
  EXPECT_EQ(s.realtime_median_filter_tb.text(), "5");
  EXPECT_EQ(app.store.at(0, 2), 5) << "median of 5 1 9 2 8";
  EXPECT_EQ(app.store.at(0, 5), 4) << "median of 2 8 3 7 4";
}

// One press of "Capture data" with no port open zeroed the acceleration and magnetometer of the
// loaded split and replaced the card's time table: the capture refuses and changes nothing.
TEST_F(LinksOpsTest, CaptureWithNoOpenPortRefusesAndChangesNoChannel) {
  Copy copy(dir.path() / "p", links, 8);
  App& app = *copy.app;
  auto& s = app.serial;
  for (const int c : realtime_capture_channels()) app.store.at(c, 3) = 40 + c;
  const auto tables = app.store.time_table_builds;
  ScriptedSerialPort shut;  // a device port that was never opened
  for (SerialPort* port : std::initializer_list<SerialPort*>{nullptr, &shut}) {
    s.port = port;
    copy.dialogs.clear();
    s.serial_live_capture_data.click();
    ASSERT_EQ(copy.dialogs.messages().size(), 1u);
    EXPECT_EQ(copy.dialogs.messages()[0].rfind("Port isn't opened", 0), 0u) << copy.dialogs.messages()[0];
    EXPECT_EQ(s.serial_live_capture_data.text(), "Capture data");
    EXPECT_FALSE(app.links.realtime_calibration_running);
  }
  for (const int c : realtime_capture_channels()) EXPECT_EQ(app.store.at(c, 3), 40 + c) << "channel " << c;
  EXPECT_EQ(app.store.time_table_builds, tables) << "the card's time table stays";
}

// "Clear data" and the two filters wrote over a loaded recording without a word: each asks first,
// saying what it replaces, and No keeps every channel.
TEST_F(LinksOpsTest, CaptureClearAndFiltersAskBeforeWritingOverALoadedRecording) {
  Copy copy(dir.path() / "p", links, 8);
  App& app = *copy.app;
  auto& s = app.serial;
  copy.open_port();
  for (int c = 0; c < 60; ++c)
    for (int i = 0; i < 8; ++i) app.store.at(c, i) = 1000 + 10 * c + i;
  const std::vector<std::int32_t> before(app.store.graph_data.span().begin(), app.store.graph_data.span().end());
  const auto tables = app.store.time_table_builds;
  struct Case {
    platform::Button* button;
    const char* says;
  };
  for (const Case& k : {Case{&s.serial_live_capture_data, "Capturing replaces the acceleration"},
                        Case{&s.realtime_clear_data_button, "\"Clear data\" sets to 0"},
                        Case{&s.realtime_run_smooth_acc_only, "\"Run smooth filter\" replaces the smoothed acceleration"},
                        Case{&s.realtime_run_median_all_channels, "\"Run median filter\" replaces the acceleration"}}) {
    copy.dialogs.clear();
    copy.dialogs.yes_no_answers.push_back(false);
    k.button->set_enabled(true);
    k.button->click();
    ASSERT_EQ(copy.dialogs.questions().size(), 1u) << k.says;
    EXPECT_EQ(copy.dialogs.questions()[0].rfind(k.says, 0), 0u) << copy.dialogs.questions()[0];
    EXPECT_NE(copy.dialogs.questions()[0].find("of events 1 to 8 of the recording loaded from the file"), std::string::npos);
    EXPECT_TRUE(std::equal(before.begin(), before.end(), app.store.graph_data.span().begin())) << k.says;
    EXPECT_FALSE(app.links.realtime_calibration_running);
  }
  EXPECT_EQ(app.store.time_table_builds, tables);
  // Yes to the capture: it captures over the split, and the card keeps its time table.
  copy.dialogs.yes_no_answers.push_back(true);
  s.serial_live_capture_data.click();
  EXPECT_TRUE(app.links.realtime_calibration_running);
  EXPECT_EQ(app.store.at(CH_ACC_X, 3), 0);
  EXPECT_EQ(app.store.time_table_builds, tables);
}

TEST_F(LinksOpsTest, ClearDataEmptiesTheCaptureAndStartWirelessShowsTheRealtimePage) {
  Copy copy(dir.path() / "p", links, 8);
  App& app = *copy.app;
  auto& s = app.serial;
  s.realtime_set_events_buffer.click();
  EXPECT_TRUE(s.realtime_clear_data_button.enabled());
  for (const int c : realtime_capture_channels()) app.store.at(c, 7) = 5;
  app.store.at(CH_VEDBA, 7) = 9;
  app.links.realtime_calibration_index = 6;
  s.realtime_clear_data_button.click();
  for (const int c : realtime_capture_channels()) EXPECT_EQ(app.store.at(c, 7), 0) << "channel " << c;
  EXPECT_EQ(app.store.at(CH_VEDBA, 7), 9) << "channels the capture does not write are kept";
  EXPECT_EQ(app.links.realtime_calibration_index, 0);

  app.main_window.primary_panel.set_visible(true);
  s.Start_wireless_mode_button.click();
  EXPECT_FALSE(app.main_window.startup_pages_shown());
  EXPECT_EQ(app.main_window.tabControl1.selected_index(), app.main_window.tabControl1.page_index("tab_serial_link"));
}

// A loopback listener on an ephemeral port.
struct Listener {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  int port = 0;
  Listener() {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::listen(fd, 1);
    socklen_t len = sizeof a;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    port = ntohs(a.sin_port);
  }
  ~Listener() { ::close(fd); }
};

TEST_F(LinksOpsTest, TheFeedStartsWithTheLoadAndSendsTheMarkedEventUnderTheLeftLine) {
  Copy copy(dir.path() / "p", links, 100);
  App& app = *copy.app;
  Listener listener;
  app.network.start_network_marked_events_cb.set_checked(true);
  app.network.network_marked_events_port_tb.set_text(std::to_string(listener.port));
  LoopStep* start = find_step(app.mainloop.analysis_setup, "tcp_feed_start");
  ASSERT_TRUE(start && start->run);
  start->run(app);
  ASSERT_TRUE(app.network.marked_events.live());
  const int peer = ::accept(listener.fd, nullptr, nullptr);
  ASSERT_GE(peer, 0);

  app.store.at(CH_MARKED_EVENTS, 25) = 7;
  app.mainloop.Left_extreme_value = 20;
  app.overlay.values_slider_value = 5;
  LoopStep* send = find_step(app.mainloop.per_pass_checks, "tcp_white_line_message");
  ASSERT_TRUE(send && send->run && send->when);
  EXPECT_FALSE(send->when(app)) << "only while the left white line is animated";
  app.overlay.animate_left_white_line = true;
  ASSERT_TRUE(send->when(app));
  send->run(app);
  unsigned char got[2] = {1, 1};
  pollfd p{peer, POLLIN, 0};
  ASSERT_EQ(::poll(&p, 1, 2000), 1);
  EXPECT_EQ(::recv(peer, got, 2, MSG_WAITALL), 2);
  EXPECT_EQ(got[0], 0x37);
  EXPECT_EQ(got[1], 0x00);
  ::close(peer);
}

// Ticking "Send marked events to the network" after a load did nothing until the next load, and no
// link said whether anything was there: each link's page shows its state, and its switch starts
// or stops it at once.
TEST_F(LinksOpsTest, WithNoPeerEachLinkSaysSoAndASwitchTickedAfterALoadStartsItsLink) {
  Copy copy(dir.path() / "p", links, 100);
  App& app = *copy.app;
  NetworkFeedState& n = app.network;
  LoopStep* load = find_step(app.mainloop.analysis_setup, "tcp_feed_start");
  ASSERT_TRUE(load && load->run);
  load->run(app);  // the load, with the box unticked
  EXPECT_EQ(n.network_feed_state_tb.text(), "Off");

  // The marked-event feed: nothing listening, then a listener.
  int nobody = 0;
  {
    Listener gone;
    nobody = gone.port;
  }
  n.network_marked_events_port_tb.set_text(std::to_string(nobody));
  n.start_network_marked_events_cb.set_checked(true);
  EXPECT_FALSE(n.marked_events.live());
  EXPECT_EQ(n.network_feed_state_tb.text().rfind("Nothing listening on 127.0.0.1:" + std::to_string(nobody), 0), 0u)
      << n.network_feed_state_tb.text();
  Listener listener;
  n.network_marked_events_port_tb.set_text(std::to_string(listener.port));
  n.start_network_marked_events_cb.set_checked(false);
  EXPECT_EQ(n.network_feed_state_tb.text(), "Off");
  n.start_network_marked_events_cb.set_checked(true);
  EXPECT_TRUE(n.marked_events.live()) << "the switch starts the feed without another load";
  EXPECT_EQ(n.network_feed_state_tb.text(), "Connected to 127.0.0.1:" + std::to_string(listener.port));
  const int peer = ::accept(listener.fd, nullptr, nullptr);
  EXPECT_GE(peer, 0);
  if (peer >= 0) ::close(peer);
  n.start_network_marked_events_cb.set_checked(false);
  EXPECT_FALSE(n.marked_events.live()) << "unticked, the feed stops";

  // The test client with no server, and its receive before any connection.
  network_socket_open_click(n, app.console, nobody);
  EXPECT_EQ(n.network_client_state_tb.text(), "Nothing listening on 127.0.0.1:" + std::to_string(nobody));
  n.network_socket_receive_button.click();
  EXPECT_EQ(n.network_client_state_tb.text(), "Not connected: press \"Open client\" first");

  // The links between copies: a client with no server says so; the server's switch starts it and
  // a second copy's client switch connects to it.
  PipeLinkState& p = app.pipes;
  p.velm_client.set_checked(true);
  EXPECT_FALSE(p.hCreateClient.is_open());
  EXPECT_NE(p.pipe_link_state_tb.text().find("Client: nothing there"), std::string::npos) << p.pipe_link_state_tb.text();
  p.velm_client.set_checked(false);
  p.velm_primary_server.set_checked(true);
  EXPECT_NE(p.pipe_link_state_tb.text().find("Server: listening, 0 client(s) connected"), std::string::npos)
      << p.pipe_link_state_tb.text();
  Copy other(dir.path() / "q", links, 100);
  other.app->pipes.velm_client.set_checked(true);
  EXPECT_TRUE(other.app->pipes.hCreateClient.is_open());
  EXPECT_NE(other.app->pipes.pipe_link_state_tb.text().find("Client: connected to server 1"), std::string::npos)
      << other.app->pipes.pipe_link_state_tb.text();
  other.app->pipes.velm_client.set_checked(false);
  EXPECT_FALSE(other.app->pipes.hCreateClient.is_open()) << "unticked, the client's link closes";
  p.velm_primary_server.set_checked(false);
  EXPECT_NE(p.pipe_link_state_tb.text().find("Server: off"), std::string::npos);

  // "Listen" over a port that is not open does not stay ticked.
  app.serial.serial_listen_realtime.set_checked(true);
  EXPECT_FALSE(app.serial.serial_listen_realtime.checked());
  EXPECT_FALSE(app.serial.serial_listen_realtime_val);
  EXPECT_EQ(app.serial.serial_received_realtime.text(), kSerialListenWithoutPort);
}

}  // namespace
}  // namespace trevant
