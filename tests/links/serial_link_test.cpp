#include "links/serial_link.h"

#include <gtest/gtest.h>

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
