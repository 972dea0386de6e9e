#include "render/frame/obj_mesh.h"

#include <charconv>
#include <cmath>
#include <fstream>
#include <system_error>

namespace trevant {
namespace {

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

// The next whitespace-separated token of `line` from `pos`; empty at the end.
std::string_view next_token(std::string_view line, std::size_t& pos) {
  while (pos < line.size() && is_space(line[pos])) ++pos;
  const std::size_t start = pos;
  while (pos < line.size() && !is_space(line[pos])) ++pos;
  return line.substr(start, pos - start);
}

bool parse_float(std::string_view s, float& out) {
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return ec == std::errc() && end == s.data() + s.size();
}

// The vertex number of a corner `v`, `v/t`, `v//n` or `v/t/n`.
bool parse_corner(std::string_view s, long long& out) {
  const std::size_t slash = s.find('/');
  const std::string_view v = s.substr(0, slash);
  const auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), out);
  return ec == std::errc() && end == v.data() + v.size() && !v.empty();
}

}  // namespace

ObjMesh read_obj_text(std::string_view text) {
  ObjMesh m;
  std::vector<bool> finite;  // per vertex
  std::vector<long long> corners;
  std::size_t line_start = 0;
  while (line_start < text.size()) {
    std::size_t line_end = text.find('\n', line_start);
    if (line_end == std::string_view::npos) line_end = text.size();
    const std::string_view line = text.substr(line_start, line_end - line_start);
    line_start = line_end + 1;
    std::size_t pos = 0;
    const std::string_view key = next_token(line, pos);
    if (key == "polygons") break;
    if (key == "v") {
      if (m.vertices.size() / 3 >= kObjMaxVertices) {
        m.truncated = true;
        break;
      }
      float xyz[3];
      bool ok = true;
      for (float& c : xyz) ok = ok && parse_float(next_token(line, pos), c);
      if (!ok) {
        ++m.bad_lines;
        continue;
      }
      m.vertices.insert(m.vertices.end(), xyz, xyz + 3);
      finite.push_back(std::isfinite(xyz[0]) && std::isfinite(xyz[1]) && std::isfinite(xyz[2]));
    } else if (key == "f") {
      corners.clear();
      bool ok = true;
      for (std::string_view t = next_token(line, pos); !t.empty(); t = next_token(line, pos)) {
        long long c = 0;
        if (!parse_corner(t, c)) {
          ok = false;
          break;
        }
        corners.push_back(c);
      }
      if (!ok || corners.size() < 3) {
        ++m.bad_lines;
        continue;
      }
      const auto count = static_cast<long long>(finite.size());
      bool good = true;
      for (long long& c : corners) {
        c = c < 0 ? count + c : c - 1;  // 0-based
        if (c < 0 || c >= count || !finite[static_cast<std::size_t>(c)]) good = false;
      }
      if (!good) {
        ++m.dropped_faces;
        continue;
      }
      if (m.indices.size() / 3 + corners.size() - 2 > kObjMaxTriangles) {
        m.truncated = true;
        break;
      }
      for (std::size_t k = 1; k + 1 < corners.size(); ++k)
        for (const long long c : {corners[0], corners[k], corners[k + 1]})
          m.indices.push_back(static_cast<std::uint32_t>(c));
    } else {
      // The word "polygons" ends the mesh wherever it stands.
      bool stop = false;
      for (std::string_view t = next_token(line, pos); !t.empty() && !stop; t = next_token(line, pos))
        stop = t == "polygons";
      if (stop) break;
    }
  }
  return m;
}

ObjFileResult read_obj_file(const std::filesystem::path& path) {
  ObjFileResult r;
  std::error_code ec;
  const std::uintmax_t size = std::filesystem::file_size(path, ec);
  if (ec) {
    r.error = "cannot open " + path.string();
    return r;
  }
  if (size > kObjMaxFileBytes) {
    r.error = path.string() + " is larger than a mesh file can be";
    return r;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    r.error = "cannot open " + path.string();
    return r;
  }
  std::string text(static_cast<std::size_t>(size), '\0');
  in.read(text.data(), static_cast<std::streamsize>(size));
  text.resize(static_cast<std::size_t>(in.gcount()));
  r.mesh = read_obj_text(text);
  return r;
}

}  // namespace trevant
