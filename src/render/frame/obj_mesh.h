// Animal meshes: the subset of the OBJ text format the scene reads.
//
// Line by line, up to the end of the text or the first line holding the word "polygons":
//   v x y z          a vertex (three numbers; further values on the line are ignored)
//   f c1 c2 c3 ...   a face of three or more corners, each `v`, `v/t`, `v//n` or `v/t/n` with a
//                    1-based vertex number (a negative number counts back from the last vertex
//                    read); a face of n corners is fanned into n - 2 triangles (c1, ck, ck+1)
//   anything else    skipped (comments, normals, texture coordinates, groups, materials)
// Faces whose corners name no vertex, or a vertex with a value that is not a finite number, are
// dropped and counted; so are lines that do not parse. A text with more than kObjMaxVertices
// vertices or kObjMaxTriangles triangles stops there (what was read so far is kept).
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace trevant {

inline constexpr std::size_t kObjMaxVertices = 4'000'000;
inline constexpr std::size_t kObjMaxTriangles = 8'000'000;
inline constexpr std::uintmax_t kObjMaxFileBytes = 512ull * 1024 * 1024;

struct ObjMesh {
  std::vector<float> vertices;         // x, y, z per vertex
  std::vector<std::uint32_t> indices;  // three 0-based vertex numbers per triangle
  std::size_t dropped_faces = 0;       // faces with a bad corner or a non-finite vertex
  std::size_t bad_lines = 0;           // "v" or "f" lines that did not parse
  bool truncated = false;              // stopped at a size limit
};

// How a text is read: large texts are cut at line ends into pieces read side by side on the
// shared worker threads (at most `pieces`, 0: a few per worker thread, or one piece when there is
// one thread; no piece under `min_piece_bytes`). The mesh is the same however the text is cut.
// Common lines are read with the processor's wide vector instructions where it has them
// (`vector_lines`), giving the same mesh. The size limits are lowered, and the vector
// instructions turned off, only by tests.
struct ObjReadSettings {
  unsigned pieces = 0;
  std::size_t min_piece_bytes = 256 * 1024;
  std::size_t max_vertices = kObjMaxVertices;
  std::size_t max_triangles = kObjMaxTriangles;
  bool vector_lines = true;
};

ObjMesh read_obj_text(std::string_view text, const ObjReadSettings& settings = {});

struct ObjFileResult {
  ObjMesh mesh;
  std::string error;  // empty when the file was read
};
// Reads a mesh file; a file that cannot be opened, is larger than kObjMaxFileBytes or needs more
// memory than there is gives an empty mesh and an error text.
ObjFileResult read_obj_file(const std::filesystem::path& path, const ObjReadSettings& settings = {});

// The nine animal mesh files, in the order of `Visualisation.animal_mesh_index` (1-9).
inline constexpr const char* kAnimalMeshFiles[9] = {
    "wild_boar_good.obj", "deer_red.obj",    "deer_doe_good.obj", "deer_stag_good.obj", "deer_calf_good.obj",
    "male_fox_good.obj",  "crow_good.obj",   "fox_cub_good.obj",  "bear_cub_good.obj"};

}  // namespace trevant
