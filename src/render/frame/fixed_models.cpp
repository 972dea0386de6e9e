/*
 * Builds fixed geometry in code: board housings and a 3-D arrow as lists of flat coloured faces,
 * line tables for the mouse glyph, and a unit-sphere mesh. Each face holds its colour, its vertex
 * count and four corners; a triangle leaves its fourth corner at zero. The four housings are built
 * once, on the first call to housing_model, and handed out by reference after that. The sphere
 * comes from an icosahedron whose triangles are split into four for each round, and whose vertices
 * are pushed out to unit length only after the last round.
 */
#include "render/frame/fixed_models.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <utility>

namespace trevant {
namespace {

using Rgb = std::array<float, 3>;
using P3 = std::array<float, 3>;

constexpr Rgb kBoardTop{0.2f, 0.6f, 0.3f};
constexpr Rgb kBoardBottom{0.2f, 0.6f, 0.0f};
constexpr Rgb kBoardEnd{0.2f, 0.45f, 0.0f};
constexpr Rgb kBoardSide{0.5f, 1.0f, 0.5f};
constexpr Rgb kBlack{0, 0, 0};
constexpr Rgb kGrey75{0.75f, 0.75f, 0.75f};
// The board is 0.02 thick. Parts lie at ±0.011, just outside its faces at ±0.01, so they never
// share a plane with the board.
constexpr float kBoardHalfThickness = 0.01f;
constexpr float kTopParts = 0.011f, kUnderParts = -0.011f;

ModelFace quad(Rgb c, P3 a, P3 b, P3 d, P3 e) { return ModelFace{c, 4, {a, b, d, e}}; }
// The count of 3 marks the zero fourth corner as unused.
ModelFace tri(Rgb c, P3 a, P3 b, P3 d) { return ModelFace{c, 3, {a, b, d, P3{}}}; }

// A patch lying flat at height y over x0..x1, z0..z1.
ModelFace flat(Rgb c, float y, float x0, float x1, float z0, float z1) {
  // Corners go round the patch in order: (x0,z0), (x1,z0), (x1,z1), (x0,z1).
  return quad(c, {x0, y, z0}, {x1, y, z0}, {x1, y, z1}, {x0, y, z1});
}

// The board box of half sizes bx, bz: top, bottom, the two ends and the two sides.
void board_box(Model& m, float bx, float bz) {
  const float t = kBoardHalfThickness;
  m.push_back(flat(kBoardTop, t, -bx, bx, -bz, bz));
  m.push_back(flat(kBoardBottom, -t, -bx, bx, -bz, bz));
  // The two ends lie at z = ±bz and the two sides at x = ±bx, each one spanning the full
  // thickness.
  for (const float z : {bz, -bz}) m.push_back(quad(kBoardEnd, {-bx, -t, z}, {bx, -t, z}, {bx, t, z}, {-bx, t, z}));
  for (const float x : {bx, -bx}) m.push_back(quad(kBoardSide, {x, -t, -bz}, {x, -t, bz}, {x, t, bz}, {x, t, -bz}));
}

// A connector block standing on the board from y 0.01 to 0.06: its top and four sides. The long
// sides run along z at x0 (outer) and x1 (inner).
void block(Model& m, float x_outer, float x_inner, float z0, float z1, Rgb outer, Rgb inner, Rgb top, Rgb ends) {
  // The block's foot at 0.01 sits on the board top.
  const float y0 = 0.01f, y1 = 0.06f;
  m.push_back(quad(outer, {x_outer, y0, z0}, {x_outer, y0, z1}, {x_outer, y1, z1}, {x_outer, y1, z0}));
  m.push_back(quad(inner, {x_inner, y0, z0}, {x_inner, y0, z1}, {x_inner, y1, z1}, {x_inner, y1, z0}));
  // min and max let x_outer lie on either side of x_inner, which is needed for the blocks on the
  // negative-x edge.
  m.push_back(flat(top, y1, std::min(x_outer, x_inner), std::max(x_outer, x_inner), z0, z1));
  for (const float z : {z0, z1})
    m.push_back(quad(ends, {x_outer, y0, z}, {x_inner, y0, z}, {x_inner, y1, z}, {x_outer, y1, z}));
}

}  // namespace

MouseGlyphTables mouse_glyph_tables() {
  // Every listed value, the leading ones included, is divided by 50.
  static constexpr float k = 50.0f;
  auto scaled = [](std::initializer_list<float> values) {
    std::vector<float> out;
    out.reserve(values.size());
    for (const float v : values) out.push_back(v / k);
    return out;
  };
  MouseGlyphTables t;
  // The strokes are x,y pairs, and each one ends on its own first point, so it draws closed.
  t.outline = scaled({4, 9, 6, 11, 6,
                      // stroke 1: the body
                      -3, 6, 3, 6, 4, 4, 4, -5, 3, -6, -3, -6, -4, -5, -4, 4, -3, 6,
                      // stroke 2: the left button
                      -1.5f, 2, -3.5f, 2, -3.5f, 3.5f, -2.5f, 5.5f, -1.5f, 5.5f, -1.5f, 2,
                      // stroke 3: the wheel arrow
                      0, 2, -1, 3, -0.5f, 3, -0.5f, 4.5f, -1, 4.5f, 0, 5.5f, 1, 4.5f, 0.5f, 4.5f, 0.5f, 3, 1, 3, 0, 2,
                      // stroke 4: the right button
                      1.5f, 2, 1.5f, 5.5f, 2.5f, 5.5f, 3.5f, 3.5f, 3.5f, 2, 1.5f, 2});
  // These use the same glyph units as the outline; the left and right tables mirror each other in
  // x.
  t.left = scaled({-2.5f, 3.5f, -2.5f, 5.5f, -1.5f, 5.5f, -1.5f, 2, -3.5f, 2, -3.5f, 3.5f, -2.5f, 5.5f});
  t.middle = scaled({-1, 4.5f, 0, 5.5f, 1, 4.5f, -0.5f, 3, -0.5f, 4.5f, 0.5f, 4.5f, 0.5f, 4.5f, -0.5f, 3, 0.5f, 3,
                     -1, 3, 1, 3, 0, 2});
  t.right = scaled({2.5f, 3.5f, 2.5f, 5.5f, 1.5f, 5.5f, 1.5f, 2, 3.5f, 2, 3.5f, 3.5f, 2.5f, 5.5f});
  return t;
}

Model marlo_303_model() {
  Model m;
  // The grey underside patch lies just below the board's bottom face; the black and grey parts lie
  // on top.
  m.push_back(flat(kGrey75, kUnderParts, -0.10f, 0.11f, -0.18f, 0.10f));
  board_box(m, 0.13f, 0.2f);
  m.push_back(flat(kBlack, kTopParts, -0.06f, 0.06f, -0.06f, 0.06f));
  m.push_back(flat(kGrey75, kUnderParts, -0.05f, 0.05f, 0.095f, 0.195f));
  m.push_back(flat(kBlack, kTopParts, 0.04f, 0.09f, 0.11f, 0.185f));
  m.push_back(flat({0.7f, 0.7f, 0.7f}, kTopParts, -0.073f, -0.025f, 0.10f, 0.185f));
  m.push_back(flat({0.9f, 0.9f, 0.7f}, kTopParts, -0.025f, -0.015f, 0.13f, 0.145f));
  return m;
}

Model tivet_9ds1_model() {
  Model m;
  m.push_back(flat(kGrey75, kUnderParts, -0.1f, 0.1f, -0.12f, 0.14f));
  board_box(m, 0.13f, 0.16f);
  m.push_back(flat(kBlack, kTopParts, -0.06f, 0.06f, -0.06f, 0.06f));
  m.push_back(flat(kGrey75, kTopParts, -0.058f, 0.005f, 0.07f, 0.095f));
  m.push_back(flat(kGrey75, kTopParts, -0.12f, -0.08f, -0.005f, 0.05f));
  m.push_back(flat(kBlack, kTopParts, 0.07f, 0.125f, 0.105f, 0.155f));
  m.push_back(flat(kBlack, kTopParts, 0.0f, 0.11f, -0.155f, -0.115f));
  return m;
}

Model brisa_9ds1_model() {
  Model m;
  board_box(m, 0.1f, 0.18f);
  m.push_back(flat(kBlack, kTopParts, -0.095f, 0.05f, -0.175f, 0.0f));
  m.push_back(flat(kBlack, kTopParts, 0.055f, 0.09f, -0.15f, -0.03f));
  m.push_back(flat(kBlack, kTopParts, -0.08f, -0.01f, 0.1f, 0.165f));
  m.push_back(flat(kGrey75, kTopParts, -0.02f, 0.02f, 0.03f, 0.07f));
  m.push_back(flat(kGrey75, kTopParts, 0.03f, 0.07f, 0.075f, 0.13f));
  return m;
}

Model kestan_303_model() {
  constexpr Rgb outer{0.5f, 0.5f, 0}, inner{0.5f, 0.4f, 0}, top{0.3f, 0.4f, 0.3f}, ends{0.3f, 0.4f, 0};
  Model m;
  m.push_back(flat(kGrey75, kUnderParts, -0.1f, 0.1f, -0.18f, 0.1f));
  board_box(m, 0.2f, 0.2f);
  // The blocks with outer walls at x = ±0.2 stand flush with the board edge, since bx = 0.2.
  block(m, 0.2f, 0.15f, -0.18f, 0.0f, outer, inner, top, ends);
  block(m, 0.2f, 0.15f, 0.01f, 0.1f, outer, inner, top, ends);
  block(m, -0.2f, -0.15f, 0.01f, 0.08f, outer, inner, top, ends);
  block(m, -0.2f, -0.15f, -0.05f, 0.0f, outer, inner, top, ends);
  // This block runs along x, from 0 to 0.08, at the z = -0.2 edge, and its top takes the end
  // colour.
  block(m, 0.0f, 0.08f, -0.2f, -0.15f, outer, inner, ends, ends);
  m.push_back(flat(kBlack, kTopParts, -0.06f, 0.06f, -0.06f, 0.06f));
  m.push_back(flat(kGrey75, kTopParts, -0.05f, 0.05f, 0.095f, 0.195f));
  m.push_back(flat(kBlack, kTopParts, 0.13f, 0.18f, 0.12f, 0.195f));
  m.push_back(flat({0.5f, 0.5f, 0.5f}, kTopParts, -0.19f, -0.09f, 0.15f, 0.19f));
  m.push_back(flat({0.5f, 0.5f, 0.5f}, kTopParts, -0.19f, -0.09f, 0.1f, 0.14f));
  return m;
}

Model arrow_3d_model() {
  constexpr Rgb red{1, 0, 0}, olive{0.6f, 0.6f, 0}, dark_red{0.8f, 0, 0}, green{0, 0.6f, 0}, shoulder{0.4f, 0, 0};
  constexpr float zf = 0.1f, zb = -0.1f;
  Model m;
  // Shaft x +-0.2, y -0.2 ... 0.6.
  m.push_back(quad(red, {-0.2f, -0.2f, zf}, {0.2f, -0.2f, zf}, {0.2f, 0.6f, zf}, {-0.2f, 0.6f, zf}));
  m.push_back(quad(olive, {-0.2f, -0.2f, zb}, {0.2f, -0.2f, zb}, {0.2f, 0.6f, zb}, {-0.2f, 0.6f, zb}));
  for (const float x : {0.2f, -0.2f})
    m.push_back(quad(dark_red, {x, -0.2f, zb}, {x, 0.6f, zb}, {x, 0.6f, zf}, {x, -0.2f, zf}));
  // The green face closes the tail end of the shaft, at y = 0.6.
  m.push_back(quad(green, {-0.2f, 0.6f, zb}, {0.2f, 0.6f, zb}, {0.2f, 0.6f, zf}, {-0.2f, 0.6f, zf}));
  // Head.
  m.push_back(tri(red, {0, -0.6f, zf}, {-0.4f, -0.2f, zf}, {0.4f, -0.2f, zf}));
  m.push_back(tri(olive, {0, -0.6f, zb}, {-0.4f, -0.2f, zb}, {0.4f, -0.2f, zb}));
  for (const float x : {-0.4f, 0.4f})
    m.push_back(quad(dark_red, {0, -0.6f, zb}, {x, -0.2f, zb}, {x, -0.2f, zf}, {0, -0.6f, zf}));
  // The shoulders fill the strip at y = -0.2 between the shaft's half width of 0.2 and the head's
  // half width of 0.4.
  for (const float s : {-1.0f, 1.0f})
    m.push_back(quad(shoulder, {0.2f * s, -0.2f, zb}, {0.4f * s, -0.2f, zb}, {0.4f * s, -0.2f, zf}, {0.2f * s, -0.2f, zf}));
  return m;
}

const Model& housing_model(int selection) {
  // The function statics are built together on the first call, and C++ makes that first-time setup
  // thread-safe.
  static const Model kestan = kestan_303_model(), marlo = marlo_303_model(), tivet = tivet_9ds1_model(),
                     brisa = brisa_9ds1_model();
  switch (selection) {
    case 1: return marlo;
    case 2: return tivet;
    case 3: return brisa;
    // Any selection other than 1, 2 or 3, including 0 and negative values, gives Kestan, the same
    // mapping housing_name uses.
    default: return kestan;
  }
}

const char* housing_name(int selection) {
  switch (selection) {
    case 1: return "Marlo";
    case 2: return "Tivet";
    case 3: return "Brisa";
    default: return "Kestan";
  }
}

void icosahedron(std::vector<float>& verts, std::vector<std::uint32_t>& inds) {
  // a² + b² = 1, so all 12 vertices start on the unit sphere; the 60 indices make 20 triangles.
  constexpr float a = 0.525731086730957f, b = 0.8506507873535156f;
  verts = {-a, 0, b, a, 0, b, -a, 0, -b, a, 0, -b, 0, b, a, 0, b, -a, 0, -b, a, 0, -b, -a,
           b, a, 0, -b, a, 0, b, -a, 0, -b, -a, 0};
  inds = {0, 4, 1, 0, 9, 4, 9, 5, 4, 4, 5, 8, 4, 8, 1, 8, 10, 1, 8, 3, 10, 5, 3, 8, 5, 2, 3, 2, 7, 3,
          7, 10, 3, 7, 6, 10, 7, 11, 6, 11, 0, 6, 0, 1, 6, 6, 1, 10, 9, 0, 11, 9, 11, 2, 9, 2, 5, 7, 2, 11};
}

// No vertex is shared: each triangle writes its own six vertices. From the icosahedron, one round
// gives 120 vertices and 80 triangles, and a second gives 480 and 320.
void subdivide_icosahedron_round(std::vector<float>& verts, std::vector<std::uint32_t>& inds,
                                 std::vector<float>& verts_temp, std::vector<std::uint32_t>& inds_temp) {
  verts_temp.clear();
  inds_temp.clear();
  const std::size_t vertex_count = verts.size() / 3;
  verts_temp.reserve(inds.size() / 3 * 18);
  inds_temp.reserve(inds.size() * 4);
  for (std::size_t t = 0; t + 2 < inds.size(); t += 3) {
    // Triangles that point at a missing vertex are dropped.
    if (inds[t] >= vertex_count || inds[t + 1] >= vertex_count || inds[t + 2] >= vertex_count) continue;
    P3 p[3];
    for (int k = 0; k < 3; ++k)
      for (int c = 0; c < 3; ++c) p[k][c] = verts[3 * inds[t + k] + c];
    auto mid = [](const P3& u, const P3& w) { return P3{(u[0] + w[0]) / 2, (u[1] + w[1]) / 2, (u[2] + w[2]) / 2}; };
    // a, b, c, m_ab, m_bc, m_ca
    const P3 six[6] = {p[0], p[1], p[2], mid(p[0], p[1]), mid(p[1], p[2]), mid(p[2], p[0])};
    const auto base = static_cast<std::uint32_t>(verts_temp.size() / 3);
    for (const P3& v : six) verts_temp.insert(verts_temp.end(), v.begin(), v.end());
    const std::uint32_t a = base, b = base + 1, c = base + 2, ab = base + 3, bc = base + 4, ca = base + 5;
    // The four child triangles are (a,ab,ca), (ab,b,bc), (ab,bc,ca) and (ca,bc,c). Each one keeps
    // the parent's winding.
    for (const std::uint32_t i : {a, ab, ca, ab, b, bc, ab, bc, ca, ca, bc, c}) inds_temp.push_back(i);
  }
  // After the swap the scratch vectors hold the old mesh; clearing them keeps their capacity for
  // the next round.
  std::swap(verts, verts_temp);
  std::swap(inds, inds_temp);
  verts_temp.clear();
  inds_temp.clear();
}

void normalise_vertices(std::vector<float>& verts) {
  for (std::size_t i = 0; i + 2 < verts.size(); i += 3) {
    const float n = std::sqrt(verts[i] * verts[i] + verts[i + 1] * verts[i + 1] + verts[i + 2] * verts[i + 2]);
    // Zero-length or non-finite vertices are left as they are.
    if (n == 0 || !std::isfinite(n)) continue;
    for (int c = 0; c < 3; ++c) verts[i + c] /= n;
  }
}

void subdivided_icosahedron(std::vector<float>& verts, std::vector<std::uint32_t>& inds, std::vector<float>& verts_temp,
                            std::vector<std::uint32_t>& inds_temp, int rounds) {
  icosahedron(verts, inds);
  for (int r = 0; r < rounds; ++r) subdivide_icosahedron_round(verts, inds, verts_temp, inds_temp);
  // Midpoints stay inside the sphere until this one final step. With zero or negative rounds, the
  // plain icosahedron comes back.
  normalise_vertices(verts);
}

}  // namespace trevant
