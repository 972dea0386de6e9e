// Geometry fixed by the program: the mouse glyph of the in-scene buttons, the four tag housings
// and the compass arrow as tables of coloured faces, and the icosahedron with its subdivision
// into the unit sphere of the overlays. Plain tables; the GL drawing is in frame_gl.h.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace trevant {

// ---- mouse glyph (values in glyph units / 50) ----
struct MouseGlyphTables {
  std::vector<float> outline;  // header 4, 9, 6, 11, 6 then four strokes of points (69 values)
  std::vector<float> left;     // triangle fan, 7 points
  std::vector<float> middle;   // four triangles, 12 points
  std::vector<float> right;    // triangle fan, 7 points
};
MouseGlyphTables mouse_glyph_tables();

// ---- housings and arrow ----
// One flat face: 3 or 4 corners in drawing order, one colour.
struct ModelFace {
  std::array<float, 3> colour{};
  int corners = 4;
  std::array<std::array<float, 3>, 4> v{};
};
using Model = std::vector<ModelFace>;

// The board lies in the x-z plane, its thickness along y.
Model kestan_303_model();  // 37 quads
Model marlo_303_model();   // 12 quads
Model tivet_9ds1_model();  // 12 quads
Model brisa_9ds1_model();  // 11 quads
// The point-compass arrow pointing towards -y, 0.2 thick.
Model arrow_3d_model();
// The housing of `device_orientation_selection`: 0 Kestan, 1 Marlo, 2 Tivet, 3 Brisa (others:
// Kestan).
const Model& housing_model(int device_orientation_selection);
const char* housing_name(int device_orientation_selection);

// ---- icosahedron ----
void icosahedron(std::vector<float>& verts, std::vector<std::uint32_t>& inds);
// One round: each triangle (a, b, c) becomes its corners and edge midpoints (six vertices of
// its own) and four triangles. `verts_temp` and `inds_temp` are the work lists.
void subdivide_icosahedron_round(std::vector<float>& verts, std::vector<std::uint32_t>& inds,
                                 std::vector<float>& verts_temp, std::vector<std::uint32_t>& inds_temp);
// Scales every vertex to unit length.
void normalise_vertices(std::vector<float>& verts);
// The overlays' sphere: the icosahedron, three rounds, unit length (1,280 triangles).
void subdivided_icosahedron(std::vector<float>& verts, std::vector<std::uint32_t>& inds,
                            std::vector<float>& verts_temp, std::vector<std::uint32_t>& inds_temp, int rounds = 3);

}  // namespace trevant
