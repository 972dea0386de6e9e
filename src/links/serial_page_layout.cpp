// The serial link page: the USB command link, then the realtime capture from a wireless receiver.
#include "links/serial_link_state.h"

namespace trevant {

// Lays out the serial link page in four named groups and puts the start button on the start-up
// page. The captions given here are separate from the text that the controls carry themselves.
void place_serial_link_page(SerialLinkState& s) {
  const std::string usb = "USB link to a tag";
  const std::string port = "Realtime receiver";
  const std::string capture = "Realtime capture";
  const std::string live = "Live values";
  // Each entry gives the control, its caption, its group and a number. The caption is empty for
  // buttons and check boxes, whose own text names them. Entries with the same group and number
  // belong together, such as the three buttons at usb 1, and within each group the numbers rise in
  // the order listed. Adding a member to SerialLinkState places nothing on the page by itself: it
  // needs its own entry here.
  platform::place_rows("tab_serial_link", {
      {&s.Serial_combobox, "Port", usb, 0},
      {&s.serial_init_button, "", usb, 1},
      {&s.serial_close_button, "", usb, 1},
      {&s.serial_send, "", usb, 1},
      {&s.textBox5, "Reply", usb, 2},
      {&s.realtime_set_events_buffer_tb, "Buffer (events)", port, 0},
      {&s.realtime_set_events_buffer, "", port, 0},
      {&s.Serial_combobox_realtime, "Port", port, 1},
      {&s.serial_init_button_realtime, "", port, 2},
      {&s.serial_close_button_realtime, "", port, 2},
      {&s.serial_listen_realtime, "", port, 2},
      {&s.serial_received_realtime, "Received", port, 3},
      {&s.serial_dropped_realtime, "Dropped (bytes)", port, 3},
      {&s.wireless_corvane_cb, "", port, 4},
      {&s.realtime_smoothing_tb, "Averaging (frames)", capture, 0},
      {&s.realtime_graphs_update_tb, "Redraw every (frames)", capture, 1},
      {&s.wireless_update_visuals_cb, "", capture, 2},
      {&s.realtime_wireless_slide_cb, "", capture, 2},
      {&s.lock_rhs_white_line_cb, "", capture, 2},
      {&s.serial_live_capture_data, "", capture, 3},
      {&s.realtime_capture_calibration_rect, "Progress", capture, 3},
      {&s.realtime_run_smooth_acc_only, "", capture, 4},
      {&s.realtime_median_filter_tb, "Median window (events)", capture, 5},
      {&s.realtime_run_median_all_channels, "", capture, 5},
      {&s.realtime_clear_data_button, "", capture, 6},
      {&s.serial_live_acccorx_tb, "Acc. offset X (g)", live, 0},
      {&s.serial_live_acccory_tb, "Y (g)", live, 0},
      {&s.serial_live_acccorz_tb, "Z (g)", live, 0},
      {&s.serial_live_magcorx_tb, "Mag. offset X (raw x4096)", live, 1},
      {&s.serial_live_magcory_tb, "Y", live, 1},
      {&s.serial_live_magcorz_tb, "Z", live, 1},
      {&s.serial_live_accx_tb, "Acc. X (g)", live, 2},
      {&s.serial_live_accy_tb, "Y (g)", live, 2},
      {&s.serial_live_accz_tb, "Z (g)", live, 2},
      {&s.serial_live_magx_tb, "Mag. X", live, 3},
      {&s.serial_live_magy_tb, "Y", live, 3},
      {&s.serial_live_magz_tb, "Z", live, 3},
      {&s.realtime_line_accx, "Acc. bars X", live, 4},
      {&s.realtime_line_accy, "Y", live, 4},
      {&s.realtime_line_accz, "Z", live, 4},
      {&s.realtime_line_magx, "Mag. bars X", live, 5},
      {&s.realtime_line_magy, "Y", live, 5},
      {&s.realtime_line_magz, "Z", live, 5},
  });
  // The start-up page leads to the realtime page as well as to the data pages.
  platform::place_rows("tab_startup_load_data", {{&s.Start_wireless_mode_button, "", "Start", 0}});
}

}  // namespace trevant
