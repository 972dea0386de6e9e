/*
 * Holds the network page's controls and the raw descriptors of the marked-event feed, its test
 * client and its test server, all on the IPv4 loopback address. The constructor registers each
 * control with its default text and makes the three state boxes read-only. The click handlers
 * open, use and close the descriptors and report each outcome in those boxes and on the console.
 * The feed itself starts through the tcp_feed_start overload on `marked_events`, with the port
 * taken from the port box and corrected there, and the destructor closes whichever descriptors are
 * still open.
 */
#include "links/network_feed_state.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <string>

#include "platform/text.h"

namespace trevant {
namespace {

constexpr platform::Colour kLime{0, 255, 0};
constexpr platform::Colour kGainsboro{220, 220, 220};

// Resets to -1 so a second close does nothing; the handlers treat -1 as closed.
void close_fd(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

sockaddr_in loopback(int port) {
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<std::uint16_t>(port));
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return a;
}

}  // namespace

NetworkFeedState::NetworkFeedState(platform::ControlRegistry& r)
    : start_network_marked_events_cb(r, "start_network_marked_events_cb", "Send marked events to the network"),
      network_marked_events_port_tb(r, "network_marked_events_port_tb", "5555"),
      network_socket_open_button(r, "network_socket_open_button", "Open client"),
      network_socket_close_button(r, "network_socket_close_button", "Close client"),
      network_socket_receive_button(r, "network_socket_receive_button", "Receive data"),
      network_socket_transmit_button(r, "network_socket_transmit_button", "Transmit data"),
      network_server_open_button(r, "network_server_open_button", "Open server"),
      network_server_close_button(r, "network_server_close_button", "Close server"),
      network_feed_state_tb(r, "network_feed_state_tb", "Off"),
      network_client_state_tb(r, "network_client_state_tb", "Not connected"),
      network_server_state_tb(r, "network_server_state_tb", "Not listening") {
  // Each control's tool tip is its own registry name.
  for (platform::Control* c : std::initializer_list<platform::Control*>{
           &start_network_marked_events_cb, &network_marked_events_port_tb, &network_socket_open_button,
           &network_socket_close_button, &network_socket_receive_button, &network_socket_transmit_button,
           &network_server_open_button, &network_server_close_button})
    c->set_tool_tip(c->name());
  for (platform::TextBox* t : {&network_feed_state_tb, &network_client_state_tb, &network_server_state_tb}) {
    t->set_tool_tip(t->name());
    t->set_read_only(true);
  }
}

NetworkFeedState::~NetworkFeedState() {
  close_fd(network_socket);
  close_fd(server_to_client);
  close_fd(network_server);
}

// Text that does not parse or lies outside 1..65535 falls back to kMarkedEventFeedPort, and the
// box is rewritten either way, e.g. "70000" is replaced by the default.
int network_feed_port(NetworkFeedState& s) {
  auto port = platform::parse_int(s.network_marked_events_port_tb.text());
  if (!port || *port < 1 || *port > 65535) port = kMarkedEventFeedPort;
  s.network_marked_events_port_tb.set_text(std::to_string(*port));
  return *port;
}

// Port and checkbox are saved on `s` before the feed starts, so show_feed_state can name them
// afterwards.
void tcp_feed_start(NetworkFeedState& s, platform::Console& console) {
  s.feed_port = network_feed_port(s);
  s.feed_tried = s.start_network_marked_events_cb.checked();
  tcp_feed_start(s.marked_events, s.feed_tried, s.feed_port, console);
  show_feed_state(s);
}

// Three texts: live gives "Connected", ticked but not live gives "Nothing listening", and anything
// else gives "Off".
void show_feed_state(NetworkFeedState& s) {
  const std::string where = "127.0.0.1:" + std::to_string(s.feed_port);
  std::string text = "Off";
  if (s.marked_events.live()) text = "Connected to " + where;
  else if (s.feed_tried) text = "Nothing listening on " + where + " (the feed is off; tick the box again to retry)";
  s.network_feed_state_tb.set_text(text);
}

void network_socket_open_click(NetworkFeedState& s, platform::Console& console, int port) {
  // A second open while connected does nothing, so the open descriptor is not leaked.
  if (s.network_server_connected) return;
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    s.network_client_state_tb.set_text(std::string("No socket: ") + std::strerror(errno));
    return;
  }
  const auto a = loopback(port);
  bool ok = ::connect(fd, reinterpret_cast<const sockaddr*>(&a), sizeof a) == 0;
  // The non-blocking connect may still be pending; it waits up to kMarkedEventFeedConnectLimit for
  // writability, and SO_ERROR then tells success from a refusal.
  if (!ok && errno == EINPROGRESS) {
    pollfd p{fd, POLLOUT, 0};
    int error = 0;
    socklen_t len = sizeof error;
    ok = ::poll(&p, 1, static_cast<int>(kMarkedEventFeedConnectLimit.count())) == 1 &&
         ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &len) == 0 && error == 0;
  }
  const std::string where = "127.0.0.1:" + std::to_string(port);
  if (!ok) {
    ::close(fd);
    s.network_client_state_tb.set_text("Nothing listening on " + where);
    return;
  }
  s.network_socket = fd;
  s.network_server_connected = true;
  s.network_socket_open_button.set_back_colour(kLime);
  s.network_client_state_tb.set_text("Connected to " + where);
  console.write_line("Connected ");
}

void network_socket_close_click(NetworkFeedState& s) {
  // Only a connection opened by the open button is closed here; the flag guards against a double
  // close.
  if (!s.network_server_connected) return;
  s.network_server_connected = false;
  close_fd(s.network_socket);
  s.network_socket_open_button.set_back_colour(kGainsboro);
  s.network_client_state_tb.set_text("Not connected");
}

// Returns the number of bytes read, at most 14, and 0 when not connected, on timeout, on end of
// stream or on error; the bytes themselves stay in the local buffer.
int network_socket_receive_click(NetworkFeedState& s, std::chrono::milliseconds limit) {
  if (s.network_socket < 0) {
    s.network_client_state_tb.set_text("Not connected: press \"Open client\" first");
    return 0;
  }
  pollfd p{s.network_socket, POLLIN, 0};
  if (::poll(&p, 1, static_cast<int>(limit.count())) != 1) {
    s.network_client_state_tb.set_text("Connected; nothing received within " + std::to_string(limit.count()) + " ms");
    return 0;
  }
  char buf[14];
  const auto n = ::recv(s.network_socket, buf, sizeof buf, MSG_DONTWAIT);
  // recv returning 0 after a readable poll is end of stream.
  if (n == 0) {
    // The server closed its side: the client is closed as well.
    network_socket_close_click(s);
    s.network_client_state_tb.set_text("The server closed the connection");
    return 0;
  }
  s.network_client_state_tb.set_text(n > 0 ? "Connected; received " + std::to_string(n) + " bytes"
                                           : std::string("Receive failed: ") + std::strerror(errno));
  return n > 0 ? static_cast<int>(n) : 0;
}

void network_server_open_click(NetworkFeedState& s, platform::Console& console, int port,
                               std::chrono::milliseconds limit) {
  // Opening again first drops the previous server and its client.
  close_fd(s.server_to_client);
  close_fd(s.network_server);
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  const auto a = loopback(port);
  const int one = 1;
  // SO_REUSEADDR lets the port be bound again while an earlier connection on it lingers. The
  // socket is blocking, so this handler holds the caller up to `limit` waiting for a client.
  if (fd < 0 || ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one) != 0 ||
      ::bind(fd, reinterpret_cast<const sockaddr*>(&a), sizeof a) != 0 || ::listen(fd, 1) != 0) {
    const std::string why = std::strerror(errno);
    console.write_line("SocketException: " + why);
    s.network_server_state_tb.set_text("Could not listen on 127.0.0.1:" + std::to_string(port) + ": " + why);
    if (fd >= 0) ::close(fd);
    return;
  }
  s.network_server = fd;
  console.write_line("Waiting for a connection... ");
  pollfd p{fd, POLLIN, 0};
  // On timeout the listening socket stays open in network_server until the next open or close.
  if (::poll(&p, 1, static_cast<int>(limit.count())) != 1) {
    console.write_line("SocketException: no client connected within " + std::to_string(limit.count()) + " ms");
    s.network_server_state_tb.set_text("Listening on 127.0.0.1:" + std::to_string(port) + "; no client came within " +
                                       std::to_string(limit.count()) + " ms");
    return;
  }
  s.server_to_client = ::accept4(fd, nullptr, nullptr, SOCK_CLOEXEC);
  if (s.server_to_client < 0) {
    const std::string why = std::strerror(errno);
    console.write_line("SocketException: " + why);
    s.network_server_state_tb.set_text("Listening on 127.0.0.1:" + std::to_string(port) + "; accept failed: " + why);
    return;
  }
  s.network_server_state_tb.set_text("Listening on 127.0.0.1:" + std::to_string(port) + "; a client is connected");
  // Splits the limit into seconds and microseconds, e.g. 2500 ms gives 2 s and 500000 µs as the
  // accepted socket's receive timeout.
  timeval receive_limit{static_cast<time_t>(limit.count() / 1000),
                        static_cast<suseconds_t>((limit.count() % 1000) * 1000)};
  ::setsockopt(s.server_to_client, SOL_SOCKET, SO_RCVTIMEO, &receive_limit, sizeof receive_limit);
  console.write_line("Connected!");
}

void network_server_close_click(NetworkFeedState& s, platform::Console& console) {
  // Closes both descriptors whether or not they were open and resets the state text.
  close_fd(s.server_to_client);
  close_fd(s.network_server);
  console.write_line("Server closed");
  s.network_server_state_tb.set_text("Not listening");
}

void place_network_page(NetworkFeedState& s) {
  const std::string feed = "Marked-event feed";
  const std::string client = "Test client (port 5556)";
  const std::string server = "Test server (port 5556)";
  // Groups the page's controls under three titles; each entry gives a control, its label, its
  // group title and a row number within that group.
  platform::place_rows("tab_network", {
      {&s.start_network_marked_events_cb, "", feed, 0},
      {&s.network_marked_events_port_tb, "Port", feed, 1},
      {&s.network_feed_state_tb, "State", feed, 2},
      {&s.network_socket_open_button, "", client, 0},
      {&s.network_socket_close_button, "", client, 0},
      {&s.network_socket_receive_button, "", client, 1},
      {&s.network_socket_transmit_button, "", client, 1},
      {&s.network_client_state_tb, "State", client, 2},
      {&s.network_server_open_button, "", server, 0},
      {&s.network_server_close_button, "", server, 0},
      {&s.network_server_state_tb, "State", server, 1},
  });
}

}  // namespace trevant
