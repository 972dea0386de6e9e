// The serial link's handlers: the USB command link to a tag ("Init comms", "Close port", "Link"),
// the realtime receiver's port and listening, and `call_serial_listen_routine`, the 10 ms tick
// that decodes the frames waiting, averages them, captures them into the split and shows them.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>

#include "links/links_state.h"
#include "links/realtime_capture.h"
#include "links/serial_link_state.h"
#include "links/serial_port.h"

namespace trevant {

// What the tick needs of the rest of the program; an empty hook is passed over.
struct SerialLinkHooks {
  std::function<ChannelBlock()> channels;     // the loaded split's channels (data null: none)
  std::function<void(double x, double y, double z)> show_live_offsets;  // magxoff, magyoff, magzoff
  std::function<void()> request_redraw;
  // While capturing: the view's right extreme and whether the right white line sits at the end.
  std::function<void(std::int64_t right_extreme, bool lock_rhs)> follow_view;
  std::function<void()> after_tick;  // compass smoothing and the heading's 3-D update
};

// Fills both port lists with the system's names, first entry selected; with no port the realtime
// list and the buffer button are disabled.
void find_serial_ports(SerialLinkState& s, SerialPort& port);

void serial_init_button_click(SerialLinkState& s, SerialPort& port);
void serial_close_button_click(SerialLinkState& s, SerialPort& port);
// "Link": writes "2x" and shows the reply line. The reply must start (more than 6 bytes waiting)
// within `limit`, else "Timeout Exception" with the port and the wait; a closed port shows "Port
// not opened".
void serial_send_click(SerialLinkState& s, SerialPort& port,
                       std::chrono::milliseconds limit = kSerialTimeout);

void serial_init_button_realtime_click(SerialLinkState& s, SerialPort& port);
void serial_close_button_realtime_click(SerialLinkState& s, SerialPort& port);
// Reacts to `serial_listen_realtime`: caches it and, when ticked, drops what waits on the port;
// ticked over a shut port it is unticked and the receiver's box says so.
// The caller starts and stops its 10 ms timer from the cached value.
void serial_listen_realtime_changed(SerialLinkState& s, SerialPort& port);

inline constexpr const char* kSerialPortClosed = "Port closed";
// "Listen" ticked while the realtime port is shut: the box is unticked again.
inline constexpr const char* kSerialListenWithoutPort = "Port not opened: press \"Init comms\" first, then \"Listen\"";
// The most lines one tick reads (the receiver sends about 60 a second; a faster device is read
// over several ticks instead of freezing the window).
inline constexpr int kSerialRealtimeLinesPerTick = 256;

// How long the tick lets a read wait: not at all (the tick runs every 10 ms, within a frame).
inline constexpr std::chrono::milliseconds kSerialTickWait{0};

// The realtime tick; `rings` are the averaging rings. A port in error (the device is gone) is
// closed with the cause shown and listening is unticked. The bytes the port has dropped since it
// was opened show beside the last line received.
void call_serial_listen_routine(SerialLinkState& s, LinksState& links, const RealtimeRings& rings,
                                SerialPort& port, const SerialLinkHooks& hooks);

}  // namespace trevant
