/*
 * Builds the serial link page's controls, each registered with the control registry under its own
 * member name. It then gives every control that name as its tool tip, sets the six live-value bars
 * to their starting positions and makes the output boxes read-only. `live_bar` maps an index 0-5
 * onto the six bars in the same order as `bar_x`, so code that walks the bars by index keeps each
 * bar paired with its position.
 */
#include "links/serial_link_state.h"

namespace trevant {

platform::ProgressBar& live_bar(SerialLinkState& s, std::size_t k) {
  // The order is acceleration X Y Z, then magnetism X Y Z, which matches `bar_x`; changing one
  // order without the other would put each bar at another bar's position.
  platform::ProgressBar* bars[] = {&s.realtime_line_accx, &s.realtime_line_accy, &s.realtime_line_accz,
                                   &s.realtime_line_magx, &s.realtime_line_magy, &s.realtime_line_magz};
  // The index wraps instead of failing: k = 7 gives bar 1, acceleration Y.
  return *bars[k % 6];
}

// Members are built in their declaration order in the header, whatever order this list uses. The
// string after each name is the text the control starts with, either a caption or a default such
// as "1000". The two numbers of a progress bar are its range, which for the live bars are the
// pixel spans given in the header.
SerialLinkState::SerialLinkState(platform::ControlRegistry& r)
    : Serial_combobox(r, "Serial_combobox"),
      serial_init_button(r, "serial_init_button", "Init comms"),
      serial_close_button(r, "serial_close_button", "Close port"),
      serial_send(r, "serial_send", "Link"),
      textBox5(r, "textBox5"),
      Serial_combobox_realtime(r, "Serial_combobox_realtime"),
      serial_init_button_realtime(r, "serial_init_button_realtime", "Init comms"),
      serial_close_button_realtime(r, "serial_close_button_realtime", "Close port"),
      serial_listen_realtime(r, "serial_listen_realtime", "Listen"),
      serial_received_realtime(r, "serial_received_realtime"),
      serial_dropped_realtime(r, "serial_dropped_realtime", "0"),
      realtime_set_events_buffer_tb(r, "realtime_set_events_buffer_tb", "1000"),
      realtime_set_events_buffer(r, "realtime_set_events_buffer", "Set buffer"),
      realtime_smoothing_tb(r, "realtime_smoothing_tb", "3"),
      realtime_graphs_update_tb(r, "realtime_graphs_update_tb", "1"),
      realtime_median_filter_tb(r, "realtime_median_filter_tb", "5"),
      wireless_corvane_cb(r, "wireless_corvane_cb", "Corvane"),
      wireless_update_visuals_cb(r, "wireless_update_visuals_cb", "Update these visuals", true),
      realtime_wireless_slide_cb(r, "realtime_wireless_slide_cb", "Slide when full?", true),
      lock_rhs_white_line_cb(r, "lock_rhs_white_line_cb", "Lock RHS white line", true),
      serial_live_acccorx_tb(r, "serial_live_acccorx_tb", "0"),
      serial_live_acccory_tb(r, "serial_live_acccory_tb", "0"),
      serial_live_acccorz_tb(r, "serial_live_acccorz_tb", "0"),
      serial_live_magcorx_tb(r, "serial_live_magcorx_tb", "0"),
      serial_live_magcory_tb(r, "serial_live_magcory_tb", "0"),
      serial_live_magcorz_tb(r, "serial_live_magcorz_tb", "0"),
      serial_live_accx_tb(r, "serial_live_accx_tb"),
      serial_live_accy_tb(r, "serial_live_accy_tb"),
      serial_live_accz_tb(r, "serial_live_accz_tb"),
      serial_live_magx_tb(r, "serial_live_magx_tb"),
      serial_live_magy_tb(r, "serial_live_magy_tb"),
      serial_live_magz_tb(r, "serial_live_magz_tb"),
      realtime_capture_calibration_rect(r, "realtime_capture_calibration_rect", 0, 74),
      realtime_line_accx(r, "realtime_line_accx", 91, 153),
      realtime_line_accy(r, "realtime_line_accy", 91, 153),
      realtime_line_accz(r, "realtime_line_accz", 91, 153),
      realtime_line_magx(r, "realtime_line_magx", 288, 350),
      realtime_line_magy(r, "realtime_line_magy", 288, 350),
      realtime_line_magz(r, "realtime_line_magz", 288, 350),
      serial_live_capture_data(r, "serial_live_capture_data", "Capture data"),
      realtime_run_smooth_acc_only(r, "realtime_run_smooth_acc_only", "Run smooth filter"),
      realtime_run_median_all_channels(r, "realtime_run_median_all_channels", "Run median filter"),
      realtime_clear_data_button(r, "realtime_clear_data_button", "Clear data"),
      Start_wireless_mode_button(r, "Start_wireless_mode_button", "Start wireless mode") {
  // Every control except the six live bars, which the loop below reaches through live_bar.
  platform::Control* all[] = {
      &Serial_combobox, &serial_init_button, &serial_close_button, &serial_send, &textBox5,
      &Serial_combobox_realtime, &serial_init_button_realtime, &serial_close_button_realtime,
      &serial_listen_realtime, &serial_received_realtime, &serial_dropped_realtime, &realtime_set_events_buffer_tb,
      &realtime_set_events_buffer, &realtime_smoothing_tb, &realtime_graphs_update_tb,
      &realtime_median_filter_tb, &wireless_corvane_cb, &wireless_update_visuals_cb,
      &realtime_wireless_slide_cb, &lock_rhs_white_line_cb, &serial_live_acccorx_tb,
      &serial_live_acccory_tb, &serial_live_acccorz_tb, &serial_live_magcorx_tb,
      &serial_live_magcory_tb, &serial_live_magcorz_tb, &serial_live_accx_tb, &serial_live_accy_tb,
      &serial_live_accz_tb, &serial_live_magx_tb, &serial_live_magy_tb, &serial_live_magz_tb,
      &realtime_capture_calibration_rect, &serial_live_capture_data, &realtime_run_smooth_acc_only,
      &realtime_run_median_all_channels, &realtime_clear_data_button, &Start_wireless_mode_button};
  // A control's tool tip is its own name, so hovering over a control on screen shows the member it
  // belongs to.
  for (auto* c : all) c->set_tool_tip(c->name());
  for (std::size_t k = 0; k < 6; ++k) {
    platform::ProgressBar& bar = live_bar(*this, k);
    bar.set_tool_tip(bar.name());
    // `bar_x` is already filled at this point, because default member initialisers run before the
    // constructor body. Each bar therefore starts at 122 or 319, the middle of its range (91 to
    // 153 or 288 to 350), which the header gives as the zero position.
    bar.set_value(bar_x[k]);
  }
  // The received line, the dropped-byte count and the link's replies are outputs, so they are
  // locked against typing.
  serial_received_realtime.set_read_only(true);
  serial_dropped_realtime.set_read_only(true);
  textBox5.set_read_only(true);
  // Only the six live read-outs are locked; the six offset boxes next to them stay editable.
  for (auto* t : {&serial_live_accx_tb, &serial_live_accy_tb, &serial_live_accz_tb,
                  &serial_live_magx_tb, &serial_live_magy_tb, &serial_live_magz_tb})
    t->set_read_only(true);
}

}  // namespace trevant
