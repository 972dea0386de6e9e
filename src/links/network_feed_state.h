// Controls and working state of the marked-event feed and of the test client and server of the
// "Network in/out" page.
#pragma once

#include <chrono>

#include "links/tcp_feed.h"
#include "platform/console.h"
#include "platform/control.h"

namespace trevant {

inline constexpr int kNetworkTestPort = 5556;
inline constexpr std::chrono::milliseconds kNetworkTestLimit{5000};  // accept and receive

struct NetworkFeedState {
  explicit NetworkFeedState(platform::ControlRegistry& r);
  ~NetworkFeedState();  // closes the test sockets
  NetworkFeedState(const NetworkFeedState&) = delete;
  NetworkFeedState& operator=(const NetworkFeedState&) = delete;

  platform::CheckBox start_network_marked_events_cb;  // read when a load starts
  platform::TextBox network_marked_events_port_tb;   // the feed's port, "5555"
  platform::Button network_socket_open_button;       // "Open client"
  platform::Button network_socket_close_button;      // "Close client"
  platform::Button network_socket_receive_button;    // "Receive data"
  platform::Button network_socket_transmit_button;   // "Transmit data"
  platform::Button network_server_open_button;       // "Open server"
  platform::Button network_server_close_button;      // "Close server"
  // What each link is doing now, in words: connected to what, or nothing there.
  platform::TextBox network_feed_state_tb;
  platform::TextBox network_client_state_tb;
  platform::TextBox network_server_state_tb;

  MarkedEventFeed marked_events;   // the feed; live while `slide_network_server` would be set
  bool feed_tried = false;         // a start was asked for since the feed was last switched off
  int feed_port = kMarkedEventFeedPort;  // the port of the last start
  bool network_server_connected = false;
  int network_socket = -1;   // the test client
  int network_server = -1;   // the test listener
  int server_to_client = -1; // the client the test server accepted
};

// The feed's port from its box: 5555 when it does not parse or is outside 1..65535 (written back).
int network_feed_port(NetworkFeedState& s);

// The main loop's set-up of a load, and the feed's switch "Send marked events to the network"
// when it changes: the feed of before stops and, while the box is ticked, connects again.
void tcp_feed_start(NetworkFeedState& s, platform::Console& console);
// Writes the feed's state into its box: connected to what, nothing listening, or off.
void show_feed_state(NetworkFeedState& s);

// Test client on the loopback address, port `port` (5556).
void network_socket_open_click(NetworkFeedState& s, platform::Console& console, int port = kNetworkTestPort);
void network_socket_close_click(NetworkFeedState& s);
// Reads up to 14 bytes and drops them; waits at most `limit`. Returns the bytes read.
int network_socket_receive_click(NetworkFeedState& s, std::chrono::milliseconds limit = kNetworkTestLimit);

// Test server: listens on the loopback port and waits at most `limit` for one client.
void network_server_open_click(NetworkFeedState& s, platform::Console& console, int port = kNetworkTestPort,
                               std::chrono::milliseconds limit = kNetworkTestLimit);
void network_server_close_click(NetworkFeedState& s, platform::Console& console);

void place_network_page(NetworkFeedState& s);

}  // namespace trevant
