// The view range of the trace display: the bars `Left_extreme`, `Right_extreme` and
// `Centre_bar`, the view fields and their read-outs, and the small handlers of the display
// settings (undersampling and averaging "Set", the differential amplitudes, the redraw timer).
#pragma once

#include <string>
#include <string_view>

namespace trevant {

class App;

// Makes the view follow the bars (the centre bar first: the view keeps its width about it, cut at
// the split's ends), keeps the white lines on their events, tells the parts that follow the
// view and refreshes the read-outs. The view always holds at least two events when the split does.
void update_slider_bar_checkboxes(App& app);
// The same after the bars and the lines' sliders were set together (a restored configuration):
// the lines' offsets are taken as set, from the new view's first event.
void take_view_and_lines_as_set(App& app);
// The view becomes the whole split.
void reset_slider_bars(App& app);
// True when a bar no longer matches the view (the next redraw moves the view).
bool view_bars_moved(const App& app);

// "Set" beside "Degree of averaging": 2 to 80, 10 when the text is not a whole number.
void data_resolution_averaging_tb_set_Click(App& app);
// "Set" beside the undersampling box: asks the main loop to apply the box.
void undersampled_set_button_Click(App& app);
// The main loop's side of it: unchecks `set_sampling_cb` and applies `data_resolution_textbox`.
void apply_undersampling_request(App& app);
// The track-bar value for an undersampling text: "0.1", "0.2", "0.5" give 1, 2, 3; x >= 1 gives
// x + 3 (at most 3000); anything else 4.
int undersampling_bar_value(std::string_view text);
// The text shown for a bar value.
std::string undersampling_text(int bar_value);

// "Set diff amp values".
void set_diff_amp_value(App& app);
// `timer4`: asks for a redraw when 3000 ms have passed since it last did.
void timer4_Tick(App& app);

}  // namespace trevant
