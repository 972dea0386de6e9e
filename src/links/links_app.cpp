/*
 * Binds the application object to the serial link and the network page. app_hooks packs lambdas
 * that read the loaded split and write live offsets into the analysis state. with_port runs a
 * serial handler only when a device port pointer exists. connect_link_handlers attaches each
 * button to its handler. The realtime tick passes the realtime rings, the link state and these
 * hooks on to the serial layer's own call_serial_listen_routine.
 */
#include "links/links_app.h"

#include "analysis/analysis_state.h"
#include "app/app.h"
#include "links/network_feed_state.h"
#include "links/serial_link.h"
#include "app/mainloop_state.h"

namespace trevant {
namespace {

// Every lambda captures `app` by reference, so the hooks must not outlive it. channels gives an
// empty block while no split is ready; otherwise it counts one write in channel_writes and hands
// out the whole graph data with target_events.
SerialLinkHooks app_hooks(App& app) {
  SerialLinkHooks h;
  h.channels = [&app] {
    if (!app.store.split_ready()) return ChannelBlock{};
    ++app.store.channel_writes;
    return ChannelBlock{app.store.graph_data.data(), app.store.target_events};
  };
  h.show_live_offsets = [&app](double x, double y, double z) {
    app.analysis.magxoff = x;
    app.analysis.magyoff = y;
    app.analysis.magzoff = z;
  };
  h.request_redraw = [&app] { app.mainloop.request_redraw(); };
  // follow_view and after_tick are set on the serial state by install_links; the hooks are rebuilt
  // on every tick, so each tick sees the current ones.
  h.follow_view = app.serial.follow_view;
  h.after_tick = app.serial.after_tick;
  return h;
}

// Runs a handler that needs the device port; without one the link's box says the port is shut.
template <class F>
void with_port(App& app, platform::TextBox& box, F f) {
  // Only a null port is caught here; a port that exists but is not open is still handed to f.
  if (app.serial.port == nullptr) {
    box.set_text("Port not opened");
    return;
  }
  f(*app.serial.port);
}

}  // namespace

void call_serial_listen_routine(App& app) {
  auto& s = app.serial;
  with_port(app, s.serial_received_realtime, [&](SerialPort& port) {
    const RealtimeRings rings{app.constructor_arrays.realtime_acc, app.constructor_arrays.realtime_mag};
    call_serial_listen_routine(s, app.links, rings, port, app_hooks(app));
  });
}

bool serial_timer_wanted(const App& app) {
  return app.serial.serial_listen_realtime_val && app.serial.port != nullptr && app.serial.port->is_open();
}

void connect_link_handlers(App& app) {
  auto& s = app.serial;
  s.serial_init_button.clicked.connect(
      [&app, &s] { with_port(app, s.textBox5, [&](SerialPort& p) { serial_init_button_click(s, p); }); });
  s.serial_close_button.clicked.connect(
      [&app, &s] { with_port(app, s.textBox5, [&](SerialPort& p) { serial_close_button_click(s, p); }); });
  s.serial_send.clicked.connect(
      [&app, &s] { with_port(app, s.textBox5, [&](SerialPort& p) { serial_send_click(s, p); }); });
  s.serial_init_button_realtime.clicked.connect([&app, &s] {
    with_port(app, s.serial_received_realtime, [&](SerialPort& p) { serial_init_button_realtime_click(s, p); });
  });
  s.serial_close_button_realtime.clicked.connect([&app, &s] {
    with_port(app, s.serial_received_realtime, [&](SerialPort& p) { serial_close_button_realtime_click(s, p); });
  });
  // With no port, a tick is undone and the realtime box says why; in every case the stored flag
  // ends equal to the box's final state, which serial_timer_wanted reads.
  s.serial_listen_realtime.changed.connect([&app, &s] {
    if (app.serial.port) {
      serial_listen_realtime_changed(s, *app.serial.port);
    } else if (s.serial_listen_realtime.checked()) {
      s.serial_listen_realtime.set_checked(false);
      s.serial_received_realtime.set_text(kSerialListenWithoutPort);
    }
    s.serial_listen_realtime_val = s.serial_listen_realtime.checked();
  });

  auto& n = app.network;
  // The feed's switch starts or stops the feed at once (a load starts it again).
  n.start_network_marked_events_cb.changed.connect([&app, &n] { tcp_feed_start(n, app.console); });
  n.network_socket_open_button.clicked.connect([&app, &n] { network_socket_open_click(n, app.console); });
  n.network_socket_close_button.clicked.connect([&n] { network_socket_close_click(n); });
  n.network_socket_receive_button.clicked.connect([&n] { network_socket_receive_click(n); });
  n.network_server_open_button.clicked.connect([&app, &n] { network_server_open_click(n, app.console); });
  n.network_server_close_button.clicked.connect([&app, &n] { network_server_close_click(n, app.console); });
}

}  // namespace trevant
