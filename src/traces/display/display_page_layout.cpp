// The tables of the "Display" page (`tab_display` of tabControl1): the view range and its
// read-outs, how the traces are drawn, backgrounds and gridlines, bookmark shading and the colour
// scheme editor; the output naming boxes sit on the save page; the trace rows' own switches and
// sliders on the "Traces" page (install.cpp).
#include "app/display_state.h"

namespace trevant {

// Each entry gives a control, the label placed before it (empty for none), the title of its group
// and its row within that group, counted from 0; entries sharing a group and a row number sit side
// by side on that row.
void TraceDisplayState::place_controls() {
  // Entries are grouped by these titles, so every entry of a group takes the same constant.
  const char* const view = "View";
  const char* const drawing = "Drawing";
  const char* const grid = "Background and gridlines";
  const char* const shading = "Bookmark shading";
  const char* const scheme = "Colour scheme";
  // How the rows are numbered: the View group has five rows (first event and its time, last event
  // and its time, the centre with its event and time, the three extension boxes, then the axis
  // sliders box); the colour scheme group puts the entry list and swatch on row 0, one colour bar
  // on each of rows 1 to 3, and its three buttons on row 4.
  platform::place_rows("tab_display", {
      {&Left_extreme, "First event:", view, 0},
      {&slider1_time, "at", view, 0},
      {&Right_extreme, "Last event:", view, 1},
      {&slider2_time, "at", view, 1},
      {&Centre_bar, "Centre:", view, 2},
      {&slider3_val, "event", view, 2},
      {&slider3_time, "at", view, 2},
      {&extend_hours, "", view, 3},
      {&extend_minutes, "", view, 3},
      {&extend_seconds, "", view, 3},
      {&axis_sliders_groupbox, "", view, 4},
      {&undersample_cb, "", drawing, 0},
      {&undersampling_dynamic_cb, "", drawing, 0},
      {&data_resolution, "Undersampling step:", drawing, 1},
      {&data_resolution_textbox, "", drawing, 1},
      {&undersampled_set_button, "", drawing, 1},
      {&set_sampling_cb, "Apply step:", drawing, 1},
      {&enable_speed, "", drawing, 2},
      {&data_resolution_averaging, "Degree of averaging:", drawing, 2},
      {&data_resolution_averaging_tb, "", drawing, 2},
      {&data_resolution_averaging_tb_set, "", drawing, 2},
      {&display_2d_traces_cb, "", drawing, 3},
      {&solid_lines, "Acceleration:", drawing, 3},
      {&mag_solid, "Magnetometry:", drawing, 3},
      {&thickness, "Line thickness (pixels):", drawing, 4},
      {&line_thickness_tb, "", drawing, 4},
      {&diff_amp, "Differential gain, acceleration:", drawing, 5},
      {&diff_amp_mag, "magnetometry:", drawing, 5},
      {&set_diff_amp, "", drawing, 5},
      {&overlay_full_acc, "", drawing, 6},
      {&slider1_offset2, "Full-split acceleration offset:", drawing, 6},
      {&white_background, "", grid, 0},
      {&gridlines_view_cb, "", grid, 1},
      {&gridlines_view_acc_cb, "", grid, 1},
      {&gridlines_view_vedba_cb, "", grid, 1},
      {&grid_range, "Grid spacing:", grid, 2},
      {&gridlines, "Grid brightness:", grid, 2},
      {&grid_lines_grad, "Grid gradation:", grid, 3},
      {&grad_thickness, "Grid thickness (pixels):", grid, 3},
      {&bookmarks_hide_cb, "", shading, 0},
      {&bookmarking_inbetweeners, "", shading, 0},
      {&bookmark_fill_between_limit_lines_cb, "", shading, 1},
      {&bookmark_limit_lines_cb, "", shading, 1},
      {&bookmark_enhance_cb, "", shading, 2},
      {&colour_2D_by_bookmark_cb, "", shading, 3},
      {&colour_2D_by_category_cb, "", shading, 3},
      {&colourscheme_2d, "Entry:", scheme, 0},
      {&colourscheme_2d_rect, "Swatch:", scheme, 0},
      {&colourscheme_2d_red, "Red:", scheme, 1},
      {&colourscheme_2d_green, "Green:", scheme, 2},
      {&colourscheme_2d_blue, "Blue:", scheme, 3},
      {&colour_scheme_reset_defaults, "", scheme, 4},
      {&colour_scheme_save, "", scheme, 4},
      {&colour_scheme_load, "", scheme, 4},
  });
  // The output naming boxes go to the save page, side by side on row 2 of its "Output names"
  // group.
  platform::place_rows("tab_save", {
      {&split_filename, "Split file name:", "Output names", 2},
      {&split_counter, "Counter:", "Output names", 2},
  });
}

}  // namespace trevant
