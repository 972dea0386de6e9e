// The bundle a frame is drawn from (`render_frame_inputs`) and what the frame gives back
// (`RenderOutputs`).
//
// The inputs are a read-only view of the application object taken at the moment of the call
// (every plain input is the field or cached value of the same name, read in place: instance
// records, pools, channels, colour maps, glyph tables, mesh lists), plus the members that need
// work to gather (the split start label, the colour-map names, the marked-event value, the
// sampling rate as an integer, the sweep times). Nothing large is copied per frame: the
// arc-ball's stored rotations are read in place.
//
// A frame writes only its outputs: the text scratch buffers, the read-back `pixels` with
// `opengl_captured`, and the window object's elevation colour.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "vis3d/model/arcball.h"

namespace trevant {

class App;

struct render_frame_inputs {
  // Defined with the frame driver, where the application object is complete.
  render_frame_inputs(const App& a, const std::vector<std::vector<float>>& mesh_v,
                      const std::vector<std::vector<std::uint32_t>>& mesh_i, const std::vector<float>& ico_v,
                      const std::vector<std::uint32_t>& ico_i);

  const App& app;

  // ---- gl_view ----
  std::int32_t opengl_3d_width_val = 0, opengl_3d_height_val = 0;
  bool read_pixels = false;
  bool GLpersp = false;
  std::int32_t perspective_far = 0;

  // ---- stroke_text ----
  std::string timedatestring;  // "Start: d/m/y h:m:s" of the split in the 2-D strip
  int hour_start = 0, hour_stop = 0, minute_start = 0, minute_stop = 0, second_start = 0, second_stop = 0;

  // ---- trace_overlay ----
  std::int64_t split_val = 0;  // the loaded split, counted from 1
  int marked_events_val = 1;   // value of new marks
  int freq_det_val_value = 0;  // events per second, truncated

  // ---- colourmap_designer ----
  std::string colourmap_name_string, colourmap_name_string_dubai, colourmap_name_string_elev,
      colourmap_name_string_dyn;

  // ---- vis_arrays: lists by reference ----
  const std::vector<std::vector<float>>& mesh_vertices;
  const std::vector<std::vector<std::uint32_t>>& meshVertIndices;
  const std::vector<float>& icosohedron_verts;
  const std::vector<std::uint32_t>& icosohedron_inds;
  std::span<const double> pass_data;  // the builders' vector store (empty until they exist)
  // The housing's placement in each of the 24 device orientations: 5 integers per orientation.
  std::span<const std::int32_t> orientation_orv_visual_matrices;

  // ---- instance rotations ----
  const std::array<float, kAbQuatStoreValues>& ab_quat_store;  // the arc-ball's stored 4 x 4 matrices
};

struct RenderOutputs {
  std::span<double> alpha_numeric_draw_list;
  std::span<std::int32_t> alpha_numeric_draw_list_strips;
  std::int64_t* strip_counter = nullptr;
  std::int64_t main_array_pointer = 0;  // running point count of the text, by value
  std::span<std::uint8_t> pixels;       // receives the read-back
  bool opengl_captured = false;         // set by a frame that read its pixels back
  int read_back_width = 0, read_back_height = 0;
  float* elev_r = nullptr;
  float* elev_g = nullptr;
  float* elev_b = nullptr;
};

}  // namespace trevant
