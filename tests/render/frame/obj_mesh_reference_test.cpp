// The mesh reader against a plain line-by-line reader written here from the format's rules
// (split at line ends, tokens at spaces, from_chars for every number, each face resolved as it is
// read): random texts of good, odd and broken lines give the same mesh and counts however the
// text is cut into pieces.
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <random>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "render/frame/obj_mesh.h"
#include "support/temp_dir.h"

namespace trevant {
namespace {

bool ref_space(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

std::string_view ref_token(std::string_view line, std::size_t& pos) {
  while (pos < line.size() && ref_space(line[pos])) ++pos;
  const std::size_t start = pos;
  while (pos < line.size() && !ref_space(line[pos])) ++pos;
  return line.substr(start, pos - start);
}

bool ref_float(std::string_view s, float& out) {
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return ec == std::errc() && end == s.data() + s.size();
}

bool ref_corner(std::string_view s, long long& out) {
  const std::string_view v = s.substr(0, s.find('/'));
  const auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), out);
  return ec == std::errc() && end == v.data() + v.size() && !v.empty();
}

ObjMesh reference_read(std::string_view text) {
  ObjMesh m;
  std::vector<bool> finite;
  std::size_t line_start = 0;
  while (line_start < text.size()) {
    std::size_t line_end = text.find('\n', line_start);
    if (line_end == std::string_view::npos) line_end = text.size();
    const std::string_view line = text.substr(line_start, line_end - line_start);
    line_start = line_end + 1;
    std::size_t pos = 0;
    const std::string_view key = ref_token(line, pos);
    if (key == "v") {
      if (m.vertices.size() / 3 >= kObjMaxVertices) {
        m.truncated = true;
        break;
      }
      float xyz[3];
      bool ok = true;
      for (float& c : xyz) ok = ok && ref_float(ref_token(line, pos), c);
      if (!ok) {
        ++m.bad_lines;
        continue;
      }
      m.vertices.insert(m.vertices.end(), xyz, xyz + 3);
      finite.push_back(std::isfinite(xyz[0]) && std::isfinite(xyz[1]) && std::isfinite(xyz[2]));
    } else if (key == "f") {
      std::vector<long long> corners;
      bool ok = true;
      for (std::string_view t = ref_token(line, pos); !t.empty() && ok; t = ref_token(line, pos)) {
        long long c = 0;
        ok = ref_corner(t, c);
        corners.push_back(c);
      }
      if (!ok || corners.size() < 3) {
        ++m.bad_lines;
        continue;
      }
      const auto count = static_cast<long long>(finite.size());
      bool good = true;
      for (long long& c : corners) {
        c = c < 0 ? count + c : c - 1;
        if (c < 0 || c >= count || !finite[static_cast<std::size_t>(c)]) good = false;
      }
      if (!good) {
        ++m.dropped_faces;
        continue;
      }
      for (std::size_t k = 1; k + 1 < corners.size(); ++k)
        for (const long long c : {corners[0], corners[k], corners[k + 1]}) m.indices.push_back(static_cast<std::uint32_t>(c));
    } else {
      bool stop = false;
      for (std::string_view t = key; !t.empty() && !stop; t = ref_token(line, pos)) stop = t == "polygons";
      if (stop) break;
    }
  }
  return m;
}

// A number as a mesh file might write it, or a damaged one.
std::string number(std::mt19937& rng) {
  std::uniform_real_distribution<double> u(-50, 50);
  char buf[64];
  switch (rng() % 60) {
    case 0: return std::to_string(static_cast<int>(rng() % 2000) - 1000);
    case 1: std::snprintf(buf, sizeof buf, "%.9f", u(rng)); return buf;  // more digits than the quick form
    case 2: std::snprintf(buf, sizeof buf, "%e", u(rng)); return buf;
    case 3: return "+" + std::to_string(rng() % 100) + ".5";
    case 4: return std::string("-0.0");
    case 5: return rng() % 2 ? "nan" : "-inf";
    case 6: return rng() % 2 ? "16777216" : "16777217";                 // the quick form's edge
    case 7: return rng() % 2 ? "0.0000000001" : "1.00000000001";         // ten and eleven decimals
    case 8: return rng() % 3 == 0 ? "5." : rng() % 2 ? ".5" : "-.25";
    case 9: return rng() % 2 ? "1e60" : "x1";                            // out of range, not a number
    case 10: return "+-2.5";
    case 11: return "1234567890.5";
    case 12: {  // up to fifteen digits close to halfway between two floats
      const float f = static_cast<float>(u(rng));
      const double halfway = static_cast<double>(f) + (static_cast<double>(std::nextafter(f, 100.0f)) - f) / 2;
      std::snprintf(buf, sizeof buf, "%.*f", 11 + static_cast<int>(rng() % 3), halfway);
      return buf;
    }
    default: std::snprintf(buf, sizeof buf, "%.*f", static_cast<int>(rng() % 7), u(rng)); return buf;
  }
}

std::string corner(std::mt19937& rng, int vertices) {
  const int v = static_cast<int>(rng() % static_cast<unsigned>(vertices + 3)) - 1;
  std::string c;
  switch (rng() % 30) {
    case 0: c = std::to_string(-(static_cast<int>(rng() % 6) + 1)); break;  // counted back
    case 1: c = "0"; break;
    case 2: c = "+3"; break;
    case 3: c = "2a"; break;
    case 4: c = "99999999999999999999"; break;  // beyond long long
    case 5: c = "0000000000000000000001"; break;
    case 6: c = rng() % 2 ? "4294967297" : "-4294967295"; break;  // 1 and -1 if cut to 32 bits
    default: c = std::to_string(v);
  }
  switch (rng() % 5) {
    case 0: return c + "/" + std::to_string(rng() % 9);
    case 1: return c + "//" + std::to_string(rng() % 9);
    case 2: return c + "/1/x";
    default: return c;
  }
}

std::string random_text(std::mt19937& rng, int lines) {
  std::string t;
  int vertices = 0;
  const char* const spaces[] = {" ", "  ", "\t", " \v", "\f "};
  for (int i = 0; i < lines; ++i) {
    const char* sp = spaces[rng() % 5];
    const unsigned kind = rng() % 100;
    if (kind < 45) {
      t += std::string("v") + sp + number(rng) + sp + number(rng) + sp + number(rng);
      if (rng() % 8 == 0) t += " 1.0";
      if (rng() % 25 == 0) t.resize(t.size() - 2);  // a cut line
      ++vertices;
    } else if (kind < 85) {
      t += "f";
      const unsigned n = rng() % 50 == 0 ? 70 : 1 + rng() % 6;  // now and then more corners than are held at once
      for (unsigned k = 0; k < n; ++k) t += sp + corner(rng, vertices);
    } else if (kind < 90) {
      t += rng() % 2 ? "# comment v 1 2 3" : "vn 0 0 1";
    } else if (kind < 94) {
      t += rng() % 2 ? "" : "   ";
    } else if (kind < 97) {
      t += rng() % 2 ? "g part" : std::string("\0v\x01\xff", 4);
    } else if (kind == 97 && rng() % 8 == 0) {
      t += rng() % 2 ? "polygons" : "# 12 polygons";
    } else {
      t += "vt 0.5 0.5";
    }
    t += rng() % 6 == 0 ? "\r\n" : "\n";
  }
  if (rng() % 2) t.pop_back();  // no line end at the end
  return t;
}

void expect_same(const ObjMesh& got, const ObjMesh& want) {
  ASSERT_EQ(got.vertices.size(), want.vertices.size());
  for (std::size_t i = 0; i < got.vertices.size(); ++i) {
    // Bit patterns: NaNs and signed zeros too.
    std::uint32_t a, b;
    std::memcpy(&a, &got.vertices[i], 4);
    std::memcpy(&b, &want.vertices[i], 4);
    ASSERT_EQ(a, b) << "value " << i << ": " << got.vertices[i] << " against " << want.vertices[i];
  }
  EXPECT_EQ(got.indices, want.indices);
  EXPECT_EQ(got.dropped_faces, want.dropped_faces);
  EXPECT_EQ(got.bad_lines, want.bad_lines);
  EXPECT_EQ(got.truncated, want.truncated);
}

// The byte loops alone, as on a processor without the wide vector instructions.
constexpr ObjReadSettings kByteLoops{1, 1, kObjMaxVertices, kObjMaxTriangles, false};

TEST(ObjMeshReference, RandomTextsReadAsTheLineByLineReaderReadsThem) {
  std::mt19937 rng(11);
  const ObjReadSettings cuts[] = {{1, 1}, {2, 1}, {3, 64}, {7, 16}, kByteLoops};
  for (int round = 0; round < 80; ++round) {
    const std::string text = random_text(rng, 1 + static_cast<int>(rng() % 400));
    const ObjMesh want = reference_read(text);
    for (const ObjReadSettings& s : cuts) {
      SCOPED_TRACE("round " + std::to_string(round) + ", " + std::to_string(s.pieces) + " pieces");
      expect_same(read_obj_text(text, s), want);
      if (testing::Test::HasFatalFailure()) return;
    }
  }
}

// Pieces put together: each text of the table, repeated so that it is cut in many places (faces
// counting back across a cut, a non-finite vertex or a damaged line in one piece and faces that
// name it in later ones), reads as the line-by-line reader reads it.
TEST(ObjMeshReference, PiecesPutTogetherReadAsTheLineByLineReaderReadsThem) {
  const struct {
    const char* name;
    const char* block;
  } texts[] = {
      {"corner forms", "v 0 0 0\nv 1 0 0\nv 1 1 0\nvt 0.5 0.5\nvn 0 0 1\nf 1/1 2/1/1 3//1\nf -3 -2/1 -1//1 1\n"},
      {"counted back across cuts", "v 1 2 3\nf -1 -2 -3 -4\nf 1 -1 -2\n"},
      {"crlf, comments, blank lines", "# a part\r\nv 0.25 -1.5 2\r\n\r\n   \r\nv 3 4 5\r\nv 6 7 8\r\nf -3 -2 -1\r\n"},
      {"non-finite vertex", "v 0 0 0\nv 1 nan 0\nv 1 1 0\nf -1 -2 -3\nf 1 -1 -3\nf -1 1 -3\n"},
      {"damaged lines", "v 0 0 0\nv 1 0\nv 1 1 x\nf 1 2 b\nv 2 2 2\nf -1 -2 1\nf 1 2 99999999\n"},
  };
  const ObjReadSettings cuts[] = {{1, 1}, {3, 16}, {8, 1}, {32, 64}};
  for (const auto& t : texts) {
    std::string text;
    for (int k = 0; k < 200; ++k) text += t.block;
    const ObjMesh want = reference_read(text);
    for (const ObjReadSettings& s : cuts) {
      SCOPED_TRACE(std::string(t.name) + ", " + std::to_string(s.pieces) + " pieces");
      expect_same(read_obj_text(text, s), want);
    }
  }
}

// A file is read in shares side by side, each piece reading on past its share to the end of its
// last line: files cut every few bytes, lines running over several shares, a last line without a
// line end and empty files read as the line-by-line reader reads their text.
TEST(ObjMeshReference, FilesReadInSharesReadAsTheLineByLineReaderReadsThem) {
  test::TempDir dir;
  std::mt19937 rng(3);
  std::vector<std::string> texts = {"", "\n", "v 1 2 3", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3"};
  for (int k = 0; k < 8; ++k) texts.push_back(random_text(rng, 20 + k * 60));
  texts.push_back("v 0 0 0\nv 1 0 0\nv 0 1 0\n# " + std::string(20000, 'x') + "\nf 1 2 3\nf -1 -2 -3" +
                  std::string(9000, ' ') + "\nv 1 1 1\nf 1 2 -1");
  const ObjReadSettings cuts[] = {{1, 1}, {2, 1}, {7, 1}, {64, 1}, {700, 1}, {0, 1}};
  for (std::size_t i = 0; i < texts.size(); ++i) {
    const auto path = dir.write("mesh" + std::to_string(i) + ".obj", texts[i]);
    const ObjMesh want = reference_read(texts[i]);
    for (const ObjReadSettings& s : cuts) {
      SCOPED_TRACE("text " + std::to_string(i) + ", " + std::to_string(s.pieces) + " pieces");
      const ObjFileResult r = read_obj_file(path, s);
      EXPECT_EQ(r.error, "");
      expect_same(r.mesh, want);
    }
  }
}

// A table of good and damaged lines, each read in a text of its own after a few vertices and
// then all together, reads as the line-by-line reader reads it, whole and cut into pieces.
TEST(ObjMeshReference, TableOfLinesReadsAsTheLineByLineReaderReadsThem) {
  const std::string long_face = [] {
    std::string f = "f";
    for (int k = 0; k < 100; ++k) f += " " + std::to_string(1 + k % 5);
    return f;
  }();
  const std::string lines[] = {
      "v 1 2 3", "v -1.5 +2.25 3e2", "v 1.0e-3 2E+2 -0", "v\t0.5\t0.25\t0.125", " \t v 3 2 1", "v 1 2",
      "v 1 2 x", "v 1 2 3 trailing text", "v 1 2 3 4", "v 1..2 3 4", "v 12345678901234567 1 2",
      "v 0.1234567890123456789 1 2", "v 1234567.1234567 0.00000001 99999999", "v nan 1 2", "v 1 inf 2", "v 1e60 1 2",
      "v -.5 5. 0x10", "v 000000000000000000001.5 -007.250 00.5", "v 123456789012345 1234567890123456 -0.00000000000001",
      "v 0.000000000000000000001 99999999999999999999 -0.", "v 16777217 -16777219 33554435", "v 1 2 3\r", "v", "f 1 2 3", "f -1 -2 -3", "f 1/2/3 2//4 3/5", "f 1/x/y 2 3", "f 1 2",
      "f 1 2 x", "f 0 1 2", "f 1 2 99", "f 1 2 3 4 5", "f 0001/1/1 002//3 -0003/0/0", "f 1 2 3 # comment", "f 4294967297 1 2", "f 1 -4294967295 2",
      "f 1 2 2000000000000", "f 99999999999999999999 1 2", "f +1 2 3", "f\t1\t2\t3\r", "f -1 2 -7", long_face,
      "# " + std::string(10000, 'x'), "# v 1 2 3", "vn 0 0 1", "vt 0.5 0.5", "g part", "", "   ", "f",
      "v 1 2 " + std::string(5000, '7'), "f 1 2 3" + std::string(3000, ' ') + "4",
      // Faces read 16 bytes at a time from the space after "f": digits runs of 8, 9 and 16 to 20
      // digits, corners that do not start with a digit, characters no corner holds, too few corners.
      "f 12345678 1 2", "f 00000005 00000001/2 2", "f 123456789 1 2", "f 0000000001 2 3", "f 1234567890123456 1 2",
      "f 12345678901234567890 1 2", "f /1 2 3", "f 1 2 3/", "f 1// 2/ 3///", "f 1 2 3 -", "f 1 2 3.5", "f 1 2 3\v",
      "f 1 2 3\f", "f 1/2 x 3", "f 1", "f\r", "f 1 2 3 \t\r", "f\t\t1 2\t \t3",
      // Corners of 8 and 9 digits in each place, a vertex 0 written with 8 digits.
      "f 12345678/1 2 3", "f 1 12345678//2 3", "f 1 2 12345678", "f 123456789/1 2 3", "f 1 2 3 4 5 6 7 123456789",
      "f 1 2 00000000", "f 00000000/1 2 3", "f 100000002 1 2 3", "f 1 2 3 900000004/1"};
  std::vector<std::string> table(std::begin(lines), std::end(lines));
  // Lines ending on both sides of each 16-byte block's edge and past the 64 bytes read at once.
  for (const std::size_t length : {15, 16, 17, 18, 31, 32, 33, 34, 47, 48, 49, 50, 62, 63, 64, 65, 66, 80})
    table.push_back("f 1 2" + std::string(length - 7, ' ') + " 3");
  // Corners crossing block edges, and lines of many corners.
  for (std::size_t shift = 0; shift < 20; ++shift) table.push_back("f" + std::string(1 + shift, ' ') + "1/22/333 44//5 3");
  for (const int corners : {3, 7, 8, 9, 20, 21, 22, 32, 33}) {
    std::string f = "f";
    for (int k = 0; k < corners; ++k) f += " " + std::to_string(1 + k % 5);
    table.push_back(f);
  }
  const std::string start = "v 0 0 0\nv 1 0 0\nv 0 1 0\nv 0 0 1\nv 1 1 1\n";
  const std::string after = "# " + std::string(100, 'x') + "\n";  // room for the 64 bytes read at once
  const ObjReadSettings cuts[] = {{1, 1}, {3, 16}, {8, 1}, kByteLoops};
  std::string all = start;
  for (const std::string& line : table) {
    all += line + "\n" + line + "\r\n";
    for (const std::string& text : {start + line, start + line + "\n" + line + "\r\nf -1 1 2\n",
                                    start + line + "\n" + line + "\r\n" + after, start + after + line}) {
      SCOPED_TRACE(line.substr(0, 60));
      for (const ObjReadSettings& s : cuts) expect_same(read_obj_text(text, s), reference_read(text));
    }
  }
  for (const ObjReadSettings& s : cuts) expect_same(read_obj_text(all, s), reference_read(all));
}

// Every plain decimal the quick number form takes, and those a digit too long for it, read as
// from_chars reads them.
TEST(ObjMeshReference, QuickNumbersRoundAsFromChars) {
  std::mt19937 rng(5);
  std::string text;
  for (int i = 0; i < 40000; ++i) {
    const unsigned digits = 1 + rng() % 16, decimals = rng() % (digits + 1);
    std::string d;
    for (unsigned k = 0; k < digits; ++k) d += static_cast<char>('0' + rng() % 10);
    if (decimals > 0) d.insert(d.size() - decimals, ".");
    if (d.front() == '.') d.insert(0, "0");
    text += "v " + d + " -" + d + " " + d + "\n";
  }
  expect_same(read_obj_text(text, {4, 1024}), reference_read(text));
}

// Decimals whose double quotient falls exactly halfway between two floats: rounding that double
// again would round twice and give the float on the wrong side. Found by search (each is below or
// above a halfway point by less than half a double's step), then fifteen-digit decimals at the
// halfway points of random floats, and integers one past a float (exact halfway points).
TEST(ObjMeshReference, DecimalsNearHalfwayRoundAsFromChars) {
  std::string text;
  for (const char* x : {"6.16441798210144", "8.38713788986206", "7.10077977180481", "5.32482647895813",
                        "2.56922709941864", "8.05895471572876", "5.07414698600769", "9.25995683670044"})
    text += std::string("v ") + x + " -" + x + " 0\n";
  std::mt19937 rng(9);
  std::uniform_real_distribution<float> u(0.001f, 1000.0f);
  for (int i = 0; i < 20000; ++i) {
    const float f = u(rng);
    const double halfway = static_cast<double>(f) + (static_cast<double>(std::nextafter(f, 1e30f)) - f) / 2;
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", halfway >= 100 ? 12 : halfway >= 10 ? 13 : halfway >= 1 ? 14 : 15, halfway);
    text += std::string("v ") + buf + " -" + buf + " 1\n";
  }
  for (int e = 24; e < 50; ++e) {
    const double step = std::ldexp(1.0, e - 24);  // a float's spacing at 2^e
    for (int k = 1; k < 8; k += 2)
      text += "v " + std::to_string(static_cast<long long>(std::ldexp(1.0, e) + k * step / 2)) + " 0 0\n";
  }
  expect_same(read_obj_text(text, {1, 1}), reference_read(text));
}

}  // namespace
}  // namespace trevant
