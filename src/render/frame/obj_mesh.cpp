#include "render/frame/obj_mesh.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <memory>
#include <system_error>
#include <thread>

namespace trevant {
namespace {

// Character classes: 1 a space within a line, 2 a line end.
constexpr std::array<std::uint8_t, 256> kClass = [] {
  std::array<std::uint8_t, 256> t{};
  for (const unsigned char c : {' ', '\t', '\r', '\v', '\f'}) t[c] = 1;
  t['\n'] = 2;
  return t;
}();
inline bool is_space(char c) { return kClass[static_cast<unsigned char>(c)] == 1; }
inline bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The general number parse: an optional '+', then what from_chars reads, to the token's end.
bool parse_float(std::string_view s, float& out) {
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return ec == std::errc() && end == s.data() + s.size();
}

// Plain decimals ("-0.25", "12", "3.125") of at most nine digits whose digits make an integer
// up to 2^24 and at most ten decimals: the digits and the power of ten are exact floats, so one
// division rounds exactly as the general parse does. Anything else goes to the general parse.
constexpr float kPow10[11] = {1e0f, 1e1f, 1e2f, 1e3f, 1e4f, 1e5f, 1e6f, 1e7f, 1e8f, 1e9f, 1e10f};

inline bool ends_token(const char* p, const char* end) { return p == end || kClass[static_cast<unsigned char>(*p)] != 0; }

// Reads the number token at p (p at its first character), leaving p at its end.
inline bool parse_number(const char*& at, const char* end, float& out) {
  const char* const s = at;
  const char* p = at;
  if (p < end && *p == '+') ++p;
  bool neg = false;
  if (p < end && *p == '-') {
    neg = true;
    ++p;
  }
  std::uint32_t m = 0;
  int digits = 0, decimals = 0;
  const char* const int_start = p;
  while (p < end && is_digit(*p) && digits < 9) m = m * 10 + static_cast<std::uint32_t>(*p++ - '0'), ++digits;
  bool plain = p > int_start;
  if (plain && p < end && *p == '.') {
    ++p;
    const char* const frac_start = p;
    while (p < end && is_digit(*p) && digits < 9) m = m * 10 + static_cast<std::uint32_t>(*p++ - '0'), ++digits, ++decimals;
    plain = p > frac_start;
  }
  if (plain && ends_token(p, end) && m <= (1u << 24) && decimals <= 10) {
    const float v = static_cast<float>(m) / kPow10[decimals];
    out = neg ? -v : v;
    at = p;
    return true;
  }
  while (!ends_token(p, end)) ++p;
  at = p;
  return parse_float(std::string_view(s, static_cast<std::size_t>(p - s)), out);
}

// The vertex number of the corner token at p (`v`, `v/t`, `v//n` or `v/t/n`), leaving p at its
// end: what from_chars reads of the part before the first '/', which must be all of it.
inline bool parse_corner(const char*& at, const char* end, long long& out) {
  const char* const s = at;
  const char* p = at;
  bool neg = false;
  if (p < end && *p == '-') {
    neg = true;
    ++p;
  }
  const char* const digits_start = p;
  long long v = 0;
  while (p < end && is_digit(*p) && p - digits_start < 18) v = v * 10 + (*p++ - '0');
  const bool quick = p > digits_start && (ends_token(p, end) || *p == '/');
  const char* v_end = p;
  if (!quick)
    while (v_end < end && *v_end != '/' && !ends_token(v_end, end)) ++v_end;
  while (!ends_token(p, end)) ++p;
  at = p;
  if (quick) {
    out = neg ? -v : v;
    return true;
  }
  const auto [stop, ec] = std::from_chars(s, v_end, out);
  return ec == std::errc() && stop == v_end && v_end > s;
}

// Cursor over the text: tokens end at a space, a line end or the text's end.
struct Cursor {
  const char* p;
  const char* end;
  // The next token of the line as [s, e); s == e at the line's end.
  void skip_spaces() {
    while (p < end && is_space(*p)) ++p;
  }
  void token(const char*& s, const char*& e) {
    skip_spaces();
    s = p;
    while (!ends_token(p, end)) ++p;
    e = p;
  }
  // To the start of the next line.
  void next_line() {
    while (p < end && *p != '\n') ++p;
    if (p < end) ++p;
  }
};

bool equals(const char* s, const char* e, std::string_view word) {
  return static_cast<std::size_t>(e - s) == word.size() && std::memcmp(s, word.data(), word.size()) == 0;
}

// Reads the lines of `text` and hands vertices and faces to `sink`:
//   sink.vertex(xyz, finite) -> false stops the reading (a limit)
//   sink.face(corners, count) -> false stops the reading
//   sink.vertex_room() -> false: a "v" line stops the reading (a limit)
// Returns true when the text stopped at the word "polygons".
template <class Sink>
bool read_lines(std::string_view text, Sink& sink, std::size_t& bad_lines) {
  Cursor line{text.data(), text.data() + text.size()};
  long long corners[64];
  std::vector<long long> many;  // faces of more than 64 corners
  for (; line.p < line.end; line.next_line()) {
    const char *ks, *ke;
    line.token(ks, ke);
    const std::size_t klen = static_cast<std::size_t>(ke - ks);
    if (klen == 1 && *ks == 'v') {
      if (!sink.vertex_room()) return false;
      float xyz[3];
      bool ok = true;
      for (float& c : xyz) {
        line.skip_spaces();
        ok = parse_number(line.p, line.end, c);
        if (!ok) break;
      }
      if (!ok) {
        ++bad_lines;
        continue;
      }
      if (!sink.vertex(xyz, std::isfinite(xyz[0]) && std::isfinite(xyz[1]) && std::isfinite(xyz[2]))) return false;
    } else if (klen == 1 && *ks == 'f') {
      std::size_t n = 0;
      many.clear();
      bool ok = true;
      for (;;) {
        line.skip_spaces();
        if (ends_token(line.p, line.end)) break;
        long long c = 0;
        if (!parse_corner(line.p, line.end, c)) {
          ok = false;
          break;
        }
        if (n < 64) {
          corners[n] = c;
        } else {
          if (n == 64) many.assign(corners, corners + 64);
          many.push_back(c);
        }
        ++n;
      }
      if (!ok || n < 3) {
        ++bad_lines;
        continue;
      }
      if (!sink.face(n <= 64 ? corners : many.data(), n)) return false;
    } else {
      // The word "polygons" ends the mesh wherever it stands.
      for (const char *s = ks, *e = ke; s != e; line.token(s, e))
        if (equals(s, e, "polygons")) return true;
    }
  }
  return false;
}

// Reads a whole text in order, resolving each face as it comes: faces name only vertices read
// before them. Holds the size limits.
struct InOrderSink {
  ObjMesh& m;
  std::vector<std::uint8_t> finite;
  bool vertex_room() {
    if (m.vertices.size() / 3 < kObjMaxVertices) return true;
    m.truncated = true;
    return false;
  }
  bool vertex(const float* xyz, bool is_finite) {
    m.vertices.insert(m.vertices.end(), xyz, xyz + 3);
    finite.push_back(is_finite ? 1 : 0);
    return true;
  }
  bool face(long long* c, std::size_t n) {
    const auto count = static_cast<long long>(finite.size());
    for (std::size_t k = 0; k < n; ++k) {
      c[k] = c[k] < 0 ? count + c[k] : c[k] - 1;  // 0-based
      if (c[k] < 0 || c[k] >= count || finite[static_cast<std::size_t>(c[k])] == 0) {
        ++m.dropped_faces;
        return true;
      }
    }
    if (m.indices.size() / 3 + n - 2 > kObjMaxTriangles) {
      m.truncated = true;
      return false;
    }
    for (std::size_t k = 1; k + 1 < n; ++k) {
      m.indices.push_back(static_cast<std::uint32_t>(c[0]));
      m.indices.push_back(static_cast<std::uint32_t>(c[k]));
      m.indices.push_back(static_cast<std::uint32_t>(c[k + 1]));
    }
    return true;
  }
};

// One piece of a text read on its own: its vertices, and its faces kept as written with the
// number of the piece's vertices before each, resolved once the vertices before the piece are
// counted. Corner numbers are held to 32 bits: a number beyond names no vertex either way (the
// text holds fewer than 2^31 vertices).
struct PieceSink {
  std::vector<float> vertices;
  std::vector<std::size_t> non_finite;  // piece vertex numbers
  std::vector<std::int32_t> faces;      // per face: corner count, piece vertices before it, corners
  std::size_t triangles = 0;            // before faces are dropped
  std::size_t bad_lines = 0;
  bool stopped = false;
  // Resolved:
  std::size_t resolved = 0;  // index values written
  std::size_t dropped_faces = 0;

  explicit PieceSink(std::size_t bytes = 0) {
    // Room (not yet touched) for as many as short lines could hold: a vertex line takes at least
    // 8 bytes, a face at least 2 per stored number.
    vertices.reserve(bytes / 8 * 3);
    faces.reserve(bytes / 2);
  }
  bool vertex_room() { return true; }
  bool vertex(const float* xyz, bool is_finite) {
    if (!is_finite) non_finite.push_back(vertices.size() / 3);
    vertices.insert(vertices.end(), xyz, xyz + 3);
    return true;
  }
  bool face(const long long* c, std::size_t n) {
    const auto held = [](long long v) {
      return static_cast<std::int32_t>(std::clamp<long long>(v, INT32_MIN, INT32_MAX));
    };
    faces.push_back(held(static_cast<long long>(n)));
    faces.push_back(held(static_cast<long long>(vertices.size() / 3)));
    for (std::size_t k = 0; k < n; ++k) faces.push_back(held(c[k]));
    triangles += n - 2;
    return true;
  }
  // Writes the triangles' indices at `out`; `offset`: vertices before the piece; `is_finite(i)`
  // of any whole-text vertex number.
  template <class Finite>
  void resolve(long long offset, const Finite& is_finite, std::uint32_t* out) {
    std::size_t at = 0;
    std::uint32_t* const first = out;
    while (at < faces.size()) {
      const auto n = static_cast<std::size_t>(faces[at]);
      const long long count = offset + faces[at + 1];
      const std::int32_t* corner = faces.data() + at + 2;
      at += 2 + n;
      bool good = true;
      auto index = [&](long long v) {
        v = v < 0 ? count + v : v - 1;
        if (v < 0 || v >= count || !is_finite(v)) good = false;
        return static_cast<std::uint32_t>(v);
      };
      for (std::size_t k = 0; k < n && good; ++k) index(corner[k]);
      if (!good) {
        ++dropped_faces;
        continue;
      }
      const std::uint32_t c0 = index(corner[0]);
      std::uint32_t prev = index(corner[1]);
      for (std::size_t k = 1; k + 1 < n; ++k) {
        const std::uint32_t next = index(corner[k + 1]);
        out[0] = c0;
        out[1] = prev;
        out[2] = next;
        out += 3;
        prev = next;
      }
    }
    resolved = static_cast<std::size_t>(out - first);
  }
};

ObjMesh read_in_order(std::string_view text) {
  ObjMesh m;
  InOrderSink sink{m, {}};
  read_lines(text, sink, m.bad_lines);
  return m;
}

// Runs f(k) for k in [0, n): piece 0 on this thread, the others on threads of their own.
template <class F>
void for_each_piece(std::size_t n, const F& f) {
  std::vector<std::thread> threads;
  threads.reserve(n);
  for (std::size_t k = 1; k < n; ++k) threads.emplace_back([&f, k] { f(k); });
  f(0);
  for (auto& t : threads) t.join();
}

}  // namespace

ObjMesh read_obj_text(std::string_view text, const ObjReadSettings& settings) {
  unsigned threads = settings.threads;
  if (threads == 0) threads = std::clamp(std::thread::hardware_concurrency(), 1u, 4u);
  const std::size_t min_piece = std::max<std::size_t>(settings.min_piece_bytes, 1);
  const std::size_t pieces = std::min<std::size_t>(threads, std::max<std::size_t>(text.size() / min_piece, 1));
  if (pieces <= 1) return read_in_order(text);

  // Pieces end after a line end.
  std::vector<std::string_view> parts;
  std::size_t from = 0;
  for (std::size_t k = 1; k <= pieces && from < text.size(); ++k) {
    std::size_t to = k == pieces ? text.size() : std::max(from, text.size() * k / pieces);
    if (to < text.size()) {
      const std::size_t nl = text.find('\n', to);
      to = nl == std::string_view::npos ? text.size() : nl + 1;
    }
    parts.push_back(text.substr(from, to - from));
    from = to;
  }
  std::vector<PieceSink> sinks(parts.size());
  for_each_piece(parts.size(), [&](std::size_t k) {
    sinks[k] = PieceSink(parts[k].size());
    sinks[k].stopped = read_lines(parts[k], sinks[k], sinks[k].bad_lines);
  });
  // The text ends with the first piece that met "polygons".
  std::size_t used = 0;
  while (used < sinks.size() && !sinks[used++].stopped) {
  }
  std::vector<long long> offsets(used + 1, 0);
  std::vector<std::size_t> index_at(used + 1, 0);  // where each piece's triangles start, at most
  std::vector<std::size_t> non_finite;
  for (std::size_t k = 0; k < used; ++k) {
    for (const std::size_t i : sinks[k].non_finite) non_finite.push_back(static_cast<std::size_t>(offsets[k]) + i);
    offsets[k + 1] = offsets[k] + static_cast<long long>(sinks[k].vertices.size() / 3);
    index_at[k + 1] = index_at[k] + sinks[k].triangles * 3;
  }
  // A text at a size limit is read in order, which stops where the limit is met.
  if (static_cast<std::size_t>(offsets[used]) >= kObjMaxVertices) return read_in_order(text);
  // Each piece copies its vertices and resolves its faces into their places in the mesh; pieces
  // with dropped faces leave gaps, closed afterwards.
  ObjMesh m;
  m.vertices.resize(static_cast<std::size_t>(offsets[used]) * 3);
  m.indices.resize(index_at[used]);
  for_each_piece(used, [&](std::size_t k) {
    PieceSink& s = sinks[k];
    std::copy(s.vertices.begin(), s.vertices.end(), m.vertices.begin() + offsets[k] * 3);
    std::uint32_t* const out = m.indices.data() + index_at[k];
    if (non_finite.empty())
      s.resolve(offsets[k], [](long long) { return true; }, out);
    else
      s.resolve(offsets[k], [&non_finite](long long v) {
        return !std::binary_search(non_finite.begin(), non_finite.end(), static_cast<std::size_t>(v));
      }, out);
  });
  std::size_t written = 0;
  for (std::size_t k = 0; k < used; ++k) {
    const PieceSink& s = sinks[k];
    if (written != index_at[k])
      std::memmove(m.indices.data() + written, m.indices.data() + index_at[k], s.resolved * sizeof(std::uint32_t));
    written += s.resolved;
    m.bad_lines += s.bad_lines;
    m.dropped_faces += s.dropped_faces;
  }
  m.indices.resize(written);
  if (written / 3 > kObjMaxTriangles) return read_in_order(text);
  return m;
}

ObjFileResult read_obj_file(const std::filesystem::path& path, const ObjReadSettings& settings) {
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
  // The bytes are read straight into an unfilled buffer.
  const auto bytes = std::make_unique_for_overwrite<char[]>(static_cast<std::size_t>(size) + 1);
  in.read(bytes.get(), static_cast<std::streamsize>(size));
  r.mesh = read_obj_text(std::string_view(bytes.get(), static_cast<std::size_t>(in.gcount())), settings);
  return r;
}

}  // namespace trevant
