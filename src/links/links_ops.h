// The live links in the main loop: the link between program copies, the realtime buffer,
// capture and filters, and the marked-event feed, plugged into the loop's named steps, the view
// followers and the hooks of the other subsystems.
#pragma once

#include <cstdint>
#include <functional>

namespace trevant {

class App;

// Plugs the links into the main loop's named steps ("pipe_setup", "tcp_feed_start",
// "client_limits_exchange", "tcp_white_line_message", the empty split of the realtime mode in
// "decode_split"), the view followers, the tick's follow-up hooks and the buttons below.
// `enter_analysis` starts a load of the given split. Once per application object.
void install_links(App& app, std::function<void(std::int64_t split)> enter_analysis);

// --- The link between program copies.
// Set-up of a load: the primary's servers, the client's connection and the copy's event stream,
// each made once and kept.
void pipe_setup(App& app);
// The switches "VELM Server" and "VELM Client #": ticked, the link is made at once (as a load's
// set-up makes it); unticked, the servers or the client's connection are closed.
void pipe_server_switched(App& app);
void pipe_client_switched(App& app);
// Every pass: a client takes the limits its primary announced and moves its view to them.
void client_limits_exchange(App& app);
// The primary sends the view limits (`pipe_limits`) to every connected client.
void transmit_data(App& app);
// Streams the view's records to every connected reader of this copy's stream.
void transmit_data_actual(App& app);

// --- Realtime capture.
// Sets the buffer of N events and enters the realtime mode: `enter_analysis` loads an empty split.
void realtime_set_events_buffer_Click(App& app, const std::function<void(std::int64_t)>& enter_analysis);
void serial_live_capture_data_Click(App& app);
void realtime_run_smooth_acc_only_Click(App& app);
void realtime_run_median_all_channels_Click(App& app);
// Empties the captured window and puts the capture index back to its first event.
void realtime_clear_data_button_Click(App& app);
// Leaves the start-up pages for the realtime page.
void Start_wireless_mode_button_Click(App& app);

// --- The marked-event feed: the marked event under the left white line, while the feed is live.
void send_marked_event_under_left_line(App& app);

}  // namespace trevant
