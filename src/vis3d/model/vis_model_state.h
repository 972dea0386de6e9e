// Counts of the 3-D model that hold from start-up: axis-label counts, the colour-map designer's
// list, and the 2-D strip's group records.
#pragma once

namespace trevant {

struct VisModelState {
  int opengl_1d2d_hist_x_labels = 52;
  int opengl_1d2d_hist_y_labels = 50;
  int opengl_3d_dot_x_labels = 51;
  int opengl_3d_dot_y_labels = 51;
  int opengl_3d_dot_z_labels = 50;
  int opengl_3d_hist_xyz_labels = 48;
  int opengl_3d_dotplot_colour_labels = 51;
  int opengl_3d_ball_colour_labels = 49;
  int opengl_1d2d_dotplot_colour_labels = 50;

  int colourmaps_global_count = 0;  // entries of the designer's list
  bool colourmap_name_set = false;  // a name was typed in the scene's designer

  int _3d_2d_amp_offs_sliders_fields = 31;     // entries per group record
  int which_3d_2d_graphs_controls_total = 21;  // channel groups of the 2-D strip
};

}  // namespace trevant
