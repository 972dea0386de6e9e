// The controls of the main window's frame: the tab controls, the start-up pages shown over
// them, and the panel that carries the 3-D view. Pages of the subsystems add their own
// controls in their own state structs.
#pragma once

#include "platform/control.h"

namespace trevant {

struct MainWindowControls {
  explicit MainWindowControls(platform::ControlRegistry& r);

  platform::TabControl tabControl1;
  platform::TabControl tabControl2;
  platform::Panel primary_panel;
  platform::Panel opengl_panel_cover;
};

}  // namespace trevant
