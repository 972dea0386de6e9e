#include "links/pipe_link_state.h"

#include <initializer_list>

namespace trevant {

PipeLinkState::PipeLinkState(platform::ControlRegistry& r)
    : velm_primary_server(r, "velm_primary_server", "VELM Server"),
      velm_client(r, "velm_client", "VELM Client #"),
      textBox19(r, "textBox19", "1"),
      transmit_live_cb(r, "transmit_live_cb", "Live"),
      transmit_data_button(r, "transmit_data_button", "Transmit data") {
  for (platform::Control* c : std::initializer_list<platform::Control*>{
           &velm_primary_server, &velm_client, &textBox19, &transmit_live_cb, &transmit_data_button})
    c->set_tool_tip(c->name());
}

void place_pipe_link_controls(PipeLinkState& s) {
  const std::string group = "Links between program copies";
  platform::place_rows("tab_network", {
      {&s.velm_primary_server, "", group, 0},
      {&s.velm_client, "", group, 1},
      {&s.textBox19, "Client number (1-4)", group, 1},
      {&s.transmit_live_cb, "", group, 2},
      {&s.transmit_data_button, "", group, 2},
  });
}

}  // namespace trevant
