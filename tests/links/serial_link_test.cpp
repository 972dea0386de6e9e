#include "links/serial_link.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/channel_table.h"
#include "app/channels.h"
#include "platform/control.h"

namespace trevant {
namespace {

// Short frame with acceleration X = 16 counts per `steps` (0.012 g per step).
std::string frame_line(int temperature_digit, int steps) {
  const int v = steps * 16;
  char acc[5];
  std::snprintf(acc, sizeof acc, "%02X%02X", v & 0xFF, (v >> 8) & 0xFF);
  return std::to_string(temperature_digit) + acc + std::string(20, '0');
}

struct LinkFixture : ::testing::Test {
  platform::ControlRegistry registry;
  SerialLinkState s{registry};
  LinksState links;
  ScriptedSerialPort port;
  std::vector<double> ring_acc = std::vector<double>(300), ring_mag = std::vector<double>(300);
  RealtimeRings rings{ring_acc, ring_mag};
  static constexpr std::int64_t kEvents = 5;
  std::vector<std::int32_t> data = std::vector<std::int32_t>(kNumberOfChannels * kEvents, 0);
  SerialLinkHooks hooks;
  int redraws = 0;
  std::int64_t right_extreme = -1;

  LinkFixture() {
    hooks.channels = [this] { return ChannelBlock{data.data(), kEvents}; };
    hooks.request_redraw = [this] { ++redraws; };
    hooks.follow_view = [this](std::int64_t right, bool) { right_extreme = right; };
    s.realtime_set_events_buffer_tb_val = kEvents;
    s.realtime_smoothing_tb.set_text("1");
  }
  std::int32_t at(int c, std::int64_t i) const { return data[static_cast<std::size_t>(c * kEvents + i)]; }
  void open() { ASSERT_EQ(port.open("ttyS0", kSerialRealtimeBaud), SerialOpenResult::Opened); }
};

TEST_F(LinkFixture, TwoCrlfFramesInOneTickBecomeTwoEvents) {
  open();
  links.realtime_calibration_running = true;
  port.feed(frame_line(1, 1) + "\r\n" + frame_line(2, 2) + "\r\n");
  call_serial_listen_routine(s, links, rings, port, hooks);
  EXPECT_EQ(links.realtime_calibration_index, 2);
  EXPECT_EQ(at(CH_TEMPERATURE, 0), 100);
  EXPECT_EQ(at(CH_TEMPERATURE, 1), 200);
  EXPECT_EQ(at(0, 0), static_cast<std::int32_t>(0.012 * 4096));
  EXPECT_EQ(at(0, 1), static_cast<std::int32_t>(0.024 * 4096));
  EXPECT_EQ(s.serial_received_realtime.text(), frame_line(2, 2));
  EXPECT_EQ(s.serial_live_accx_tb.text(), "0.024");
  EXPECT_EQ(right_extreme, 2);
  EXPECT_FALSE(s.servicing_serial_port);
}

// The six live-value bars were computed and never shown: each is a bar of the realtime page at
// its position, 0.6 g on X at 122 + 31 x 0.6, the axes at rest at their middles.
TEST_F(LinkFixture, TheSixLiveBarsShowTheAveragedValues) {
  open();
  port.feed(frame_line(1, 50) + "\r\n");
  call_serial_listen_routine(s, links, rings, port, hooks);
  EXPECT_EQ(s.realtime_line_accx.value(), 122 + static_cast<int>(31 * 0.6));
  EXPECT_EQ(s.realtime_line_accy.value(), 122);
  EXPECT_EQ(s.realtime_line_magz.value(), 319);
  place_serial_link_page(s);
  for (std::size_t k = 0; k < 6; ++k) EXPECT_TRUE(live_bar(s, k).placement().in_table()) << k;
}

TEST_F(LinkFixture, BadFramesAreDroppedAndAPartialLineWaits) {
  open();
  links.realtime_calibration_running = true;
  port.feed("short\r\n" + std::string(30, 'G') + "\r\n" + frame_line(3, 1) + "\r\n" + frame_line(4, 1));
  call_serial_listen_routine(s, links, rings, port, hooks);
  EXPECT_EQ(links.realtime_calibration_index, 1);
  EXPECT_EQ(at(CH_TEMPERATURE, 0), 300);
  port.feed("\r\n");
  call_serial_listen_routine(s, links, rings, port, hooks);
  EXPECT_EQ(links.realtime_calibration_index, 2);
}

TEST_F(LinkFixture, CaptureStopsAtTheBufferWithoutSliding) {
  open();
  s.realtime_wireless_slide_cb.set_checked(false);
  links.realtime_calibration_running = true;
  s.serial_live_capture_data.set_text("Finish");
  for (int k = 1; k <= 7; ++k) port.feed(frame_line(k, k) + "\r\n");
  call_serial_listen_routine(s, links, rings, port, hooks);
  EXPECT_FALSE(links.realtime_calibration_running);
  EXPECT_EQ(links.realtime_calibration_index, kEvents);
  EXPECT_EQ(at(CH_TEMPERATURE, 4), 500);
  EXPECT_EQ(s.serial_live_capture_data.text(), "Capture data");
  // Further frames only update the read-outs.
  port.feed(frame_line(9, 3) + "\r\n");
  call_serial_listen_routine(s, links, rings, port, hooks);
  EXPECT_EQ(at(CH_TEMPERATURE, 4), 500);
  EXPECT_EQ(s.serial_live_accx_tb.text(), "0.036");
}

TEST_F(LinkFixture, ClosedPortAndUnparsableBoxes) {
  s.realtime_smoothing_tb.set_text("0");
  s.serial_live_magcorx_tb.set_text("1.5");
  s.serial_live_acccory_tb.set_text("0.25");
  double magx = -1;
  hooks.show_live_offsets = [&](double x, double, double) { magx = x; };
  call_serial_listen_routine(s, links, rings, port, hooks);
  EXPECT_EQ(s.serial_received_realtime.text(), "Port not opened");
  EXPECT_EQ(s.realtime_smoothing_tb.text(), "1");
  EXPECT_EQ(s.serial_live_magcorx_tb.text(), "0");
  EXPECT_EQ(s.serial_live_acccory_tb.text(), "0.25");
  EXPECT_EQ(magx, 0);
}

TEST_F(LinkFixture, LinkButtonMessages) {
  serial_send_click(s, port);
  EXPECT_EQ(s.textBox5.text(), "Port not opened");
  EXPECT_EQ(port.waits, 0);

  find_serial_ports(s, port);
  serial_init_button_click(s, port);
  EXPECT_EQ(s.textBox5.text(), "Port opened");
  EXPECT_EQ(port.opened_baud, kSerialLinkBaud);
  EXPECT_FALSE(s.serial_init_button.enabled());
  serial_init_button_click(s, port);
  EXPECT_EQ(s.textBox5.text(), "Port isn't opened");

  port.on_wait = [](ScriptedSerialPort& p) { p.feed("TAG-OK 1.2\r\n"); };
  serial_send_click(s, port);
  EXPECT_EQ(port.written.back(), "2x");
  EXPECT_EQ(s.textBox5.text(), "TAG-OK 1.2");

  serial_close_button_click(s, port);
  EXPECT_EQ(s.textBox5.text(), "Port closed");
  EXPECT_TRUE(s.serial_init_button.enabled());
  port.refuse_open = true;
  serial_init_button_click(s, port);
  EXPECT_EQ(s.textBox5.text(), "UnauthorizedAccess");
}

// A tag that never answered held the interface thread for good.
TEST_F(LinkFixture, LinkWaitsForAReplyWithALimit) {
  open();
  port.on_wait = [](ScriptedSerialPort& p) { p.feed("abc"); };  // a few bytes, never a reply
  const auto start = std::chrono::steady_clock::now();
  serial_send_click(s, port, std::chrono::milliseconds(50));
  EXPECT_EQ(s.textBox5.text(), "Timeout Exception");
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
  // Nothing connected: no byte comes back, and the box says which port stayed silent.
  port.on_wait = [](ScriptedSerialPort&) {};
  port.discard_input();
  serial_send_click(s, port, std::chrono::milliseconds(50));
  EXPECT_EQ(s.textBox5.text().rfind("Timeout Exception: no reply on ", 0), 0u) << s.textBox5.text();
}

// A device sending 10 MB in 3 s made one tick run 72 s: the read loop had no bound and each
// line was erased from the front of the pending bytes. A tick now reads a bounded number of
// lines; the rest waits for the next ticks and none is lost.
TEST_F(LinkFixture, AFastDeviceIsReadOverSeveralTicksWithABoundPerTick) {
  open();
  const int frames = 3 * kSerialRealtimeLinesPerTick + 10;
  std::string flood;
  for (int i = 0; i < frames; ++i) flood += frame_line(i % 10, 1) + "\r\n";
  port.feed(flood);
  int ticks = 0;
  while (port.bytes_to_read() > 0 && ticks < 10) {
    const int before = port.line_reads;
    call_serial_listen_routine(s, links, rings, port, hooks);
    EXPECT_LE(port.line_reads - before, kSerialRealtimeLinesPerTick);
    ++ticks;
  }
  EXPECT_EQ(ticks, 4);
  EXPECT_EQ(port.line_reads, frames);
  EXPECT_TRUE(port.is_open());
}

// Lines handed out one by one from a large buffer come out whole and in order.
TEST(LineBuffer, LinesComeOutInOrderAcrossAppends) {
  LineBuffer b;
  std::vector<std::string> sent, got;
  for (int i = 0; i < 5000; ++i) {
    sent.push_back(std::string(static_cast<std::size_t>(i % 37), 'a' + static_cast<char>(i % 26)));
    b.append(sent.back() + (i % 3 == 0 ? "\r\n" : "\n"));
    if (i % 7 == 0)
      while (auto line = b.take_line()) got.push_back(*line);
  }
  b.append("partial");
  while (auto line = b.take_line()) got.push_back(*line);
  EXPECT_EQ(got, sent);
  EXPECT_EQ(b.size(), 7u);
}

// A device that sends without pause filled memory without limit. The buffer keeps its newest
// lines and counts what it drops; a line whose start was dropped goes whole.
TEST(LineBuffer, PastItsLimitTheOldestLinesGoAndOnlyWholeLinesComeOut) {
  struct Case {
    const char* what;
    std::vector<std::string> appends;
    std::vector<std::string> lines;  // what comes out afterwards
    std::uint64_t dropped;
  };
  const Case cases[] = {
      {"within the limit", {"aaaa\nbbbb\n"}, {"aaaa", "bbbb"}, 0},
      {"the oldest line goes", {"aaaa\nbbbb\n", "cccc\n"}, {"bbbb", "cccc"}, 5},
      {"a cut line goes to its end", {"aaaa\nbbbb\n", "cc\n"}, {"bbbb", "cc"}, 5},
      {"one append longer than the buffer", {"xx\n", "aaaaaa\nbbbbbbbb\ncc\n"}, {"cc"}, 3 + 16},
      {"a line longer than the buffer and what follows", {"aaaaaaaaaaaaa", "aaa\nbb\n"}, {"bb"}, 17},
      {"an endless line", {"aaaaaaaa", "aaaaaaaa", "aaaaaaaa"}, {}, 24},
  };
  for (const Case& k : cases) {
    LineBuffer b(10);
    for (const auto& a : k.appends) b.append(a);
    std::vector<std::string> got;
    while (auto line = b.take_line()) got.push_back(*line);
    EXPECT_EQ(got, k.lines) << k.what;
    EXPECT_EQ(b.dropped(), k.dropped) << k.what;
    EXPECT_LE(b.size(), 10u) << k.what;
  }
}

// A receiver unplugged mid-capture left listening ticked and every read empty, without a word.
TEST_F(LinkFixture, ADeviceThatFailsClosesThePortAndSaysSo) {
  open();
  s.serial_init_button_realtime.set_enabled(false);
  s.serial_listen_realtime.set_checked(true);
  s.serial_listen_realtime_val = true;
  port.feed(frame_line(1, 1) + "\r\n");
  port.failure = "Input/output error";
  call_serial_listen_routine(s, links, rings, port, hooks);
  EXPECT_FALSE(port.is_open());
  EXPECT_EQ(s.serial_received_realtime.text(), "Port closed: Input/output error");
  EXPECT_FALSE(s.serial_listen_realtime.checked());
  EXPECT_FALSE(s.serial_listen_realtime_val);
  EXPECT_TRUE(s.serial_init_button_realtime.enabled());
}

// A device that sent no line ends held the window 2,002 ms in one read, then the port closed with
// "Timeout Exception". The tick now asks the port to wait for nothing: an unfinished line waits
// for a later tick, and one that runs past the longest line is dropped and its bytes show in
// "Dropped (bytes)"; the frames after its line end are read as before.
TEST_F(LinkFixture, ADeviceWithoutLineEndsNeverHoldsTheTickAndItsDroppedBytesShow) {
  open();
  links.realtime_calibration_running = true;
  s.serial_listen_realtime.set_checked(true);
  s.serial_listen_realtime_val = true;
  port.feed(std::string(100, '0'));  // more than a frame, and no line end
  call_serial_listen_routine(s, links, rings, port, hooks);
  EXPECT_TRUE(port.is_open());
  EXPECT_TRUE(s.serial_listen_realtime.checked());
  EXPECT_EQ(s.serial_dropped_realtime.text(), "0");
  port.feed(std::string(kSerialLongestLine, '0'));  // still no line end: no line at all
  call_serial_listen_routine(s, links, rings, port, hooks);
  EXPECT_TRUE(port.is_open());
  EXPECT_EQ(s.serial_dropped_realtime.text(), std::to_string(100 + kSerialLongestLine));
  port.feed("00\r\n" + frame_line(3, 1) + "\r\n");  // the rest of the dropped line, then a frame
  call_serial_listen_routine(s, links, rings, port, hooks);
  EXPECT_EQ(links.realtime_calibration_index, 1);
  EXPECT_EQ(at(CH_TEMPERATURE, 0), 300);
  EXPECT_EQ(s.serial_dropped_realtime.text(), std::to_string(100 + kSerialLongestLine + 4));
  EXPECT_GT(port.line_reads, 0);
  EXPECT_EQ(port.waits, 0);
  EXPECT_EQ(port.longest_wait, kSerialTickWait) << "no read or wait of the tick may outlast a frame";
}

// Bytes that run past the longest line without a line end go up to the next line end, counted.
TEST(LineBuffer, ALineLongerThanTheLongestGoesToItsEnd) {
  struct Case {
    const char* what;
    std::vector<std::string> appends;
    std::vector<std::string> lines;
    std::uint64_t dropped;
  };
  const Case cases[] = {
      {"a line as long as the longest stays", {"aaaaaaaa", "\n"}, {"aaaaaaaa"}, 0},
      {"no line ends at all", {"aaaaa", "aaaaa", "aa"}, {}, 12},
      {"the lines before stay, the long one goes to its end", {"ab\ncccccccccc", "cc\ndd\n"}, {"ab", "dd"}, 13},
  };
  for (const Case& k : cases) {
    LineBuffer b(100, 8);
    for (const auto& a : k.appends) b.append(a);
    std::vector<std::string> got;
    while (auto line = b.take_line()) got.push_back(*line);
    EXPECT_EQ(got, k.lines) << k.what;
    EXPECT_EQ(b.dropped(), k.dropped) << k.what;
  }
}

// A line over the longest whose end came in the same read was handed on whole and not counted
// (39 lines of 5,000 bytes: "Dropped (bytes)" 0). Every line longer than the longest goes,
// counted, however the reads cut it: here the device's bytes cut at each place in two reads.
TEST(ScriptedSerialPort, EveryLineLongerThanTheLongestIsDroppedAndCountedWhereverTheReadsCutIt) {
  const std::string long_line(5000, '7');
  const std::string sent = "before\r\n" + long_line + "\r\nafter\n" + std::string(kSerialLongestLine, '8') + "\nlast\n";
  const std::vector<std::string> kept = {"before", "after", std::string(kSerialLongestLine, '8'), "last"};
  for (std::size_t cut = 0; cut <= sent.size(); ++cut) {
    ScriptedSerialPort port;
    ASSERT_EQ(port.open("ttyS0", kSerialRealtimeBaud), SerialOpenResult::Opened);
    std::vector<std::string> got;
    for (const std::string_view piece : {std::string_view(sent).substr(0, cut), std::string_view(sent).substr(cut)}) {
      port.feed(piece);
      while (auto line = port.read_line(kSerialTickWait)) got.push_back(*line);
    }
    ASSERT_EQ(got, kept) << "cut at " << cut;
    ASSERT_EQ(port.bytes_dropped(), long_line.size() + 2) << "cut at " << cut;
  }
}

TEST_F(LinkFixture, NoPortDisablesTheRealtimeList) {
  port.names.clear();
  find_serial_ports(s, port);
  EXPECT_FALSE(s.Serial_combobox_realtime.enabled());
  EXPECT_FALSE(s.realtime_set_events_buffer.enabled());
}

TEST_F(LinkFixture, RealtimeInitAndClose) {
  find_serial_ports(s, port);
  port.feed("stale bytes");
  serial_init_button_realtime_click(s, port);
  EXPECT_EQ(s.serial_received_realtime.text(), "Port opened");
  EXPECT_EQ(port.opened_baud, kSerialRealtimeBaud);
  EXPECT_EQ(port.bytes_to_read(), 0u);
  s.serial_listen_realtime.set_checked(true);
  serial_listen_realtime_changed(s, port);
  EXPECT_TRUE(s.serial_listen_realtime_val);
  serial_close_button_realtime_click(s, port);
  EXPECT_EQ(s.serial_received_realtime.text(), "Port closed");
  EXPECT_FALSE(s.serial_listen_realtime.checked());
}

}  // namespace
}  // namespace trevant
