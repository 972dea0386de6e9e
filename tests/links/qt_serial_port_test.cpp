// The port on a real device: a pseudo-terminal pair stands in for the receiver. Frames go into
// the master; the port opens the slave.
#include "links/qt_serial_port.h"

#include <gtest/gtest.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <fcntl.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <thread>

#include "links/serial_link.h"
#include "links/serial_timer.h"
#include "platform/control.h"

// After the headers above: Qt's keyword macros would clash with their signal names.
#include <QCoreApplication>

namespace trevant {
namespace {

struct PtyFixture : ::testing::Test {
  int master = -1, slave = -1;
  std::string slave_name;
  static void SetUpTestSuite() {
    static int argc = 1;
    static char name[] = "test_links";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance()) static QCoreApplication app(argc, argv);
  }
  void SetUp() override {
    char path[256] = {};
    ASSERT_EQ(openpty(&master, &slave, path, nullptr, nullptr), 0);
    termios t{};
    tcgetattr(slave, &t);
    cfmakeraw(&t);
    tcsetattr(slave, TCSANOW, &t);
    slave_name = path;
  }
  void TearDown() override {
    if (slave >= 0) close(slave);
    if (master >= 0) close(master);
  }
  void send(const std::string& bytes) {
    ASSERT_EQ(write(master, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
};

TEST_F(PtyFixture, FramesArriveAsLines) {
  QtSerialPort port;
  ASSERT_EQ(port.open(slave_name, kSerialRealtimeBaud), SerialOpenResult::Opened);
  EXPECT_EQ(port.open(slave_name, kSerialRealtimeBaud), SerialOpenResult::AlreadyOpen);
  platform::ControlRegistry registry;
  SerialLinkState s{registry};
  LinksState links;
  std::vector<std::int32_t> data(171 * 4, 0);
  SerialLinkHooks hooks;
  std::vector<double> ring_acc(300), ring_mag(300);
  hooks.channels = [&] { return ChannelBlock{data.data(), 4}; };
  s.realtime_set_events_buffer_tb_val = 4;
  links.realtime_calibration_running = true;
  const std::string frame = "0100000000000000000000000";
  send(frame + "\r\n" + "5" + frame.substr(1) + "\r\n");
  ASSERT_TRUE(port.wait_for_bytes(std::chrono::milliseconds(2000)));
  for (int k = 0; k < 20 && port.bytes_to_read() < 54; ++k) port.wait_for_bytes(std::chrono::milliseconds(100));
  call_serial_listen_routine(s, links, RealtimeRings{ring_acc, ring_mag}, port, hooks);
  EXPECT_EQ(links.realtime_calibration_index, 2);
  EXPECT_EQ(data[6 * 4 + 1], 500);  // the temperature channel of the second event
  port.close();
  EXPECT_FALSE(port.is_open());
}

TEST_F(PtyFixture, ReadLineTimesOutAndKeepsThePartialLine) {
  QtSerialPort port;
  ASSERT_EQ(port.open(slave_name, kSerialLinkBaud), SerialOpenResult::Opened);
  send("partial");
  EXPECT_FALSE(port.read_line(std::chrono::milliseconds(100)).has_value());
  // A read waits for the rest of its line within its limit: the rest comes from another thread a
  // moment after the read starts.
  std::thread rest([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    send(" reply\n");
  });
  const auto line = port.read_line(std::chrono::milliseconds(5000));
  rest.join();
  ASSERT_TRUE(line);
  EXPECT_EQ(*line, "partial reply");
  // The link writes its request as one line.
  ASSERT_TRUE(port.write_line("2x"));
  char buf[8] = {};
  ASSERT_EQ(read(master, buf, 3), 3);
  EXPECT_EQ(std::string(buf, 3), "2x\n");
}

TEST_F(PtyFixture, MissingPortFailsWithoutExit) {
  QtSerialPort port;
  EXPECT_EQ(port.open("/nonexistent/ttyNone", kSerialRealtimeBaud), SerialOpenResult::Failed);
  EXPECT_FALSE(port.is_open());
  EXPECT_EQ(port.bytes_to_read(), 0u);
}

// A device that floods grew the port's buffer by 40 MB a second: every tick took in all waiting
// bytes and handed out 256 lines. Now the port reads the device only as its lines are taken.
TEST_F(PtyFixture, AFloodingDeviceKeepsWhatThePortHoldsBoundedAndEveryTickReturns) {
  QtSerialPort port;
  ASSERT_EQ(port.open(slave_name, kSerialRealtimeBaud), SerialOpenResult::Opened);
  platform::ControlRegistry registry;
  SerialLinkState s{registry};
  LinksState links;
  std::vector<double> ring_acc(300), ring_mag(300);
  SerialLinkHooks hooks;
  std::string burst;
  for (int i = 0; i < 2000; ++i) burst += "0100000000000000000000000\r\n";
  fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
  std::atomic<bool> stop{false};
  std::atomic<std::uint64_t> sent{0};
  std::thread device([&] {
    std::size_t at = 0;
    while (!stop) {
      const ssize_t n = write(master, burst.data() + at, burst.size() - at);
      if (n > 0) {
        sent += static_cast<std::uint64_t>(n);
        at = (at + static_cast<std::size_t>(n)) % burst.size();
      } else if (errno == EAGAIN) {
        std::this_thread::sleep_for(std::chrono::microseconds(200));
      } else {
        break;
      }
    }
  });
  std::size_t most_held = 0;
  int ticks = 0;
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  while (std::chrono::steady_clock::now() < end) {
    call_serial_listen_routine(s, links, RealtimeRings{ring_acc, ring_mag}, port, hooks);
    ++ticks;
    // Between ticks the event loop runs and Qt takes in what the device sends.
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    most_held = std::max(most_held, port.bytes_held());
  }
  stop = true;
  device.join();
  EXPECT_TRUE(port.is_open()) << s.serial_received_realtime.text();
  EXPECT_GT(sent.load(), 2 * kSerialDeviceChunk) << "the device sent more than the port keeps";
  // Below one chunk the port reads one more; Qt's buffer holds at most one more.
  EXPECT_LE(most_held, 3 * kSerialDeviceChunk) << "after " << ticks << " ticks";
  EXPECT_EQ(s.serial_received_realtime.text(), "0100000000000000000000000") << "whole lines were read";
}

// A device that sent no line ends held the window 2,002 ms in one read and then closed the port.
// On a real port the tick now returns with the port open and shows the bytes it dropped.
TEST_F(PtyFixture, ADeviceWithoutLineEndsKeepsThePortOpenAndShowsWhatWasDropped) {
  QtSerialPort port;
  ASSERT_EQ(port.open(slave_name, kSerialRealtimeBaud), SerialOpenResult::Opened);
  platform::ControlRegistry registry;
  SerialLinkState s{registry};
  LinksState links;
  std::vector<double> ring_acc(300), ring_mag(300);
  SerialLinkHooks hooks;
  send(std::string(kSerialLongestLine + 1000, '0'));
  for (int tick = 0; tick < 50 && port.bytes_dropped() == 0; ++tick) {
    call_serial_listen_routine(s, links, RealtimeRings{ring_acc, ring_mag}, port, hooks);
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  }
  call_serial_listen_routine(s, links, RealtimeRings{ring_acc, ring_mag}, port, hooks);
  EXPECT_TRUE(port.is_open()) << s.serial_received_realtime.text();
  EXPECT_GT(port.bytes_dropped(), kSerialLongestLine);
  EXPECT_EQ(s.serial_dropped_realtime.text(), std::to_string(port.bytes_dropped()));
  // Opened again, the count starts again.
  port.close();
  ASSERT_EQ(port.open(slave_name, kSerialRealtimeBaud), SerialOpenResult::Opened);
  EXPECT_EQ(port.bytes_dropped(), 0u);
}

void run_events_for(std::chrono::milliseconds t) {
  const auto end = std::chrono::steady_clock::now() + t;
  while (std::chrono::steady_clock::now() < end) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

TEST_F(PtyFixture, TheTickTimerRunsOnlyWhileListeningOnAnOpenPort) {
  QtSerialPort port;
  bool listening = false;
  int ticks = 0;
  SerialListenTimer timer([&] { ++ticks; }, [&] { return listening && port.is_open(); });
  timer.update();
  EXPECT_FALSE(timer.active()) << "an idle program has no timer running";
  listening = true;
  timer.update();
  EXPECT_FALSE(timer.active()) << "the port is closed";
  ASSERT_EQ(port.open(slave_name, kSerialRealtimeBaud), SerialOpenResult::Opened);
  timer.update();
  EXPECT_TRUE(timer.active());
  // Until the first tick, within seconds.
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (ticks == 0 && std::chrono::steady_clock::now() < end)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  EXPECT_GT(ticks, 0);
  port.close();
  const auto stop_by = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (timer.active() && std::chrono::steady_clock::now() < stop_by)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  EXPECT_FALSE(timer.active()) << "the tick after the port closed stops the timer";
  const int after = ticks;
  run_events_for(std::chrono::milliseconds(40));
  EXPECT_EQ(ticks, after);
}

}  // namespace
}  // namespace trevant
