/*
 * Builds the main window's frame: the main and data tab controls with their pages, the start-up
 * panel and its own tab control laid over them, and the panel that carries the 3-D view. Pressing
 * the start-up button goes through show_main_pages, which hides the start-up pages and selects the
 * Input/Output data page.
 */
#include "app/main_window_controls.h"

namespace trevant {
namespace {

// Frame geometry in main-window pixels: the window is 1150 wide; the tabbed pages fill the
// strip above the 3-D view, which starts at y = 212.
constexpr int kFrameX = 6, kFrameY = 4, kFrameWidth = 1122, kFrameHeight = 204;

// Replaces the control's placement whole; callers pass an empty parent for the frame's top-level
// controls and a page name to put a control on that page.
void place(platform::Control& c, std::string parent, int x, int y, int w, int h) {
  c.placement() = platform::Placement{std::move(parent), x, y, w, h};
}

}  // namespace

MainWindowControls::MainWindowControls(platform::ControlRegistry& r)
    : tabControl1(r, "tabControl1"),
      tabControl2(r, "tabControl2"),
      primary_panel(r, "primary_panel"),
      tabControl14(r, "tabControl14"),
      startup_load_data_button(r, "startup_load_data_button", "Load a data file"),
      opengl_panel_cover(r, "opengl_panel_cover") {
  // Pages take their indices in the order they are added; show_main_pages selects index 0, so
  // tab_data must stay first.
  tabControl1.add_page("tab_data", "Data");
  tabControl1.add_page("tab_bookmarks", "Bookmarks");
  tabControl1.add_page("tab_marked_events", "Marked Events");
  tabControl1.add_page("tab_colourmap_gen", "Colour maps");
  tabControl1.add_page("tab_3d_view", "3-D view");
  tabControl1.add_page("tab_3d_controls", "3D controls");
  tabControl1.add_page("tab_sound", "Sound");
  tabControl1.add_page("tab_serial_link", "Serial link");
  tabControl1.add_page("tab_network", "Network in/out");
  tabControl1.add_page("tab_display", "Display");
  tabControl1.add_page("tab_derived_channels", "Derived channels");
  tabControl1.add_page("tab_fft", "FFT");
  tabControl1.add_page("tab_traces", "Traces");
  tabControl1.add_page("tab_time_date", "Time and date");
  tabControl1.add_page("tab_offsets", "Offsets and orientation");
  tabControl1.add_page("tab_vicon", "Motion capture");
  tabControl1.add_page("tab_rotations", "Rotation corrections");
  tabControl1.add_page("tab_cyto", "Cyto");
  tabControl1.add_page("tab_fly_wire", "Fly wire");
  place(tabControl1, {}, kFrameX, kFrameY, kFrameWidth, kFrameHeight);

  tabControl2.add_page("tab_file_select", "Input/Output");
  tabControl2.add_page("tab_save", "Save data");
  // The data tab control sits 2 pixels inside page tab_data and measures 1110 by 172 pixels (the
  // frame width less 12, the height less 32).
  place(tabControl2, "tab_data", 2, 2, kFrameWidth - 12, kFrameHeight - 32);

  // The start-up panel lies over the tabbed pages; the later control is drawn on top.
  place(primary_panel, {}, kFrameX, kFrameY, kFrameWidth, kFrameHeight);
  tabControl14.add_page("tab_startup_load_data", "Load a data file");
  tabControl14.add_page("tab_startup_merge_raw", "Merge .raw files");
  tabControl14.add_page("tab_startup_convert_csv_tab", "Convert CSV Tab files");
  tabControl14.add_page("tab_startup_merge_csv_tab", "Merge CSV Tab files");
  tabControl14.add_page("tab_startup_merge_ml_ethograms", "Merge ML Ethograms");
  // Fills the start-up panel from its origin at the full frame size.
  place(tabControl14, "primary_panel", 0, 0, kFrameWidth, kFrameHeight);
  // The button has no label and sits in the "Start" group of the first start-up page.
  platform::place_rows("tab_startup_load_data", {{&startup_load_data_button, "", "Start", 0}});
  // The handler captures this, so the struct must outlive the button's connection and must not be
  // moved once built.
  startup_load_data_button.clicked.connect([this] { show_main_pages("tab_file_select"); });

  // Hidden 3-D view: the panel sits at (10, 212) with no size.
  place(opengl_panel_cover, {}, 10, 212, 0, 0);
}

void MainWindowControls::show_main_pages(std::string_view data_page) {
  // The panel and its tab control are both hidden before the main tabs are shown with their first
  // page (Data) selected.
  primary_panel.set_visible(false);
  tabControl14.set_visible(false);
  tabControl1.set_visible(true);
  tabControl1.set_selected_index(0);
  // A negative page_index, meaning an unknown name, leaves tabControl2's selection untouched.
  if (const int page = tabControl2.page_index(data_page); page >= 0) tabControl2.set_selected_index(page);
}

}  // namespace trevant
