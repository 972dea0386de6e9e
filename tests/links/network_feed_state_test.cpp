/*
 * Tests the network feed's port setting, its start switch and its test link. The port box is read
 * with a fallback to 5555 and then rewritten to the port in use. Starting the feed with its box
 * unticked leaves it off. The test server and client connect on loopback, and each of their waits
 * is bounded by a limit the caller passes. Results are checked through the console's lines, the
 * state's fields and the button colour.
 */
#include "links/network_feed_state.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <thread>

namespace trevant::network_feed_state_test {
namespace {

// Matches whole lines exactly, so a line that only contains the text does not count.
bool has_line(const platform::Console& c, const std::string& line) {
  return std::find(c.lines().begin(), c.lines().end(), line) != c.lines().end();
}

// A loopback port nobody listens on (bound, read and released).
int free_port() {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  // Left zeroed, sin_port is 0, so bind lets the kernel pick a free port, which getsockname reads
  // back before the socket is closed.
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
  socklen_t len = sizeof a;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
  ::close(fd);
  return ntohs(a.sin_port);
}

TEST(NetworkFeed, PortSettingFallsBackTo5555) {
  platform::ControlRegistry registry;
  NetworkFeedState s(registry);
  // Non-numbers, zero, negatives and 70000 all give 5555, and the box is expected to read back the
  // port used, so "x" becomes "5555".
  for (const auto& [text, port] : std::initializer_list<std::pair<const char*, int>>{
           {"5555", 5555}, {"6000", 6000}, {"x", 5555}, {"0", 5555}, {"70000", 5555}, {"-1", 5555}}) {
    SCOPED_TRACE(text);
    s.network_marked_events_port_tb.set_text(text);
    EXPECT_EQ(network_feed_port(s), port);
    EXPECT_EQ(s.network_marked_events_port_tb.text(), std::to_string(port));
  }
}

TEST(NetworkFeed, UntickedLoadLeavesTheFeedOff) {
  platform::ControlRegistry registry;
  NetworkFeedState s(registry);
  platform::Console console(false);
  // The box is never ticked here, so nothing starts and no "Start network" line is written.
  tcp_feed_start(s, console);
  EXPECT_FALSE(s.marked_events.live());
  EXPECT_FALSE(has_line(console, "Start network"));
}

// The test server waited for a client without limit (and for a key on an error).
TEST(NetworkTestLink, ServerAndClientWithLimits) {
  platform::ControlRegistry registry;
  NetworkFeedState server(registry), client(registry);
  platform::Console console(false);
  const int port = free_port();

  const auto start = std::chrono::steady_clock::now();
  // With no client, the 50 ms limit must end the wait; the 2 s bound only catches a hang.
  network_server_open_click(server, console, port, std::chrono::milliseconds(50));
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
  EXPECT_TRUE(has_line(console, "Waiting for a connection... "));
  EXPECT_FALSE(has_line(console, "Connected!"));
  network_server_close_click(server, console);
  EXPECT_TRUE(has_line(console, "Server closed"));

  std::thread connector([&] {
    // The delay lets the server below reach its wait before the client connects; the server's 3000
    // ms limit covers the delay.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    network_socket_open_click(client, console, port);
  });
  network_server_open_click(server, console, port, std::chrono::milliseconds(3000));
  connector.join();
  EXPECT_TRUE(has_line(console, "Connected!"));
  EXPECT_TRUE(has_line(console, "Connected "));
  ASSERT_TRUE(client.network_server_connected);
  EXPECT_EQ(client.network_socket_open_button.back_colour(), (platform::Colour{0, 255, 0}));

  // Receive: nothing sent returns within the limit; 20 bytes sent give 14.
  EXPECT_EQ(network_socket_receive_click(client, std::chrono::milliseconds(50)), 0);
  const std::string bytes(20, 'a');
  // MSG_NOSIGNAL makes a closed peer give an error return instead of a SIGPIPE.
  ASSERT_EQ(::send(server.server_to_client, bytes.data(), bytes.size(), MSG_NOSIGNAL), 20);
  EXPECT_EQ(network_socket_receive_click(client, std::chrono::milliseconds(2000)), 14);

  network_socket_close_click(client);
  EXPECT_FALSE(client.network_server_connected);
  EXPECT_EQ(client.network_socket, -1);
}

TEST(NetworkTestLink, ClientWithoutServerStaysDisconnected) {
  platform::ControlRegistry registry;
  NetworkFeedState s(registry);
  platform::Console console(false);
  // Nothing listens on this port, so the connect fails and the state stays disconnected.
  network_socket_open_click(s, console, free_port());
  EXPECT_FALSE(s.network_server_connected);
  EXPECT_FALSE(has_line(console, "Connected "));
}

}  // namespace
}  // namespace trevant::network_feed_state_test
