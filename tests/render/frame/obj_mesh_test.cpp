// The OBJ subset of the animal meshes: a table of small texts, each named after what it guards
// against, and the file reader on missing and hostile files.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "render/frame/obj_mesh.h"
#include "support/temp_dir.h"

namespace trevant {
namespace {

const char* const kSquare = "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\n";
// The start of an executable: bytes, NULs and a "v" without numbers.
constexpr char kBinary[] = "\x7f" "ELF\x02\x01\x01\0\0\0v\x01\xff f\xfe\nf 1 2 3\n";

struct ObjCase {
  const char* name;
  std::string text;
  std::size_t vertices;
  std::vector<std::uint32_t> indices;
  std::size_t dropped;
};

class ObjCases : public testing::TestWithParam<ObjCase> {};

TEST_P(ObjCases, ReadsWhatTheTextHolds) {
  const ObjCase& c = GetParam();
  const ObjMesh m = read_obj_text(c.text);
  EXPECT_EQ(m.vertices.size() / 3, c.vertices);
  EXPECT_EQ(m.indices, c.indices);
  EXPECT_EQ(m.dropped_faces, c.dropped);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, ObjCases,
    testing::Values(
        ObjCase{"plain_triangle", std::string(kSquare) + "f 1 2 3\n", 4, {0, 1, 2}, 0},
        // Vertex numbers are 1-based in the file and stored 0-based.
        ObjCase{"quad_with_texture_and_normal_is_two_triangles", std::string(kSquare) + "f 1/1/1 2/2/2 3/3/3 4/4/4\n", 4,
                {0, 1, 2, 0, 2, 3}, 0},
        ObjCase{"vertex_and_normal_without_texture", std::string(kSquare) + "f 1//1 2//1 4//1\n", 4, {0, 1, 3}, 0},
        ObjCase{"vertex_and_texture", std::string(kSquare) + "f 4/1 3/2 2/3\n", 4, {3, 2, 1}, 0},
        ObjCase{"pentagon_is_fanned", "v 0 0 0\nv 1 0 0\nv 2 1 0\nv 1 2 0\nv 0 1 0\nf 1 2 3 4 5\n", 5,
                {0, 1, 2, 0, 2, 3, 0, 3, 4}, 0},
        ObjCase{"negative_numbers_count_back", std::string(kSquare) + "f -4 -3 -2\n", 4, {0, 1, 2}, 0},
        // A corner beyond the vertices would have read past the list.
        ObjCase{"index_beyond_the_vertices_drops_the_face", std::string(kSquare) + "f 1 2 5\nf 1 2 3\n", 4, {0, 1, 2}, 1},
        ObjCase{"index_zero_drops_the_face", std::string(kSquare) + "f 0 1 2\n", 4, {}, 1},
        ObjCase{"non_finite_vertex_drops_its_faces", "v 0 0 0\nv nan 0 0\nv 1 1 0\nv 0 1 0\nf 1 2 3\nf 1 3 4\n", 4,
                {0, 2, 3}, 1},
        ObjCase{"polygons_before_any_vertex_gives_an_empty_mesh", std::string("polygons\n") + kSquare + "f 1 2 3\n", 0,
                {}, 0},
        ObjCase{"polygons_ends_the_mesh", std::string(kSquare) + "f 1 2 3\n# polygons\nf 2 3 4\n", 4, {0, 1, 2}, 0},
        ObjCase{"comments_normals_and_groups_are_skipped",
                std::string("# a fox\no fox\nvn 0 0 1\nvt 0 0\ng body\n") + kSquare + "usemtl fur\ns 1\nf 1 2 3\n", 4,
                {0, 1, 2}, 0},
        ObjCase{"crlf_line_ends", "v 0 0 0\r\nv 1 0 0\r\nv 0 1 0\r\nf 1 2 3\r\n", 3, {0, 1, 2}, 0},
        ObjCase{"faces_of_two_corners_are_not_read", std::string(kSquare) + "f 1 2\n", 4, {}, 0},
        ObjCase{"binary_text_reads_nothing", std::string(kBinary, sizeof kBinary - 1), 0, {}, 1},
        ObjCase{"empty_text", "", 0, {}, 0}),
    [](const testing::TestParamInfo<ObjCase>& i) { return std::string(i.param.name); });

TEST(ObjMesh, BadLinesAreCountedNotRead) {
  const ObjMesh m = read_obj_text("v 1 2\nv 1 2 x\nv 0 0 0\nf a b c\n");
  EXPECT_EQ(m.vertices.size(), 3u);
  EXPECT_EQ(m.bad_lines, 3u);
}

// Texts beyond a size limit keep what comes before the limit and say they stopped, however they
// are cut (pieces read side by side stop soon after their count passes the limit).
TEST(ObjMesh, TextsBeyondTheSizeLimitsStopThere) {
  std::string vertex_lines;
  for (int i = 0; i < 1005; ++i) vertex_lines += "v 0 0 0\n";
  // One vertex and fans of 40 corners: 38 triangles a line.
  std::string fan_lines = "v 0 0 0\n";
  for (int i = 0; i < 60; ++i) {
    fan_lines += "f";
    for (int k = 0; k < 40; ++k) fan_lines += " 1";
    fan_lines += '\n';
  }
  for (const unsigned pieces : {1u, 8u}) {
    const ObjReadSettings s{pieces, 64, 1000, 2000};
    const ObjMesh v = read_obj_text(vertex_lines, s);
    EXPECT_EQ(v.vertices.size() / 3, 1000u);
    EXPECT_TRUE(v.truncated);
    const ObjMesh f = read_obj_text(fan_lines, s);
    EXPECT_EQ(f.indices.size() / 3, 2000 / 38 * 38u);
    EXPECT_TRUE(f.truncated);
  }
}

TEST(ObjMesh, MissingFileGivesAnEmptyMeshAndAReason) {
  test::TempDir dir;
  const ObjFileResult r = read_obj_file(dir.file("none.obj"));
  EXPECT_FALSE(r.error.empty());
  EXPECT_TRUE(r.mesh.vertices.empty());
  EXPECT_TRUE(r.mesh.indices.empty());
}

TEST(ObjMesh, FileIsReadWhole) {
  test::TempDir dir;
  const auto path = dir.write("box.obj", std::string(kSquare) + "f 1 2 3 4");
  const ObjFileResult r = read_obj_file(path);
  EXPECT_TRUE(r.error.empty());
  EXPECT_EQ(r.mesh.indices.size(), 6u);
}

}  // namespace
}  // namespace trevant
