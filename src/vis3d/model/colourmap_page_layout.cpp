// The colour-map page (`tab_colourmap_gen`): the designer's seven stops (red, green, blue), the
// five stop positions, the name of the next stored map, the list of stored maps and the file
// buttons. The map lists of the instance menus and older 3-D pages sit on those pages.
#include "vis3d/model/vis_model_state.h"

namespace trevant {

void VisModelState::place_controls() {
  std::vector<platform::PageRow> rows;
  const std::string stops = "Colour stops (0-255)";
  for (std::size_t k = 0; k < kColourmapStops; ++k) {
    const std::string n = std::to_string(k + 1);
    const int row = static_cast<int>(k);
    rows.push_back({opengl_colourmap_red_slider[k].get(), "Stop " + n + " red", stops, row});
    rows.push_back({opengl_colourmap_green_slider[k].get(), "green", stops, row});
    rows.push_back({opengl_colourmap_blue_slider[k].get(), "blue", stops, row});
  }
  const std::string positions = "Stop positions (entry 0-999)";
  for (std::size_t k = 0; k < kColourmapPositions; ++k)
    rows.push_back({opengl_colourmap_horiz_track[k].get(), "Stop " + std::to_string(k + 2) + " at entry", positions,
                    static_cast<int>(k)});
  const std::string maps = "Stored maps";
  rows.push_back({&opengl_colourmap_maps_tb, "Name of the next stored map", maps, 0});
  rows.push_back({&opengl_colourmap_add_new, "", maps, 0});
  rows.push_back({&opengl_colourmap_combo, "Map to edit", maps, 1});
  rows.push_back({&opengl_colourmap_export, "", maps, 2});
  rows.push_back({&opengl_colourmap_import, "", maps, 2});
  rows.push_back({&colourmap_preview_panel, "Working map", "Preview", 0});
  platform::place_rows(kColourmapPage, rows);
}

}  // namespace trevant
