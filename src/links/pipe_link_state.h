// Controls and working state of the link between running copies of the program (pipe_link.h).
// The servers and connections are made once, at the first load that asks for them, and closed
// when the program ends; later loads only add what a newly ticked box asks for.
#pragma once

#include <array>
#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "links/pipe_link.h"
#include "platform/control.h"

namespace trevant {

struct PipeLinkState {
  explicit PipeLinkState(platform::ControlRegistry& r);

  platform::CheckBox velm_primary_server;  // "VELM Server"
  platform::CheckBox velm_client;          // "VELM Client #"
  platform::TextBox textBox19;             // the client number, 1 to 4
  platform::CheckBox transmit_live_cb;     // "Live": stream the view whenever it changes
  platform::Button transmit_data_button;   // "Transmit data"
  platform::TextBox pipe_link_state_tb;    // what the links are doing now, in words

  // The private folder of the sockets; empty until the first set-up found it (or when it could
  // not be made private).
  std::filesystem::path folder;
  bool folder_tried = false;
  // Primary: the servers "limits-1" to "limits-4" and the clients connected to each.
  std::array<LocalServer, kPipeClients> limits_servers;
  std::array<std::vector<LimitsPeer>, kPipeClients> limits_peers;
  // Client: the connection to the primary's "limits-n".
  LocalConnection hCreateClient;
  std::string client_error;  // why the last connection failed (empty: it did not)
  // Every copy: its event stream and the readers connected to it.
  LocalServer hCreateNamedPipe;
  std::vector<LocalConnection> stream_readers;
  // What one view change may wait for all the peers together (tests shorten it).
  std::chrono::milliseconds frame_budget = kPipeFrameBudget;
};

// The links' state in words: the server (listening, its clients), the client (connected to which
// server, or nothing there and why) and this copy's event stream (its readers).
std::string pipe_link_state_text(const PipeLinkState& s);
// Writes it into `pipe_link_state_tb`.
void show_pipe_link_state(PipeLinkState& s);

// Places the controls on the Network in/out page.
void place_pipe_link_controls(PipeLinkState& s);

}  // namespace trevant
