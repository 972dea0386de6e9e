// The instance menus' state on the application object: the hook through which the dead-reckoning
// view supplies the rows of its menu block. The menus keep nothing else between frames: what they
// draw comes from the engaged instance's record and the hover flags.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace trevant {

class App;

// One row of the dead-reckoning menu block: a setting's label, its current value and whether the
// mouse is over it. A row whose label is empty shows its value alone; `help` (the setting's full
// caption and value) is written on the help line while the row is hovered.
struct MenuTableRow {
  std::string label;
  std::string value;
  bool hovered = false;
  std::string help{};
};

struct InstanceMenusState {
  // The rows of the dead-reckoning block of the instance in `slot` (from 0); empty: no rows.
  std::function<std::vector<MenuTableRow>(const App&, int slot)> type11_menu_rows;
};

}  // namespace trevant
