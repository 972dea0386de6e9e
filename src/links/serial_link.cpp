/*
 * Handlers behind the serial link's controls. The command-link handlers open and close the port at
 * kSerialLinkBaud and send "2x" against a deadline. The realtime handlers open the realtime list's
 * selection at kSerialRealtimeBaud and keep the listening box and its cached value in step.
 * call_serial_listen_routine runs each tick: it normalises the settings boxes, reads the waiting
 * lines, decodes and averages them, stores them in the split the hooks supply, and updates the
 * progress, the bars and the dropped-byte count. The ring position, capture index and running flag
 * are kept in LinksState between ticks.
 */
#include "links/serial_link.h"

#include <algorithm>
#include <string>
#include <vector>

#include "platform/text.h"

namespace trevant {
namespace {

constexpr platform::Colour kGainsboro{220, 220, 220};

std::string selected_port(const platform::ComboBox& box) {
  const int i = box.selected_index();
  // With no valid selection, the box's typed text is used as the port name.
  if (i < 0 || i >= static_cast<int>(box.items().size())) return box.text();
  return box.items()[static_cast<std::size_t>(i)];
}

const char* open_failure_text(SerialOpenResult r) {
  switch (r) {
    // AlreadyOpen and every other failure except Refused give the same text.
    case SerialOpenResult::AlreadyOpen: return "Port isn't opened";
    case SerialOpenResult::Refused: return "UnauthorizedAccess";
    default: return "Port isn't opened";
  }
}

// "Link" when no tag answered: the time-out, on which port, and what it likely means.
std::string no_reply_text(const SerialLinkState& s, std::chrono::milliseconds limit) {
  return "Timeout Exception: no reply on " + selected_port(s.Serial_combobox) + " within " +
         std::to_string(limit.count()) + " ms (is a tag connected?)";
}

// Closes the realtime port and unticks listening; the init button may open it again.
void stop_realtime_port(SerialLinkState& s, SerialPort& port) {
  port.close();
  s.serial_init_button_realtime.set_enabled(true);
  s.serial_listen_realtime.set_checked(false);
  s.serial_listen_realtime_val = false;
}

}  // namespace

void find_serial_ports(SerialLinkState& s, SerialPort& port) {
  const auto names = port.port_names();
  // Both lists get the same names; the first entry is selected only when there is one.
  for (auto* box : {&s.Serial_combobox, &s.Serial_combobox_realtime}) {
    box->set_items(names);
    if (!names.empty()) box->set_selected_index(0);
  }
  // An empty list disables only the realtime controls; the command list stays enabled, just empty.
  if (names.empty()) {
    s.Serial_combobox_realtime.set_enabled(false);
    s.realtime_set_events_buffer.set_enabled(false);
  }
}

void serial_init_button_click(SerialLinkState& s, SerialPort& port) {
  // On success the init button stays disabled until "Close port" enables it again; a failure
  // leaves it enabled.
  const auto r = port.open(selected_port(s.Serial_combobox), kSerialLinkBaud);
  if (r == SerialOpenResult::Opened) {
    s.textBox5.set_text("Port opened");
    s.serial_init_button.set_enabled(false);
  } else {
    s.textBox5.set_text(open_failure_text(r));
  }
}

void serial_close_button_click(SerialLinkState& s, SerialPort& port) {
  port.close();
  s.textBox5.set_text("Port closed");
  s.serial_init_button.set_enabled(true);
}

void serial_send_click(SerialLinkState& s, SerialPort& port, std::chrono::milliseconds limit) {
  if (!port.is_open()) {
    s.textBox5.set_text("Port not opened");
    return;
  }
  if (!port.write_line("2x")) {
    s.textBox5.set_text("Timeout Exception");
    return;
  }
  // The tag's reply has started once more than 6 bytes wait; a tag that does not answer is given
  // the same time as a read.
  const auto deadline = std::chrono::steady_clock::now() + limit;
  // Each round waits no longer than the time left and then checks again, so the total wait stays
  // within limit even if wait_for_bytes returns early; a port closed meanwhile ends the wait.
  // Example: with limit 500 ms, 4 bytes after 500 ms give the no-reply text.
  while (port.bytes_to_read() <= 6) {
    const auto now = std::chrono::steady_clock::now();
    if (now >= deadline || !port.is_open()) {
      s.textBox5.set_text(no_reply_text(s, limit));
      return;
    }
    port.wait_for_bytes(std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now));
  }
  // Reading the line may take up to kSerialTimeout more, on top of limit.
  const auto line = port.read_line(kSerialTimeout);
  s.textBox5.set_text(line ? *line : std::string("Timeout Exception"));
}

void serial_init_button_realtime_click(SerialLinkState& s, SerialPort& port) {
  const auto r = port.open(selected_port(s.Serial_combobox_realtime), kSerialRealtimeBaud);
  if (r != SerialOpenResult::Opened) {
    s.serial_received_realtime.set_text(open_failure_text(r));
    return;
  }
  s.serial_received_realtime.set_text("Port opened");
  s.serial_init_button_realtime.set_enabled(false);
  // Bytes already waiting when the port opens are dropped before listening can be ticked.
  port.discard_input();
  s.serial_listen_realtime.set_enabled(true);
}

void serial_close_button_realtime_click(SerialLinkState& s, SerialPort& port) {
  stop_realtime_port(s, port);
  s.serial_received_realtime.set_text(kSerialPortClosed);
}

void serial_listen_realtime_changed(SerialLinkState& s, SerialPort& port) {
  if (s.serial_listen_realtime.checked() && !port.is_open()) {
    // Nothing to listen to: the box does not stay ticked over a shut port.
    s.serial_listen_realtime.set_checked(false);
    s.serial_received_realtime.set_text(kSerialListenWithoutPort);
  }
  s.serial_listen_realtime_val = s.serial_listen_realtime.checked();
  // Ticking the box also drops what is waiting, so a tick never decodes bytes from before
  // listening began.
  if (s.serial_listen_realtime_val) port.discard_input();
}

void call_serial_listen_routine(SerialLinkState& s, LinksState& links, const RealtimeRings& rings,
                                SerialPort& port, const SerialLinkHooks& hooks) {
  // Set for the whole tick; the Clear guard resets it on every return, the early ones included.
  s.servicing_serial_port = true;
  struct Clear {
    bool& flag;
    ~Clear() { flag = false; }
  } clear{s.servicing_serial_port};

  const int count = realtime_averaging_count(s.realtime_smoothing_tb.text());
  // Each box is rewritten with the value actually used: an empty averaging box shows 3, and an
  // unreadable offset shows 0.
  s.realtime_smoothing_tb.set_text(std::to_string(count));
  RealtimeFrameSettings frame_settings;
  platform::TextBox* acc_boxes[] = {&s.serial_live_acccorx_tb, &s.serial_live_acccory_tb,
                                    &s.serial_live_acccorz_tb};
  platform::TextBox* mag_boxes[] = {&s.serial_live_magcorx_tb, &s.serial_live_magcory_tb,
                                    &s.serial_live_magcorz_tb};
  std::array<double, 3> mag_offset{};
  for (std::size_t k = 0; k < 3; ++k) {
    frame_settings.acc_offset[k] = platform::parse_double(acc_boxes[k]->text()).value_or(0.0);
    acc_boxes[k]->set_text(platform::format_shortest(frame_settings.acc_offset[k]));
    const int m = platform::parse_int(mag_boxes[k]->text()).value_or(0);
    mag_offset[k] = m;
    mag_boxes[k]->set_text(std::to_string(m));
  }
  // Settings are read and shown again before the port is checked, so the boxes update even when
  // the port is shut.
  if (hooks.show_live_offsets) hooks.show_live_offsets(mag_offset[0], mag_offset[1], mag_offset[2]);
  frame_settings.corvane = s.wireless_corvane_cb.checked();

  if (!port.is_open()) {
    s.serial_received_realtime.set_text("Port not opened");
    return;
  }
  // A receiver unplugged mid-capture leaves the port in error: reads would give nothing for
  // ever while listening stayed ticked. Close it and say why.
  if (const std::string why = port.error(); !why.empty()) {
    stop_realtime_port(s, port);
    s.serial_received_realtime.set_text(std::string(kSerialPortClosed) + ": " + why);
    if (hooks.after_tick) hooks.after_tick();
    return;
  }

  const ChannelBlock block = hooks.channels ? hooks.channels() : ChannelBlock{};
  RealtimeCaptureSettings capture_settings;
  capture_settings.events = s.realtime_set_events_buffer_tb_val;
  capture_settings.slide = s.realtime_wireless_slide_cb.checked();
  capture_settings.mag_offset = mag_offset;
  const int redraw_every = realtime_graphs_update_count(s.realtime_graphs_update_tb.text());
  // Capturing needs a running calibration, a loaded split and a buffer length within 1..stride;
  // otherwise frames are still averaged and shown, but not stored.
  const bool capturing = links.realtime_calibration_running && block.data != nullptr &&
                         capture_settings.events >= 1 && capture_settings.events <= block.stride;

  // Reading starts only when more than a full frame plus one byte is waiting: 27 bytes or more for
  // the short frame.
  const std::size_t waiting = realtime_frame_length(frame_settings.corvane) + 1;
  std::vector<CapturedFrame> batch;
  std::optional<RealtimeAverages> last;
  // At most kSerialRealtimeLinesPerTick lines a tick: a fast device cannot hold the interface
  // thread; what is left waits for the next tick. The tick waits for nothing: a line whose end
  // has not come yet waits for a later tick (one that never ends is dropped by the port, and the
  // count shows).
  for (int lines = 0; lines < kSerialRealtimeLinesPerTick && port.bytes_to_read() > waiting; ++lines) {
    // With the zero wait, a line that has not fully arrived ends the tick at once instead of
    // blocking it.
    const auto line = port.read_line(kSerialTickWait);
    if (!line) break;
    s.serial_received_realtime.set_text(*line);
    const auto frame = decode_realtime_frame(*line, frame_settings);
    // Lines that do not decode are still shown, but they are neither averaged nor captured.
    if (!frame) continue;
    // The ring position is kept in LinksState, so averaging carries on across ticks.
    const auto averaged = push_realtime_frame(rings, links.realtime_average_position_counter,
                                              count, *frame);
    last = averaged;
    if (capturing) batch.push_back({frame->temperature_digit, averaged});
  }

  if (capturing && !batch.empty()) {
    // The capture works on a copy of the index and running flag, and both are written back
    // afterwards.
    RealtimeCaptureState state{true, links.realtime_calibration_index};
    const auto result = capture_frames(block, state, capture_settings, batch);
    links.realtime_calibration_index = state.index;
    links.realtime_calibration_running = state.running;
    // Progress is scaled to 74 at the full buffer: index 5000 of 10000 gives 37.
    s.realtime_capture_calibration_rect.set_value(static_cast<int>(
        74 * static_cast<double>(state.index) / static_cast<double>(capture_settings.events)));
    s.realtime_2d_update_counter += result.stored;
    // The counter adds every stored frame and redraws once it exceeds the setting: with 5, the
    // redraw comes on the sixth frame and the count restarts at 0.
    if (s.realtime_2d_update_counter > redraw_every) {
      s.realtime_2d_update_counter = 0;
      if (hooks.request_redraw) hooks.request_redraw();
    }
    // The capture button is reset only on a tick in which the buffer end was reached.
    if (result.reached_end && s.wireless_update_visuals_cb.checked()) {
      s.serial_live_capture_data.set_text("Capture data");
      s.serial_live_capture_data.set_back_colour(kGainsboro);
    }
    // The view is followed only while capture goes on; a capture without sliding that has just
    // stopped is not followed.
    if (links.realtime_calibration_running && hooks.follow_view)
      hooks.follow_view(links.realtime_calibration_index, s.lock_rhs_white_line_cb.checked());
  }

  if (last && s.wireless_update_visuals_cb.checked()) {
    platform::TextBox* acc_out[] = {&s.serial_live_accx_tb, &s.serial_live_accy_tb, &s.serial_live_accz_tb};
    platform::TextBox* mag_out[] = {&s.serial_live_magx_tb, &s.serial_live_magy_tb, &s.serial_live_magz_tb};
    for (std::size_t k = 0; k < 3; ++k) {
      // The display uses only the last frame decoded in this tick.
      const double a = std::clamp(last->acc[k], -1.0, 1.0);
      // The magnetic value is clamped before the offset, taken back from x4096 units, comes off,
      // so it can leave -1..1.
      const double m = std::clamp(last->mag[k], -1.0, 1.0) - mag_offset[k] / 4096.0;
      // Example: an acceleration of 0.5 gives bar_x 122 + 15 = 137.
      s.bar_x[k] = 122 + static_cast<int>(31 * a);
      s.bar_x[3 + k] = 319 + static_cast<int>(31 * m);
      live_bar(s, k).set_value(s.bar_x[k]);
      live_bar(s, 3 + k).set_value(s.bar_x[3 + k]);
      acc_out[k]->set_text(platform::format_fixed(a, 3));
      mag_out[k]->set_text(platform::format_fixed(m, 3));
    }
  }

  // Updated on every tick that gets this far, whether or not frames were captured.
  s.serial_dropped_realtime.set_text(std::to_string(port.bytes_dropped()));
  if (hooks.after_tick) hooks.after_tick();
}

}  // namespace trevant
