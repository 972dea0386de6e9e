/*
 * Builds the controls of the links between program copies, describes the links' state in a
 * read-only box and places the controls on the network page. The text is built from the ticked
 * boxes and from the servers, peers and connections held in PipeLinkState, so show_pipe_link_state
 * must be called again whenever they change.
 */
#include "links/pipe_link_state.h"

#include <initializer_list>

namespace trevant {

PipeLinkState::PipeLinkState(platform::ControlRegistry& r)
    : velm_primary_server(r, "velm_primary_server", "VELM Server"),
      velm_client(r, "velm_client", "VELM Client #"),
      textBox19(r, "textBox19", "1"),
      transmit_live_cb(r, "transmit_live_cb", "Live"),
      transmit_data_button(r, "transmit_data_button", "Transmit data"),
      pipe_link_state_tb(r, "pipe_link_state_tb") {
  // Each control's tool tip is its own name.
  for (platform::Control* c : std::initializer_list<platform::Control*>{
           &velm_primary_server, &velm_client, &textBox19, &transmit_live_cb, &transmit_data_button, &pipe_link_state_tb})
    c->set_tool_tip(c->name());
  pipe_link_state_tb.set_read_only(true);
  show_pipe_link_state(*this);
}

std::string pipe_link_state_text(const PipeLinkState& s) {
  std::string server = "Server: off";
  if (s.velm_primary_server.checked()) {
    std::size_t listening = 0, clients = 0;
    // Peers are counted only for servers that listen. Servers 1 and 3 listening with 2 and 1 peers
    // give "listening, 3 client(s) connected".
    for (std::size_t k = 0; k < s.limits_servers.size(); ++k)
      if (s.limits_servers[k].listening()) {
        ++listening;
        clients += s.limits_peers[k].size();
      }
    server = listening == 0 ? std::string("Server: not listening (starts with the next load)")
                            : "Server: listening, " + std::to_string(clients) + " client(s) connected";
  }
  std::string client = "Client: off";
  if (s.velm_client.checked()) {
    // The server number shown is the box's current text, as typed.
    if (s.hCreateClient.is_open()) client = "Client: connected to server " + s.textBox19.text();
    else if (!s.client_error.empty()) client = "Client: nothing there (" + s.client_error + ")";
    else client = "Client: not connected (connects with the next load)";
  }
  const std::string stream = s.hCreateNamedPipe.listening()
                                 ? "Event stream: " + std::to_string(s.stream_readers.size()) + " reader(s)"
                                 : std::string("Event stream: not open");
  return server + "; " + client + "; " + stream;
}

void show_pipe_link_state(PipeLinkState& s) { s.pipe_link_state_tb.set_text(pipe_link_state_text(s)); }

void place_pipe_link_controls(PipeLinkState& s) {
  const std::string group = "Links between program copies";
  // Four rows in one group: the client box shares row 1 with its number, and Live shares row 2
  // with Transmit.
  platform::place_rows("tab_network", {
      {&s.velm_primary_server, "", group, 0},
      {&s.velm_client, "", group, 1},
      {&s.textBox19, "Client number (1-4)", group, 1},
      {&s.transmit_live_cb, "", group, 2},
      {&s.transmit_data_button, "", group, 2},
      {&s.pipe_link_state_tb, "State", group, 3},
  });
}

}  // namespace trevant
