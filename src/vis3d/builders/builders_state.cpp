/*
 * Constructs the builders' state with the event-selection "Reset selection" button and
 * cell-inversion check box registered, gives both tool tips and places them in the selection group
 * of the 3-D view tab.
 */
#include "vis3d/builders/builders_state.h"

namespace trevant {

BuildersState::BuildersState(platform::ControlRegistry& r)
    : opengl_even_select_reset(r, "opengl_even_select_reset", "Reset selection"),
      opengl_even_invert_select_pads_cb(r, "opengl_even_invert_select_pads_cb", "Invert cell selection"),
      item_lists(r) {
  opengl_even_select_reset.set_tool_tip("Selects every sky-sphere cell again, so no event is filtered out");
  opengl_even_invert_select_pads_cb.set_tool_tip("Inverts the selection of sky-sphere cells the 3-D plots show");
  // Both controls go into the same group, so they sit together under the group's heading.
  platform::place_rows("tab_3d_view", {
      {&opengl_even_select_reset, "", kBuildersSelectionGroup, 0},
      {&opengl_even_invert_select_pads_cb, "", kBuildersSelectionGroup, 0},
  });
}

}  // namespace trevant
