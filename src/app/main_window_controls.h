// The controls of the main window's frame: the tab controls, the start-up pages shown over
// them, and the panel that carries the 3-D view. Pages of the subsystems add their own
// controls in their own state structs, placed on the pages named here.
//
// The frame, as laid out in the main window's pixels:
//   tabControl1          the main tab control; page `tab_data` holds tabControl2
//   tabControl2          the data pages: `tab_file_select` (Input/Output, page 0) and
//                        `tab_save` (page 1); later pages are added by their subsystems, in
//                        order, since other code selects them by index
//   primary_panel        the start-up panel, over the tabbed pages; it holds tabControl14
//   tabControl14         the start-up pages: "Load a data file", "Merge .raw files",
//                        "Convert CSV Tab files", "Merge CSV Tab files", "Merge ML Ethograms"
//   opengl_panel_cover   the panel that carries the 3-D view: 0 x 0 while the view is hidden
#pragma once

#include <string_view>

#include "platform/control.h"

namespace trevant {

struct MainWindowControls {
  explicit MainWindowControls(platform::ControlRegistry& r);

  // Hides the start-up panel and shows the tabbed pages with the given data page selected
  // (a page of tabControl2). Unknown page names leave the data page as it is.
  void show_main_pages(std::string_view data_page);
  // True while the start-up pages cover the tabbed pages.
  bool startup_pages_shown() const { return primary_panel.visible(); }

  platform::TabControl tabControl1;
  platform::TabControl tabControl2;
  platform::Panel primary_panel;
  platform::TabControl tabControl14;
  // On the page "Load a data file": leads to the Input/Output page. The file tools put their
  // own controls on the other start-up pages.
  platform::Button startup_load_data_button;
  platform::Panel opengl_panel_cover;
};

}  // namespace trevant
