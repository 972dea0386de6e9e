// Controls and working state of the serial link to a tag and of the realtime capture from a
// wireless receiver.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

#include "links/realtime_capture.h"
#include "platform/control.h"

namespace trevant {
class SerialPort;
}

namespace trevant {

struct SerialLinkState {
  explicit SerialLinkState(platform::ControlRegistry& r);

  // --- USB command link.
  platform::ComboBox Serial_combobox;
  platform::Button serial_init_button;    // "Init comms"
  platform::Button serial_close_button;   // "Close port"
  platform::Button serial_send;           // "Link"
  platform::TextBox textBox5;             // the link's replies and messages

  // --- Realtime capture.
  platform::ComboBox Serial_combobox_realtime;
  platform::Button serial_init_button_realtime;   // "Init comms"
  platform::Button serial_close_button_realtime;  // "Close port"
  platform::CheckBox serial_listen_realtime;      // listening: the 10 ms tick runs
  platform::TextBox serial_received_realtime;     // the last line received, or a message
  platform::TextBox serial_dropped_realtime;      // bytes the port dropped unread since it opened
  platform::TextBox realtime_set_events_buffer_tb;  // buffer length in events, "1000"
  platform::Button realtime_set_events_buffer;
  platform::TextBox realtime_smoothing_tb;        // averaging count, "3"
  platform::TextBox realtime_graphs_update_tb;    // frames between redraws, "1"
  platform::TextBox realtime_median_filter_tb;    // median window, "5"
  platform::CheckBox wireless_corvane_cb;         // "Corvane"
  platform::CheckBox wireless_update_visuals_cb;  // "Update these visuals"
  platform::CheckBox realtime_wireless_slide_cb;  // "Slide when full?"
  platform::CheckBox lock_rhs_white_line_cb;      // "Lock RHS white line"
  platform::TextBox serial_live_acccorx_tb, serial_live_acccory_tb, serial_live_acccorz_tb;  // g, "0"
  platform::TextBox serial_live_magcorx_tb, serial_live_magcory_tb, serial_live_magcorz_tb;  // raw x4096, "0"
  platform::TextBox serial_live_accx_tb, serial_live_accy_tb, serial_live_accz_tb;  // read-outs
  platform::TextBox serial_live_magx_tb, serial_live_magy_tb, serial_live_magz_tb;
  platform::ProgressBar realtime_capture_calibration_rect;  // capture progress, 0-74
  // The six live-value bars: acceleration X Y Z (x 91 to 153, 0 g at 122) and magnetism X Y Z
  // (x 288 to 350, 0 at 319), each at its bar position `bar_x` of the last tick.
  platform::ProgressBar realtime_line_accx, realtime_line_accy, realtime_line_accz;
  platform::ProgressBar realtime_line_magx, realtime_line_magy, realtime_line_magz;
  platform::Button serial_live_capture_data;      // "Capture data" / "Finish"
  platform::Button realtime_run_smooth_acc_only;  // "Run smooth filter"
  platform::Button realtime_run_median_all_channels;  // "Run median filter"
  platform::Button realtime_clear_data_button;    // "Clear data": empties the captured window
  // On the start-up page: leaves the start-up pages for the realtime page.
  platform::Button Start_wireless_mode_button;

  // --- Cached values and working state.
  bool serial_listen_realtime_val = false;
  std::int64_t realtime_set_events_buffer_tb_val = 0;
  bool realtime_wireless = false;
  bool servicing_serial_port = false;
  int realtime_2d_update_counter = 0;
  SerialPort* port = nullptr;  // the device port, set by the window at start (none: "Port not opened")
  // The six bar positions (x in pixels): acceleration X Y Z, magnetism X Y Z.
  std::array<int, 6> bar_x{122, 122, 122, 319, 319, 319};

  // What the tick and the buttons do in the rest of the program, set when the links are
  // installed (an empty one is passed over).
  // While capturing: the view's right extreme and whether the right white line sits at the end.
  std::function<void(std::int64_t right_extreme, bool lock_rhs)> follow_view;
  // After the frames of a tick: the compass smoothing and the heading's 3-D update.
  std::function<void()> after_tick;
  bool installed = false;  // the links are plugged into the main loop
  // The device port and the tick's timer of the running program (null in tests), kept for the
  // life of the application object.
  std::shared_ptr<void> device;
};

// Live-value bar k (0-2 acceleration X Y Z, 3-5 magnetism X Y Z).
platform::ProgressBar& live_bar(SerialLinkState& s, std::size_t k);

// Places the link's and the realtime page's controls.
void place_serial_link_page(SerialLinkState& s);

}  // namespace trevant
