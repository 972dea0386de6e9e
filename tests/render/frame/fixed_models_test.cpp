// The fixed models as tables: the mouse glyph, the housings' quad counts and extents, the arrow,
// and the icosahedron's subdivision into the overlays' unit sphere.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "render/frame/fixed_models.h"

namespace trevant {
namespace {

// Counts only the faces with four corners, so a housing made purely of quads returns its full face
// count.
int quads(const Model& m) {
  int n = 0;
  for (const ModelFace& f : m) n += f.corners == 4;
  return n;
}

TEST(FixedModels, HousingsHaveTheirQuadCounts) {
  EXPECT_EQ(quads(marlo_303_model()), 12);
  EXPECT_EQ(quads(tivet_9ds1_model()), 12);
  EXPECT_EQ(quads(brisa_9ds1_model()), 11);
  EXPECT_EQ(quads(kestan_303_model()), 37);
  // Each housing index 0 to 3 must consist of quads only, since its quad count has to equal its
  // size.
  for (int k = 0; k < 4; ++k) EXPECT_EQ(quads(housing_model(k)), static_cast<int>(housing_model(k).size()));
  EXPECT_STREQ(housing_name(0), "Kestan");
  EXPECT_STREQ(housing_name(1), "Marlo");
  EXPECT_STREQ(housing_name(2), "Tivet");
  EXPECT_STREQ(housing_name(3), "Brisa");
}

// Each corner must lie within the board's half-widths bx in x and bz in z and within 0.06 in y,
// with 1e-6 of slack for float rounding.
TEST(FixedModels, HousingsStayInsideTheirBoards) {
  const struct {
    Model m;
    float bx, bz;
  } cases[] = {{marlo_303_model(), 0.13f, 0.2f},
               {tivet_9ds1_model(), 0.13f, 0.16f},
               {brisa_9ds1_model(), 0.1f, 0.18f},
               {kestan_303_model(), 0.2f, 0.2f}};
  for (const auto& c : cases)
    for (const ModelFace& f : c.m)
      for (int k = 0; k < f.corners; ++k) {
        EXPECT_LE(std::abs(f.v[k][0]), c.bx + 1e-6f);
        EXPECT_LE(std::abs(f.v[k][2]), c.bz + 1e-6f);
        EXPECT_LE(std::abs(f.v[k][1]), 0.06f + 1e-6f);
      }
}

TEST(FixedModels, ArrowPointsTowardsMinusY) {
  // Both limits start at 0, so the checks below only hold if the arrow reaches -0.6 and 0.6 on
  // either side of the origin.
  float min_y = 0, max_y = 0;
  int triangles = 0;
  for (const ModelFace& f : arrow_3d_model()) {
    triangles += f.corners == 3;
    for (int k = 0; k < f.corners; ++k) {
      min_y = std::min(min_y, f.v[k][1]);
      max_y = std::max(max_y, f.v[k][1]);
      EXPECT_LE(std::abs(f.v[k][2]), 0.1f + 1e-6f);
    }
  }
  EXPECT_FLOAT_EQ(min_y, -0.6f);
  EXPECT_FLOAT_EQ(max_y, 0.6f);
  // Only two faces are triangles; the rest of the arrow's faces may have any other corner count.
  EXPECT_EQ(triangles, 2);
}

TEST(FixedModels, MouseGlyphTablesHaveTheirSizesAndClosedFans) {
  const MouseGlyphTables t = mouse_glyph_tables();
  EXPECT_EQ(t.outline.size(), 69u);
  EXPECT_EQ(t.left.size(), 14u);
  EXPECT_EQ(t.middle.size(), 24u);
  EXPECT_EQ(t.right.size(), 14u);
  // Table values are in glyph units divided by 50, so 4 becomes 0.08.
  EXPECT_FLOAT_EQ(t.outline[0], 4.0f / 50);
  // Header 4 strokes of 9, 6, 11 and 6 points: 5 + 2 x 32 values.
  EXPECT_EQ(5 + 2 * (9 + 6 + 11 + 6), 69);
  // The left fan closes on its second point (-2.5, 5.5).
  EXPECT_FLOAT_EQ(t.left[2], -2.5f / 50);
  EXPECT_FLOAT_EQ(t.left[3], 5.5f / 50);
  // Values 12 and 13 are the fan's last point, which must repeat the point at values 2 and 3.
  EXPECT_FLOAT_EQ(t.left[12], t.left[2]);
  EXPECT_FLOAT_EQ(t.left[13], t.left[3]);
}

// The icosahedron starts with 12 vertices of three floats (36 values) and 20 triangles (60
// indices); three rounds each split every triangle into four, so 20 x 4 x 4 x 4 = 1280 triangles.
TEST(FixedModels, ThreeRoundsGive1280UnitTriangles) {
  std::vector<float> v, vt;
  std::vector<std::uint32_t> i, it;
  icosahedron(v, i);
  EXPECT_EQ(v.size(), 36u);
  EXPECT_EQ(i.size(), 60u);
  subdivided_icosahedron(v, i, vt, it);
  EXPECT_EQ(i.size(), 1280u * 3);
  // The scratch vectors vt and it are left empty once the rounds finish.
  EXPECT_TRUE(vt.empty());
  EXPECT_TRUE(it.empty());
  // Every vertex after subdivision must have unit length, including the added midpoints.
  for (std::size_t k = 0; k < v.size(); k += 3)
    EXPECT_NEAR(std::sqrt(v[k] * v[k] + v[k + 1] * v[k + 1] + v[k + 2] * v[k + 2]), 1.0f, 1e-6f);
  for (const std::uint32_t x : i) ASSERT_LT(x, v.size() / 3);
}

// A single round does not push midpoints onto the sphere: m_bc comes out as (1, 1, 0), of length
// about 1.414.
TEST(FixedModels, OneRoundPutsMidpointsInTheFourTriangles) {
  std::vector<float> v = {0, 0, 0, 2, 0, 0, 0, 2, 0}, vt;
  std::vector<std::uint32_t> i = {0, 1, 2}, it;
  subdivide_icosahedron_round(v, i, vt, it);
  ASSERT_EQ(v.size(), 18u);
  // a, b, c, m_ab, m_bc, m_ca
  EXPECT_EQ((std::vector<float>(v.begin() + 9, v.end())), (std::vector<float>{1, 0, 0, 1, 1, 0, 0, 1, 0}));
  // The four triangles are (a, m_ab, m_ca), (m_ab, b, m_bc), (m_ab, m_bc, m_ca) and (m_ca, m_bc,
  // c), in that order.
  EXPECT_EQ(i, (std::vector<std::uint32_t>{0, 3, 5, 3, 1, 4, 3, 4, 5, 5, 4, 2}));
}

}  // namespace
}  // namespace trevant
