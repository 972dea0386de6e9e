#include "links/tcp_feed.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <thread>

namespace trevant::tcp_feed_test {
namespace {

TEST(MarkedEventMessage, OnlyDigitsLeaveTheProgram) {
  struct Case {
    std::int32_t value;
    bool sent;
    std::uint8_t first;
  };
  for (const Case c : {Case{7, true, 0x37}, Case{0, true, '0'}, Case{9, true, '9'}, Case{10, false, 0},
                       Case{-1, false, 0}, Case{1 << 20, false, 0}}) {
    SCOPED_TRACE(c.value);
    const auto m = marked_event_message(c.value);
    ASSERT_EQ(m.has_value(), c.sent);
    if (m) {
      EXPECT_EQ((*m)[0], c.first);
      EXPECT_EQ((*m)[1], 0);
    }
  }
}

// A listener on an ephemeral loopback port.
struct Listener {
  int fd = -1;
  int port = 0;
  Listener() {
    fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    EXPECT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    EXPECT_EQ(::listen(fd, 1), 0);
    socklen_t len = sizeof a;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    port = ntohs(a.sin_port);
  }
  ~Listener() { close(); }
  void close() {
    if (fd >= 0) ::close(fd);
    fd = -1;
  }
  int accept_within(int ms) {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, ms) != 1) return -1;
    return ::accept(fd, nullptr, nullptr);
  }
};

bool has_line(const platform::Console& c, const std::string& line) {
  return std::find(c.lines().begin(), c.lines().end(), line) != c.lines().end();
}

TEST(MarkedEventFeed, ValueSevenSendsDigitAndZero) {
  Listener listener;
  MarkedEventFeed feed;
  platform::Console console(false);
  tcp_feed_start(feed, true, listener.port, console);
  ASSERT_TRUE(feed.live());
  EXPECT_TRUE(has_line(console, "Start network"));
  EXPECT_TRUE(has_line(console, "Initial network client started"));
  const int peer = listener.accept_within(2000);
  ASSERT_GE(peer, 0);
  tcp_white_line_message(feed, 7, console);
  tcp_white_line_message(feed, 42, console);  // not a digit: nothing leaves
  tcp_white_line_message(feed, 3, console);
  std::uint8_t buf[8] = {};
  std::size_t got = 0;
  while (got < 4) {
    pollfd p{peer, POLLIN, 0};
    ASSERT_EQ(::poll(&p, 1, 2000), 1);
    const auto n = ::recv(peer, buf + got, sizeof buf - got, 0);
    ASSERT_GT(n, 0);
    got += static_cast<std::size_t>(n);
  }
  EXPECT_EQ(got, 4u);
  const std::uint8_t expected[] = {0x37, 0x00, 0x33, 0x00};
  EXPECT_TRUE(std::equal(expected, expected + 4, buf));
  ::close(peer);
}

TEST(MarkedEventFeed, NoListenerTheLoadGoesOnWithTheFeedOff) {
  int port = 0;
  {
    Listener gone;
    port = gone.port;
  }
  MarkedEventFeed feed;
  platform::Console console(false);
  const auto start = std::chrono::steady_clock::now();
  tcp_feed_start(feed, true, port, console);
  EXPECT_LT(std::chrono::steady_clock::now() - start, kMarkedEventFeedConnectLimit + std::chrono::milliseconds(500));
  EXPECT_FALSE(feed.live());
  EXPECT_TRUE(has_line(console, "Network failed to start"));
  EXPECT_TRUE(has_line(console, "Initial network client started"));
  EXPECT_EQ(feed.send(7), FeedSend::NotSent);

  platform::Console unticked(false);
  const auto lines = unticked.lines().size();
  tcp_feed_start(feed, false, port, unticked);
  EXPECT_EQ(unticked.lines().size(), lines);
}

// Closing without reading what the listener had sent made the system reset the connection: of
// 2,000,000 messages counted sent, the last ones never arrived. Every message sent arrives, and
// the listener sees an orderly end, not a reset.
TEST(MarkedEventFeed, EveryMessageSentArrivesBeforeAnOrderlyEnd) {
  Listener listener;
  MarkedEventFeed feed;
  ASSERT_TRUE(feed.connect_loopback(listener.port));
  const int peer = listener.accept_within(2000);
  ASSERT_GE(peer, 0);
  const char chatter[] = "listener says hello";
  ASSERT_EQ(::send(peer, chatter, sizeof chatter, MSG_NOSIGNAL), static_cast<ssize_t>(sizeof chatter));
  std::size_t received = 0;
  int end = -2;  // the last recv: 0 for an orderly end
  int end_error = 0;
  std::thread reader([&] {
    char buf[65536];
    for (;;) {
      const ssize_t n = ::recv(peer, buf, sizeof buf, 0);
      if (n > 0) {
        received += static_cast<std::size_t>(n);
        continue;
      }
      end = static_cast<int>(n);
      end_error = n < 0 ? errno : 0;
      break;
    }
    ::close(peer);
  });
  std::size_t sent = 0;
  for (int i = 0; i < 200000; ++i)
    if (feed.send(i % 10) == FeedSend::Sent) ++sent;
  feed.stop();
  reader.join();
  EXPECT_GT(sent, 0u);
  EXPECT_EQ(received, 2 * sent);
  EXPECT_EQ(end, 0) << std::strerror(end_error);
  EXPECT_FALSE(feed.live());
}

// A slow listener on a small receive buffer, reading about 200 KB/s (talking back after each read
// when `talks`) until the feed stops, then everything left. Returns the bytes it received.
struct SlowListener {
  Listener listener;
  int peer = -1;
  std::atomic<bool> stopped{false};
  std::size_t received = 0;
  std::thread reader;
  void start(bool talks) {
    peer = listener.accept_within(2000);
    ASSERT_GE(peer, 0);
    const int small = 4096;
    ::setsockopt(peer, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
    reader = std::thread([this, talks] {
      char buf[2048];
      for (;;) {
        const ssize_t n = ::recv(peer, buf, sizeof buf, 0);
        if (n <= 0) break;
        received += static_cast<std::size_t>(n);
        if (talks) ::send(peer, "ok", 2, MSG_NOSIGNAL);
        if (!stopped) std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
      ::close(peer);
    });
  }
  void finish() {
    stopped = true;
    reader.join();
  }
};

// A listener reading 200 KB/s that talked back received 39,792 of 300,000 messages, all of them
// counted sent: those still on their way when the feed stopped went with the reset; later 262,726
// to 278,955 of them were counted "not confirmed" and lost, the wait for the listener ending after
// 200 ms while it still read. The feed waits while the listener takes its messages: every message
// counted sent arrives, and none is said to be unconfirmed.
TEST(MarkedEventFeed, ASlowListenerThatTalksBackReceivesEveryMessageCountedSent) {
  SlowListener slow;
  MarkedEventFeed feed;
  ASSERT_TRUE(feed.connect_loopback(slow.listener.port));
  slow.start(true);
  const int attempts = 300000;
  for (int i = 0; i < attempts; ++i) feed.send(i % 10);
  platform::Console console(false);
  tcp_feed_start(feed, false, slow.listener.port, console);  // the next load, without the feed
  slow.finish();
  EXPECT_EQ(feed.sent() + feed.not_sent(), static_cast<std::uint64_t>(attempts)) << "every message counted once";
  EXPECT_GT(feed.sent(), 0u);
  EXPECT_EQ(slow.received / 2, feed.sent()) << "every message counted sent arrived";
  EXPECT_EQ(feed.not_confirmed(), 0u);
  for (const std::string& line : console.lines())
    EXPECT_EQ(line.find("not confirmed"), std::string::npos) << line;
}

// To a slow listener that does not talk back, 300,000 of 300,000 messages arrived and up to
// 279,135 were counted lost: the close, with no input unread, still delivers them. The counts
// add up to what the listener received.
TEST(MarkedEventFeed, ASlowSilentListenerReceivesEveryMessageCountedSent) {
  SlowListener slow;
  MarkedEventFeed feed;
  ASSERT_TRUE(feed.connect_loopback(slow.listener.port));
  slow.start(false);
  const int attempts = 300000;
  for (int i = 0; i < attempts; ++i) feed.send(i % 10);
  platform::Console console(false);
  tcp_feed_start(feed, false, slow.listener.port, console);
  slow.finish();
  EXPECT_EQ(feed.sent() + feed.not_sent(), static_cast<std::uint64_t>(attempts));
  EXPECT_EQ(slow.received / 2, feed.sent()) << "every message counted sent arrived, none counted lost";
  EXPECT_LE(feed.not_confirmed(), feed.sent());
  for (const std::string& line : console.lines()) EXPECT_EQ(line.find("lost"), std::string::npos) << line;
}

// Writing to a listener that had closed raised SIGPIPE, which ends the program.
TEST(MarkedEventFeed, ListenerClosesWithoutSignal) {
  Listener listener;
  MarkedEventFeed feed;
  ASSERT_TRUE(feed.connect_loopback(listener.port));
  const int peer = listener.accept_within(2000);
  ASSERT_GE(peer, 0);
  ::close(peer);
  listener.close();
  platform::Console console(false);
  for (int k = 0; k < 200 && feed.live(); ++k) {
    tcp_white_line_message(feed, 5, console);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_FALSE(feed.live());
  EXPECT_EQ(std::count(console.lines().begin(), console.lines().end(),
                       std::string("Unable to write Marked Events to Netwrk Stream 127.0.0.1")),
            1);
  tcp_white_line_message(feed, 5, console);  // off until the next load: no more lines
  EXPECT_EQ(std::count(console.lines().begin(), console.lines().end(),
                       std::string("Unable to write Marked Events to Netwrk Stream 127.0.0.1")),
            1);
}

}  // namespace
}  // namespace trevant::tcp_feed_test
