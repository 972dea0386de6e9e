// Where the Input/Output page's controls sit (page `tab_file_select`, about 1100 x 145 pixels).
// The views read the placements; the computing code never does. Controls of pages that other
// subsystems build (GPS, time and date, save) keep no placement here.
#include "input/input_state.h"

namespace trevant {

namespace {
constexpr const char* kPage = "tab_file_select";

void place(platform::Control& c, const char* parent, int x, int y, int w, int h) {
  c.placement() = platform::Placement{parent, x, y, w, h};
}
}  // namespace

void InputState::place_controls() {
  // Row 1: the file choice.
  place(select_file_to_convert_button, kPage, 4, 4, 150, 26);
  int x = 160;
  for (const auto& tb : type_buttons()) {
    place(*tb.button, kPage, x, 4, 46, 26);
    x += 48;
  }
  place(set_working_directory_button, kPage, x + 8, 4, 150, 26);
  place(convertnow, kPage, x + 164, 4, 100, 26);
  // Row 2: file name and working folder.
  place(textBox2, kPage, 4, 36, 560, 24);
  place(textBox3, kPage, 570, 36, 330, 24);
  // Row 3: events, splits, the hours estimate and the sampling frequency.
  place(textBox4, kPage, 4, 66, 110, 24);
  place(eventsperfile, kPage, 118, 66, 90, 24);
  place(xfiles, kPage, 212, 66, 50, 24);
  place(recalculate, kPage, 266, 66, 64, 24);
  place(hours_est, kPage, 334, 66, 140, 24);
  place(finger_set_frequency_groupbox, kPage, 480, 60, 150, 48);
  place(freq_det_val, "finger_set_frequency_groupbox", 8, 18, 80, 24);
  place(label393, kPage, 640, 68, 230, 20);
  place(scale_column_acc_tb, kPage, 872, 66, 50, 24);
  // Row 4: start and stop of the recording, the command-string viewer, split moves.
  platform::TextBox* times[8] = {&start_d, &start_h, &start_m, &start_s, &stop_d, &stop_h, &stop_m, &stop_s};
  x = 4;
  for (int i = 0; i < 8; ++i) {
    place(*times[i], kPage, x, 112, 40, 24);
    x += i == 3 ? 56 : 42;
  }
  place(view_command_string_button, kPage, 370, 112, 190, 26);
  place(prev_split_button, kPage, 566, 112, 80, 26);
  place(split_loaded_tb, kPage, 650, 112, 50, 24);
  place(split_set_button, kPage, 704, 112, 50, 26);
  // The depth-sensor range, shown for cards with a depth sensor.
  place(keller_depth_choice_panel, kPage, 930, 36, 170, 104);
  place(keller_depth_10_bar, "keller_depth_choice_panel", 4, 2, 150, 22);
  place(keller_depth_30_bar, "keller_depth_choice_panel", 4, 26, 150, 22);
  place(keller_depth_100_bar, "keller_depth_choice_panel", 4, 50, 150, 22);
  place(keller_depth_set_button, "keller_depth_choice_panel", 4, 74, 60, 24);
  // The command string over the right of the page while it is viewed.
  place(view_command_string_tb, kPage, 570, 4, 530, 104);
}

}  // namespace trevant
