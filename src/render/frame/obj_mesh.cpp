#include "render/frame/obj_mesh.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <system_error>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

#include "platform/big_arrays.h"
#include "platform/files.h"
#include "platform/parallel.h"

namespace trevant {
namespace {

// The line readers below run over lines that each end with '\n' inside the buffer, so every scan
// stops at a line end without checking for the buffer's end; a text's last line without a line
// end is read from a copy that has one.

// Character classes: 0 within a token, 1 a space within a line, 2 the line end.
constexpr std::array<std::uint8_t, 256> kClass = [] {
  std::array<std::uint8_t, 256> t{};
  for (const unsigned char c : {' ', '\t', '\r', '\v', '\f'}) t[c] = 1;
  t['\n'] = 2;
  return t;
}();
inline unsigned char_class(char c) { return kClass[static_cast<unsigned char>(c)]; }
inline bool is_space(char c) { return char_class(c) == 1; }
// The digit's value, or 10 or more for any other character.
inline unsigned digit(char c) { return static_cast<unsigned>(static_cast<unsigned char>(c)) - '0'; }

const char* skip_spaces(const char* p) {
  if (*p == ' ' && !is_space(p[1])) return p + 1;  // the usual single space
  while (is_space(*p)) ++p;
  return p;
}
const char* token_end(const char* p) {
  while (char_class(*p) == 0) ++p;
  return p;
}
const char* line_end(const char* p, const char* end) {
  return *p == '\n' ? p : static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(end - p)));
}

// The general number parse: an optional '+', then what from_chars reads, to the token's end.
bool parse_float(std::string_view s, float& out) {
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return ec == std::errc() && end == s.data() + s.size();
}

constexpr double kPow10[16] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                               1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};

// m / 10^decimals (m < 2^53, decimals at most 15) as a float, from one rounding of the double
// quotient: false when that quotient lies exactly halfway between two floats, where rounding it
// again would round twice.
inline bool quotient_float(std::uint64_t m, std::size_t decimals, float& out) {
  const double q = static_cast<double>(static_cast<std::int64_t>(m)) / kPow10[decimals];
  std::uint64_t bits;
  std::memcpy(&bits, &q, sizeof bits);
  constexpr std::uint64_t kBelowFloat = (std::uint64_t{1} << 29) - 1;  // mantissa bits a float drops
  out = static_cast<float>(q);
  return (bits & kBelowFloat) != std::uint64_t{1} << 28;
}

// The digits of a decimal ("12", "12.5") at p, which is left after them: all of them in m (which
// wraps on long digit strings), how many stand before and after a point, and whether there is one.
struct DecimalDigits {
  std::uint64_t m = 0;
  std::size_t before = 0, after = 0;
  bool point = false;
  // A plain decimal of at most 15 digits ("7", "0.5"; not "5.", ".5"), read exactly by
  // quotient_float.
  bool plain() const { return before > 0 && (!point || after > 0) && before + after <= 15; }
};
inline DecimalDigits decimal_digits(const char*& p) {
  DecimalDigits n;
  const char* const int_start = p;
  for (unsigned d; (d = digit(*p)) < 10; ++p) n.m = n.m * 10 + d;
  n.before = static_cast<std::size_t>(p - int_start);
  if (*p == '.') {
    n.point = true;
    const char* const frac_start = ++p;
    for (unsigned d; (d = digit(*p)) < 10; ++p) n.m = n.m * 10 + d;
    n.after = static_cast<std::size_t>(p - frac_start);
  }
  return n;
}

// Reads the number token at `at` (at a line end: no token), leaving `at` at the token's end;
// 0 when it is not a number, 1 for a plain decimal (always finite), 2 for any other form.
// Plain decimals ("-12.345", "7", "0.5") of at most 15 digits are read in one pass: the digits
// and the power of ten are exact doubles, so their quotient is the decimal rounded once to a
// double, and rounding that to a float gives the decimal's nearest float, as from_chars does,
// unless the double fell exactly halfway between two floats. That case and every other form
// ("+1", "1e5", ".5", "5.", "nan", longer digit strings, damaged tokens) take the general parse.
inline int parse_number(const char*& at, float& out) {
  const char* const s = at;
  const char* p = s;
  const bool negative = *p == '-';
  p += negative;
  const DecimalDigits n = decimal_digits(p);
  float f;
  if (n.plain() && char_class(*p) != 0 && quotient_float(n.m, n.after, f)) {
    out = negative ? -f : f;
    at = p;
    return 1;
  }
  p = token_end(p);
  at = p;
  return parse_float(std::string_view(s, static_cast<std::size_t>(p - s)), out) ? 2 : 0;
}

// Reads a vertex line in its usual form, its three numbers each after a single space and each a
// plain decimal of at most 15 digits (as parse_number reads them in one pass), from `at` (the space
// after "v") into xyz, leaving `at` after the third number: false, `at` unchanged, for any other
// line. The checks on the digits are gathered and tested once; the reading never passes the line
// end.
inline bool plain_vertex(const char*& at, float* xyz) {
  const char* p = at;
  bool bad = false;
  for (int k = 0; k < 3; ++k) {
    // The place of each number is found by predicted branches, not computed from the bytes, so
    // the reading runs ahead of the comparisons.
    if (*p != ' ') return false;
    ++p;
    bool negative = false;
    if (*p == '-') {
      negative = true;
      ++p;
    }
    const DecimalDigits n = decimal_digits(p);
    // (A number that is not plain gives a quotient that is not used; the power of ten stays
    // within the table.)
    float f;
    bad |= !n.plain() | !quotient_float(n.m, std::min<std::size_t>(n.after, 15), f);
    xyz[k] = negative ? -f : f;
  }
  bad |= char_class(*p) == 0;
  if (bad) return false;
  at = p;
  return true;
}

// The vertex number of the corner token at `at` (`v`, `v/t`, `v//n` or `v/t/n`), leaving `at` at
// the token's end: what from_chars reads of the part before the first '/', which must be all of it.
inline bool parse_corner(const char*& at, long long& out) {
  const char* const s = at;
  const char* p = s;
  const bool negative = *p == '-';
  p += negative;
  const char* const digits_start = p;
  std::uint64_t v = 0;
  for (unsigned d; (d = digit(*p)) < 10; ++p) v = v * 10 + d;
  if (p > digits_start && p - digits_start <= 18) {
    if (*p == '/') p = token_end(p);
    if (char_class(*p) != 0) {
      out = negative ? -static_cast<long long>(v) : static_cast<long long>(v);
      at = p;
      return true;
    }
  }
  const char* v_end = s;
  while (char_class(*v_end) == 0 && *v_end != '/') ++v_end;
  at = token_end(v_end);
  const auto [stop, ec] = std::from_chars(s, v_end, out);
  return ec == std::errc() && stop == v_end && v_end > s;
}

#if defined(__SSE2__)
// The fast path for "f" lines: the bytes from the separator after the key are classed 16 at a
// time, up to the block holding the line end, into bit masks (bit k for byte k), from which every
// corner's start and vertex digits are known before any corner is converted, so the conversions
// do not wait on one another, as the byte loop's do (each corner's end found before the next
// starts). It takes only lines ending within kWindow bytes made of digits, '/', spaces, tabs and
// '\r'; every other line, and any line less than kReach bytes from the end (the loads must stay
// within the text), is left to the byte loops, which read every line the same.
constexpr std::size_t kWindow = 64, kReach = kWindow + 8;

struct LineMasks {
  std::uint64_t line_end = 0, space = 0, digit = 0, slash = 0;
};
inline LineMasks line_masks(const char* q) {
  LineMasks m;
  const __m128i nl = _mm_set1_epi8('\n'), sp = _mm_set1_epi8(' '), tab = _mm_set1_epi8('\t'),
                cr = _mm_set1_epi8('\r'), sl = _mm_set1_epi8('/'), to_digits = _mm_set1_epi8(static_cast<char>(0x80 - '0')),
                past_digits = _mm_set1_epi8(-128 + 10);
  for (unsigned b = 0; b < kWindow / 16; ++b) {
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(q + 16 * b));
    const auto bits = [b](__m128i v) {
      return static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(v))) << (16 * b);
    };
    m.space |= bits(_mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(x, sp), _mm_cmpeq_epi8(x, tab)), _mm_cmpeq_epi8(x, cr)));
    m.slash |= bits(_mm_cmpeq_epi8(x, sl));
    // '0' to '9' moved to the lowest signed bytes, -128 to -119.
    m.digit |= bits(_mm_cmplt_epi8(_mm_add_epi8(x, to_digits), past_digits));
    m.line_end |= bits(_mm_cmpeq_epi8(x, nl));
    if (m.line_end != 0) break;
  }
  return m;
}

// The number of the `len` (1 to 8) digits at p, from one eight-byte load.
inline std::uint64_t digits_value(const char* p, unsigned len) {
  std::uint64_t x;
  std::memcpy(&x, p, sizeof x);
  x = (x & 0x0F0F0F0F0F0F0F0FULL) << (8 * (8 - len));  // the digits at the top, zeros before them
  x = (x * 2561) >> 8;
  x = ((x & 0x00FF00FF00FF00FFULL) * 6553601) >> 16;
  return ((x & 0x0000FFFF0000FFFFULL) * 42949672960001ULL) >> 32;
}

// The place of the first bit of `bits` at or after bit `from` (below 64; such a bit must exist).
inline unsigned next_bit(std::uint64_t bits, unsigned from) {
  return static_cast<unsigned>(std::countr_zero(bits & (~std::uint64_t{0} << from)));
}

// Reads the corners of the face line whose text after "f" starts at q (at least kReach bytes before
// the end) into `corners`, the largest into `most`: their count, or 0 when the line is not one the
// fast path takes (each corner must start with 1 to 8 digits and name a vertex, not 0; at least 3
// corners). `q` is left at the line end.
inline std::size_t fast_face(const char*& q, std::uint32_t* corners, std::uint32_t& most) {
  const LineMasks m = line_masks(q);
  if (m.line_end == 0) return 0;
  const unsigned e = static_cast<unsigned>(std::countr_zero(m.line_end));
  const std::uint64_t in_line = (std::uint64_t{1} << e) - 1;
  const std::uint64_t token = (m.slash | m.digit) & in_line;
  if (((m.space & in_line) | token) != in_line) return 0;
  std::uint64_t starts = token & ~(token << 1);
  if ((starts & m.digit) != starts) return 0;
  std::size_t n = 0;
  std::uint32_t least = ~std::uint32_t{0}, largest = 0;
  for (; starts != 0; starts &= starts - 1) {
    const auto s = static_cast<unsigned>(std::countr_zero(starts));
    const unsigned len = next_bit(~m.digit, s) - s;
    if (len > 8) return 0;
    const auto v = static_cast<std::uint32_t>(digits_value(q + s, len));
    least = std::min(least, v);
    largest = std::max(largest, v);
    corners[n++] = v;
  }
  if (n < 3 || least == 0) return 0;
  most = largest;
  q += e;
  return n;
}

#endif

#if defined(__x86_64__) && defined(__GNUC__)
#define TREVANT_OBJ_WIDE 1
// The wide face reader, on processors with the 512-bit vector instructions that move bytes by
// mask (chosen when the text is read): a face line's 64 bytes are classed into bit masks, every
// corner's vertex digits are moved at once to the end of an 8-byte slot of its own and the slots
// are converted together. It takes only plain face lines and leaves every other line, with nothing
// read, to the byte loops; what it takes it reads as they do. (Vertex lines read this way, with
// their points and signs, came out slower than the byte loops, which the processor runs ahead.)
#define TREVANT_WIDE_FN __attribute__((target("avx512f,avx512bw,avx512vl,avx512vbmi,avx512vbmi2,bmi,bmi2,popcnt")))
namespace wide {

bool available() {
  static const bool yes = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
                          __builtin_cpu_supports("avx512vl") && __builtin_cpu_supports("avx512vbmi") &&
                          __builtin_cpu_supports("avx512vbmi2") && __builtin_cpu_supports("bmi") && __builtin_cpu_supports("bmi2") &&
                          __builtin_cpu_supports("popcnt");
  return yes;
}

// A line must end within the 64 bytes read at its start, which must lie at least kReach bytes
// before the end of the text.
constexpr std::size_t kReach = 64;

struct Bytes64 {
  alignas(64) std::int8_t b[64];
};
constexpr Bytes64 make_bytes(int (*f)(int)) {
  Bytes64 t{};
  for (int j = 0; j < 64; ++j) t.b[j] = static_cast<std::int8_t>(f(j));
  return t;
}
constexpr Bytes64 kPlaces = make_bytes([](int j) { return j; });          // each byte's place
constexpr Bytes64 kSlotOf = make_bytes([](int j) { return j / 8; });      // the 8-byte slot it is in
constexpr Bytes64 kFromEnd = make_bytes([](int j) { return j % 8 - 7; });  // its place from the slot's end
TREVANT_WIDE_FN inline __m512i load64(const Bytes64& t) { return _mm512_load_si512(t.b); }

TREVANT_WIDE_FN inline std::uint64_t bytes_equal(__m512i x, char c) { return _mm512_cmpeq_epi8_mask(x, _mm512_set1_epi8(c)); }
TREVANT_WIDE_FN inline std::uint64_t digit_bytes(__m512i x) {
  return _mm512_cmplt_epu8_mask(_mm512_sub_epi8(x, _mm512_set1_epi8('0')), _mm512_set1_epi8(10));
}
TREVANT_WIDE_FN inline std::uint64_t space_bytes(__m512i x) {
  return bytes_equal(x, ' ') | bytes_equal(x, '\t') | bytes_equal(x, '\r');
}

// Gathers runs of digits of `x` into 8-byte slots: run k, from the k-th bit of `starts` to the
// k-th bit of `ends` (each run's first and last byte), to the end of slot k with zeros before it,
// for the first `slots` slots; the runs' places are listed by two compressions of the byte places.
struct Gathered {
  __m512i digits;    // 0 to 9 per byte
  __m512i from, to;  // byte k: run k's first and last place
};
TREVANT_WIDE_FN inline Gathered gather_runs(__m512i x, std::uint64_t starts, std::uint64_t ends, unsigned slots) {
  Gathered g;
  g.from = _mm512_maskz_compress_epi8(starts, load64(kPlaces));
  g.to = _mm512_maskz_compress_epi8(ends, load64(kPlaces));
  // Each slot byte takes the byte of its run that lies as far before the run's end as the slot
  // byte lies before the slot's end; those before the run's start stay zero.
  // (The zeroing forms throughout: the plain ones start from an undefined register.)
  constexpr __mmask64 kAll = ~__mmask64{0};
  const __m512i first = _mm512_maskz_permutexvar_epi8(kAll, load64(kSlotOf), g.from);
  const __m512i at = _mm512_add_epi8(_mm512_maskz_permutexvar_epi8(kAll, load64(kSlotOf), g.to), load64(kFromEnd));
  const __mmask64 in_run = _mm512_cmpge_epi8_mask(at, first) & _bzhi_u64(~std::uint64_t{0}, 8 * slots);
  g.digits = _mm512_and_si512(_mm512_maskz_permutexvar_epi8(in_run, at, x), _mm512_set1_epi8(0x0F));
  return g;
}
// Whether any of the first `runs` runs is longer than 8 bytes.
TREVANT_WIDE_FN inline bool too_long(const Gathered& g, unsigned runs) {
  return _mm512_mask_cmpgt_epi8_mask(_bzhi_u64(~std::uint64_t{0}, runs), _mm512_sub_epi8(g.to, g.from), _mm512_set1_epi8(7)) != 0;
}
// The number in each 8-byte slot of digits, in slot order.
TREVANT_WIDE_FN inline __m256i slot_numbers(__m512i d) {
  __m512i v = _mm512_maddubs_epi16(d, _mm512_set1_epi16(0x010A));  // pairs of digits: 10 d0 + d1
  v = _mm512_madd_epi16(v, _mm512_set1_epi32(0x00010064));         // fours: 100 p0 + p1
  v = _mm512_packus_epi32(v, v);                                   // each four in 16 bits
  v = _mm512_madd_epi16(v, _mm512_set1_epi32(0x00012710));         // eights: 10000 f0 + f1
  // Each 128-bit lane now holds its two slots' numbers twice.
  const __m512i order = _mm512_setr_epi32(0, 1, 4, 5, 8, 9, 12, 13, 0, 1, 4, 5, 8, 9, 12, 13);
  return _mm512_maskz_extracti64x4_epi64(0xF, _mm512_maskz_permutexvar_epi32(0xFFFF, order, v), 0);
}

// Reads the corners of a face line made of digits, '/', spaces, tabs and '\r' whose text after
// "f" starts at q, when it has 3 to 8 corners each starting with 1 to 8 digits that name a vertex
// (not 0), into `corners` (8 values written), the largest into `most`: their count, q left at
// the line end; 0, q unchanged, for every other line.
TREVANT_WIDE_FN inline std::size_t face_line(const char*& q, std::uint32_t* corners, std::uint32_t& most) {
  const __m512i x = _mm512_loadu_si512(q);
  const std::uint64_t line_end = bytes_equal(x, '\n');
  if (line_end == 0) return 0;
  const auto e = static_cast<unsigned>(_tzcnt_u64(line_end));
  const std::uint64_t in_line = _bzhi_u64(~std::uint64_t{0}, e);
  const std::uint64_t digit = digit_bytes(x) & in_line;
  const std::uint64_t token = digit | (bytes_equal(x, '/') & in_line);
  if (((space_bytes(x) & in_line) | token) != in_line) return 0;
  const std::uint64_t starts = token & ~(token << 1);
  const auto n = static_cast<unsigned>(_mm_popcnt_u64(starts));
  if ((starts & ~digit) != 0 || n < 3 || n > 8) return 0;
  // Each corner's first digits: adding its first bit carries through them.
  const std::uint64_t lead = ((digit + starts) ^ digit) & digit;
  const Gathered g = gather_runs(x, starts, lead & ~(lead >> 1), n);
  if (too_long(g, n)) return 0;
  const __m256i v = slot_numbers(g.digits);
  const auto used = static_cast<__mmask8>(_bzhi_u32(0xFF, n));
  if (_mm256_mask_cmpeq_epi32_mask(used, v, _mm256_setzero_si256()) != 0) return 0;  // vertex 0
  // The largest: unused slots hold 0.
  __m128i largest = _mm_max_epu32(_mm256_castsi256_si128(v), _mm256_extracti128_si256(v, 1));
  largest = _mm_max_epu32(largest, _mm_shuffle_epi32(largest, 0x4E));
  largest = _mm_max_epu32(largest, _mm_shuffle_epi32(largest, 0xB1));
  most = static_cast<std::uint32_t>(_mm_cvtsi128_si32(largest));
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(corners), v);
  q += e;
  return n;
}

// The triangles (c1, ck, ck+1) of a face of n corners (3 to kMostFanned), counted from the start,
// as 0-based numbers written at `at` (3 (n - 2) values; nothing written past them).
constexpr std::size_t kMostFanned = 7;  // 15 values: one register
TREVANT_WIDE_FN inline void write_fan(const std::uint32_t* corners, std::size_t n, std::uint32_t* at) {
  const __m512i c = _mm512_maskz_loadu_epi32(0xFF, corners);
  const __m512i order = _mm512_setr_epi32(0, 1, 2, 0, 2, 3, 0, 3, 4, 0, 4, 5, 0, 5, 6, 0);
  const __m512i fan = _mm512_sub_epi32(_mm512_maskz_permutexvar_epi32(0xFFFF, order, c), _mm512_set1_epi32(1));
  _mm512_mask_storeu_epi32(at, static_cast<__mmask16>(_bzhi_u32(0xFFFF, static_cast<unsigned>(3 * (n - 2)))), fan);
}

}  // namespace wide
#endif

// Whether the line [s, e) (s at its first token, e at its line end) holds the word "polygons".
bool has_polygons(const char* s, const char* e) {
  constexpr std::string_view kWord = "polygons";
  const std::string_view line(s, static_cast<std::size_t>(e - s));
  for (std::size_t at = line.find(kWord); at != std::string_view::npos; at = line.find(kWord, at + 1))
    if ((at == 0 || is_space(s[at - 1])) && char_class(s[at + kWord.size()]) != 0) return true;
  return false;
}

enum class Stop { end, polygons, limit };

// Reads the lines of [p, end), each ending with '\n', and hands vertices and faces to `sink`:
//   sink.vertex_room() -> false: a "v" line stops the reading (a limit)
//   sink.vertex(xyz, finite) -> false stops the reading
//   sink.face(corners, count) -> false stops the reading (the corners may be changed)
//   sink.face_from_start(corners, count, most) the same for corners all counted from the start
//     (1-based, none 0, the largest `most`)
template <bool Wide, class Sink>
Stop read_lines_as(const char* p, const char* const end, Sink& sink, std::size_t& bad_lines) {
  long long corners[64];
#if defined(__SSE2__)
  std::uint32_t plain_corners[kWindow / 2];  // also the 8 the wide face reader writes
#endif
  std::vector<long long> many;  // faces of more than 64 corners
  while (p < end) {
    p = skip_spaces(p);
    const char key = *p;
    if ((key == 'v' || key == 'f') && char_class(p[1]) != 0) {
      ++p;
      bool ok = true;
      if (key == 'v') {
        if (!sink.vertex_room()) return Stop::limit;
        float xyz[3];
        if (plain_vertex(p, xyz)) {
          if (!sink.vertex(xyz, true)) return Stop::limit;
          p = line_end(p, end) + 1;
          continue;
        }
        int forms = 0;  // 1 bits: plain decimals, 2 bits: other forms
        for (float& c : xyz) {
          p = skip_spaces(p);
          const int form = parse_number(p, c);
          ok = form != 0;
          if (!ok) break;
          forms |= form;
        }
        if (ok && !sink.vertex(xyz, forms == 1 || (std::isfinite(xyz[0]) && std::isfinite(xyz[1]) &&
                                                   std::isfinite(xyz[2]))))
          return Stop::limit;
      } else {
        std::size_t n = 0;
#if defined(__SSE2__)
        std::uint32_t most = 0;
#if defined(TREVANT_OBJ_WIDE)
        if constexpr (Wide) {
          static_assert(kWindow / 2 >= 8);
          if (static_cast<std::size_t>(end - p) >= wide::kReach && (n = wide::face_line(p, plain_corners, most)) != 0) {
            if constexpr (requires { sink.fan_room(n, most); }) {
              if (n <= wide::kMostFanned) {
                std::uint32_t* const at = sink.fan_room(n, most);
                wide::write_fan(plain_corners, n, at);
                if (!sink.fan_written(at, n)) return Stop::limit;
                p = p + 1;  // past the line end
                continue;
              }
            }
            if (!sink.face_from_start(plain_corners, n, most)) return Stop::limit;
            p = p + 1;  // past the line end
            continue;
          }
        }
#endif
        if (static_cast<std::size_t>(end - p) >= kReach && (n = fast_face(p, plain_corners, most)) != 0) {
          if (!sink.face_from_start(plain_corners, n, most)) return Stop::limit;
          p = p + 1;  // past the line end
          continue;
        }
#endif
        for (;;) {
          p = skip_spaces(p);
          if (*p == '\n') break;
          long long c = 0;
          ok = parse_corner(p, c);
          if (!ok) break;
          if (n < 64) {
            corners[n] = c;
          } else {
            if (n == 64) many.assign(corners, corners + 64);
            many.push_back(c);
          }
          ++n;
        }
        ok = ok && n >= 3;
        if (ok && !sink.face(n <= 64 ? corners : many.data(), n)) return Stop::limit;
      }
      if (!ok) ++bad_lines;
      p = line_end(p, end) + 1;
    } else {
      // The word "polygons" ends the mesh wherever it stands on a line of another kind.
      const char* const eol = line_end(p, end);
      if (eol > p && has_polygons(p, eol)) return Stop::polygons;
      p = eol + 1;
    }
  }
  return Stop::end;
}

#if defined(TREVANT_OBJ_WIDE)
template <class Sink>
TREVANT_WIDE_FN __attribute__((flatten)) Stop read_lines_wide(const char* p, const char* end, Sink& sink, std::size_t& bad_lines) {
  return read_lines_as<true>(p, end, sink, bad_lines);
}
#endif

// Reads with the wide line readers where the sink asks for them (and the processor has them).
template <class Sink>
Stop read_lines(const char* p, const char* end, Sink& sink, std::size_t& bad_lines) {
#if defined(TREVANT_OBJ_WIDE)
  if (sink.wide) return read_lines_wide(p, end, sink, bad_lines);
#endif
  return read_lines_as<false>(p, end, sink, bad_lines);
}

// Reads any text: the lines up to its last line end in place, a last line without one from a copy.
template <class Sink>
Stop read_text(std::string_view text, Sink& sink, std::size_t& bad_lines) {
  const std::size_t last = text.rfind('\n');
  const std::size_t whole = last == std::string_view::npos ? 0 : last + 1;
  const Stop stop = read_lines(text.data(), text.data() + whole, sink, bad_lines);
  if (stop != Stop::end || whole == text.size()) return stop;
  std::string tail(text.substr(whole));
  tail += '\n';
  return read_lines(tail.data(), tail.data() + tail.size(), sink, bad_lines);
}

// Reads in order, resolving each face as it comes: faces name only vertices read before them.
// `base`: the vertices before the text (a piece read again), whose non-finite ones are listed in
// `non_finite_before` (whole-text numbers, sorted).
struct OrderedSink {
  bool wide = false;  // read with the wide line readers
  long long base = 0;
  const std::vector<std::size_t>* non_finite_before = nullptr;
  bool keep_vertices = true;
  bool hold_limits = true;
  std::size_t max_vertices = kObjMaxVertices, max_triangles = kObjMaxTriangles;
  std::vector<float> vertices;
  std::vector<std::uint8_t> finite;
  std::vector<std::uint32_t> indices;
  std::size_t dropped_faces = 0;
  bool truncated = false;

  bool vertex_room() {
    if (!hold_limits || finite.size() < max_vertices) return true;
    truncated = true;
    return false;
  }
  bool vertex(const float* xyz, bool is_finite) {
    if (keep_vertices) {
      vertices.push_back(xyz[0]);
      vertices.push_back(xyz[1]);
      vertices.push_back(xyz[2]);
    }
    finite.push_back(is_finite ? 1 : 0);
    return true;
  }
  bool usable(long long v) const {
    if (v >= base) return finite[static_cast<std::size_t>(v - base)] != 0;
    return non_finite_before == nullptr ||
           !std::binary_search(non_finite_before->begin(), non_finite_before->end(), static_cast<std::size_t>(v));
  }
  bool face_from_start(const std::uint32_t* c, std::size_t n, std::uint32_t) {
    long long numbers[kWindow / 2];
    std::copy(c, c + n, numbers);
    return face(numbers, n);
  }
  bool face(long long* c, std::size_t n) {
    const long long count = base + static_cast<long long>(finite.size());
    for (std::size_t k = 0; k < n; ++k) {
      c[k] = c[k] < 0 ? count + c[k] : c[k] - 1;  // 0-based
      if (c[k] < 0 || c[k] >= count || !usable(c[k])) {
        ++dropped_faces;
        return true;
      }
    }
    if (hold_limits && indices.size() / 3 + n - 2 > max_triangles) {
      truncated = true;
      return false;
    }
    for (std::size_t k = 1; k + 1 < n; ++k) {
      indices.push_back(static_cast<std::uint32_t>(c[0]));
      indices.push_back(static_cast<std::uint32_t>(c[k]));
      indices.push_back(static_cast<std::uint32_t>(c[k + 1]));
    }
    return true;
  }
};

// A list filled at its end, for a piece's values: a line's values go through one check for room
// and plain stores. The list's vector grows by value-initialised chunks ahead of the values
// written into them (zeroed while still in the cache), so the vector can become the mesh's own.
template <class T>
class FillList {
 public:
  // Room for n more values at the end: where they are written, then handed to `filled`.
  T* room(std::size_t n) {
    if (static_cast<std::size_t>(limit_ - at_) < n) more(n);
    return at_;
  }
  void filled(T* at) { at_ = at; }
  void reserve(std::size_t n) {
    const std::size_t used = size();
    platform::reserve_for_fill(values_, n);
    refresh(used);
  }
  std::size_t size() const { return values_.empty() ? 0 : static_cast<std::size_t>(at_ - values_.data()); }
  const T* begin() const { return values_.data(); }
  const T* end() const { return values_.data() + size(); }
  // The values written, as a vector; the list is left empty.
  std::vector<T> take() {
    values_.resize(size());
    std::vector<T> v = std::move(values_);
    values_.clear();
    refresh(0);
    return v;
  }

 private:
  static constexpr std::size_t kChunk = 4096;
  void more(std::size_t n) {
    const std::size_t used = size(), want = used + std::max(n, kChunk);
    if (want > values_.capacity()) platform::reserve_for_fill(values_, std::max(want, 2 * values_.capacity()));
    values_.resize(std::min(values_.capacity(), std::max(want, values_.size())));
    refresh(used);
  }
  void refresh(std::size_t used) {
    at_ = values_.data() + used;
    limit_ = values_.data() + values_.size();
  }
  std::vector<T> values_;
  T* at_ = nullptr;
  T* limit_ = nullptr;
};

// Corner numbers are held to this size: one beyond names no vertex of any text either way.
constexpr long long kFar = 1LL << 40;

// One piece of a text read on its own, not knowing how many vertices come before it. Faces are
// fanned as they are read: a corner counted from the start is already its 0-based whole-text
// number; one counted back is held as a number from the piece's first vertex, listed in
// `from_piece`, to which the vertices before the piece are added once they are counted. `need`:
// the fewest vertices before the piece with which every corner names a vertex read before its
// face. A piece with fewer before it, or with a non-finite vertex in or before it, has faces to
// drop: it is read again by an OrderedSink that knows what came before.
// The pieces of a text count what they hold together, now and then, so that a text beyond a size
// limit stops all of them soon (it is then read in order, which stops at the limit).
struct SharedCounts {
  std::size_t max_vertices, max_triangles;
  std::size_t every = std::clamp<std::size_t>(std::min(max_vertices, max_triangles) / 16, 1, 1 << 15);
  std::atomic<std::size_t> vertices{0}, triangles{0};
};

struct PieceSink {
  bool wide = false;  // read with the wide line readers
  SharedCounts* counts = nullptr;
  FillList<float> vertices;
  std::vector<std::size_t> non_finite;  // piece vertex numbers
  FillList<std::uint32_t> indices;
  std::vector<std::size_t> from_piece;  // places in `indices`
  long long need = 0;
  std::size_t bad_lines = 0;
  Stop stop = Stop::end;
  // Vertices and triangles read since they were last added to `counts`.
  std::size_t uncounted_vertices = 0, uncounted_triangles = 0;

  PieceSink() = default;
  PieceSink(SharedCounts& shared, bool wide_lines) : wide(wide_lines), counts(&shared) {}
  // Room for what a piece of ordinary mesh lines of `bytes` holds, so few pieces grow their
  // lists; room never written stays untouched address space.
  void reserve_for(std::size_t bytes) {
    vertices.reserve(bytes / 16 * 3);
    indices.reserve(bytes / 6);
  }
  long long vertices_read() const { return static_cast<long long>(vertices.size() / 3); }
  bool vertex_room() { return true; }
  bool vertex(const float* xyz, bool is_finite) {
    if (!is_finite) non_finite.push_back(vertices.size() / 3);
    float* const at = vertices.room(3);
    at[0] = xyz[0];
    at[1] = xyz[1];
    at[2] = xyz[2];
    vertices.filled(at + 3);
    if (++uncounted_vertices >= counts->every) {
      const std::size_t n = std::exchange(uncounted_vertices, 0);
      if (counts->vertices.fetch_add(n, std::memory_order_relaxed) + n >= counts->max_vertices) return false;
    }
    return true;
  }
  // Corners all counted from the start, as most are: the numbers as they stand, fanned.
  template <class C>
  bool fan(const C* c, std::size_t n, long long most) {
    std::uint32_t* const start = fan_room(n, most);
    std::uint32_t* at = start;
    const auto first = static_cast<std::uint32_t>(c[0] - 1);
    auto prev = static_cast<std::uint32_t>(c[1] - 1);
    for (std::size_t k = 2; k < n; ++k, at += 3) {
      const auto next = static_cast<std::uint32_t>(c[k] - 1);
      at[0] = first;
      at[1] = prev;
      at[2] = next;
      prev = next;
    }
    return fan_written(start, n);
  }
  bool face_from_start(const std::uint32_t* c, std::size_t n, std::uint32_t most) { return fan(c, n, most); }
  // Room for the fan of n corners counted from the start, the largest `most`, which is written
  // there and handed to fan_written.
  std::uint32_t* fan_room(std::size_t n, long long most) {
    need = std::max(need, most - vertices_read());
    return indices.room(3 * (n - 2));
  }
  bool fan_written(std::uint32_t* at, std::size_t n) {
    indices.filled(at + 3 * (n - 2));
    return count_triangles(n - 2);
  }
  // Adds the vertices before the piece to the corners it counted from its first vertex, in its
  // indices copied to `at`.
  void count_back_from(std::uint32_t* at, long long vertices_before) const {
    const auto before = static_cast<std::uint32_t>(vertices_before);
    for (const std::size_t i : from_piece) at[i] += before;
  }
  bool face(const long long* c, std::size_t n) {
    long long least = c[0], most = c[0];
    for (std::size_t k = 1; k < n; ++k) {
      least = std::min(least, c[k]);
      most = std::max(most, c[k]);
    }
    if (least > 0 && most <= kFar) return fan(c, n, most);
    // The corner's number, and whether it is counted from the piece's first vertex.
    const long long read = vertices_read();
    const auto number = [&](long long v) -> std::pair<std::uint32_t, bool> {
      v = std::clamp(v, -kFar, kFar);
      if (v > 0) {
        need = std::max(need, v - read);
        return {static_cast<std::uint32_t>(v - 1), false};
      }
      const long long w = read + v;
      need = std::max(need, v == 0 ? kFar : -w);
      return {static_cast<std::uint32_t>(w), true};
    };
    const auto put = [this](std::pair<std::uint32_t, bool> u) {
      if (u.second) from_piece.push_back(indices.size());
      std::uint32_t* const at = indices.room(1);
      *at = u.first;
      indices.filled(at + 1);
    };
    const auto first = number(c[0]);
    auto prev = number(c[1]);
    for (std::size_t k = 2; k < n; ++k) {
      const auto next = number(c[k]);
      put(first);
      put(prev);
      put(next);
      prev = next;
    }
    return count_triangles(n - 2);
  }
  // Adds the triangles read since the last count to the shared count: false beyond the limit.
  bool count_triangles(std::size_t added) {
    if ((uncounted_triangles += added) >= counts->every) {
      const std::size_t n = std::exchange(uncounted_triangles, 0);
      if (counts->triangles.fetch_add(n, std::memory_order_relaxed) + n > counts->max_triangles) return false;
    }
    return true;
  }
};

// Whether the text is read with the wide line readers.
bool wide_lines(const ObjReadSettings& settings) {
#if defined(TREVANT_OBJ_WIDE)
  return settings.vector_lines && wide::available();
#else
  (void)settings;
  return false;
#endif
}

ObjMesh read_in_order(std::string_view text, const ObjReadSettings& settings) {
  ObjMesh m;
  OrderedSink sink;
  sink.wide = wide_lines(settings);
  sink.max_vertices = settings.max_vertices;
  sink.max_triangles = settings.max_triangles;
  read_text(text, sink, m.bad_lines);
  m.vertices = std::move(sink.vertices);
  m.indices = std::move(sink.indices);
  m.dropped_faces = sink.dropped_faces;
  m.truncated = sink.truncated;
  return m;
}

// Maps the pages of [at, at + bytes), room a list has reserved but not yet filled, by writing a
// byte in each: the list's own filling then finds them mapped. Room not written stays unmapped.
void map_pages(void* at, std::size_t bytes) {
  constexpr std::uintptr_t kPage = 4096;
  auto* p = static_cast<volatile char*>(at);
  for (std::size_t i = 0; i < bytes; i += kPage - (reinterpret_cast<std::uintptr_t>(p + i) & (kPage - 1))) p[i] = 0;
}

// Runs f(k) for each k in [0, n) on the shared worker threads.
template <class F>
void for_each_piece(std::size_t n, const F& f) {
  platform::parallel_ranges(0, static_cast<std::int64_t>(n), 1, [&f](std::int64_t b, std::int64_t e) {
    for (std::int64_t k = b; k < e; ++k) f(static_cast<std::size_t>(k));
  });
}

struct FreeBytes {
  void operator()(char* p) const { std::free(p); }
};

// How many pieces a text of `bytes` is read in.
std::size_t piece_count(std::size_t bytes, const ObjReadSettings& settings) {
  const auto threads = static_cast<std::size_t>(platform::max_worker_threads());
  // One thread reads a text whole: pieces would only add their lists' pages and the copy.
  const std::size_t most = settings.pieces > 0 ? settings.pieces : threads > 1 ? 4 * threads : 1;
  const std::size_t min_piece = std::max<std::size_t>(settings.min_piece_bytes, 1);
  return std::min(most, std::max<std::size_t>(bytes / min_piece, 1));
}

// Reads a text in `count` pieces side by side and puts the mesh together. `read_piece(k, sink)`
// reads piece k into the sink and gives its place in `text`: the pieces follow one another, make
// up the whole text and end after a line end (the last one may end without). `text` need not
// hold the bytes before the pieces are read.
template <class ReadPiece>
ObjMesh read_pieces(std::string_view text, std::size_t count, const ObjReadSettings& settings,
                    const ReadPiece& read_piece) {
  std::vector<std::string_view> parts(count);
  std::vector<PieceSink> sinks(count);
  SharedCounts counts{settings.max_vertices, settings.max_triangles};
  const bool wide = wide_lines(settings);
  for_each_piece(count, [&](std::size_t k) {
    // Read into a sink of the thread's own (neighbouring sinks in the list share cache lines).
    PieceSink sink(counts, wide);
    parts[k] = read_piece(k, sink);
    sinks[k] = std::move(sink);
  });
  // The text ends with the first piece that met "polygons".
  std::size_t used = 0;
  bool at_limit = false;
  while (used < sinks.size()) {
    at_limit = at_limit || sinks[used].stop == Stop::limit;
    if (sinks[used++].stop == Stop::polygons) break;
  }
  std::vector<long long> offsets(used + 1, 0);
  std::size_t index_values = 0;  // before faces are dropped
  std::vector<std::size_t> non_finite;               // whole-text numbers, in order
  std::vector<std::size_t> non_finite_to(used, 0);   // how many are in the pieces up to each
  for (std::size_t k = 0; k < used; ++k) {
    for (const std::size_t i : sinks[k].non_finite) non_finite.push_back(static_cast<std::size_t>(offsets[k]) + i);
    non_finite_to[k] = non_finite.size();
    offsets[k + 1] = offsets[k] + static_cast<long long>(sinks[k].vertices.size() / 3);
    index_values += sinks[k].indices.size();
  }
  // A text at a size limit is read in order, which stops where the limit is met.
  if (at_limit || static_cast<std::size_t>(offsets[used]) >= settings.max_vertices ||
      index_values / 3 > settings.max_triangles)
    return read_in_order(text, settings);
  const auto whole = [&](std::size_t k) { return sinks[k].need <= offsets[k] && non_finite_to[k] == 0; };

  ObjMesh m;
  if (used == 1 && whole(0)) {
    m.vertices = sinks[0].vertices.take();
    m.indices = sinks[0].indices.take();
    m.bad_lines = sinks[0].bad_lines;
    return m;
  }
  platform::reserve_for_fill(m.vertices, static_cast<std::size_t>(offsets[used]) * 3);
  platform::reserve_for_fill(m.indices, index_values);
  bool read_again = false;
  for (std::size_t k = 0; k < used; ++k) read_again = read_again || !whole(k);
  if (!read_again) {
    // Every piece whole: its values are appended in turn (no zeros written first); on a busy
    // machine a wait for the threads costs more than the copy.
    for (std::size_t k = 0; k < used; ++k) {
      const PieceSink& s = sinks[k];
      m.vertices.insert(m.vertices.end(), s.vertices.begin(), s.vertices.end());
      const std::size_t at = m.indices.size();
      m.indices.insert(m.indices.end(), s.indices.begin(), s.indices.end());
      s.count_back_from(m.indices.data() + at, offsets[k]);
      m.bad_lines += s.bad_lines;
    }
    return m;
  }
  // Pieces with faces to drop read their text again side by side, resolving each face. The mesh
  // is then put together: its lists are sized from the pieces and each piece copies its values
  // into its own range. A fresh page costs far more than the copy into it, so the lists ask for
  // huge pages, and while pieces are read again the worker threads also map the lists' pages,
  // each those of its own piece, and copy side by side.
  std::vector<std::size_t> index_before(used + 1, 0);  // before faces are dropped
  for (std::size_t k = 0; k < used; ++k) index_before[k + 1] = index_before[k] + sinks[k].indices.size();
  std::vector<std::vector<std::uint32_t>> resolved(used);
  std::vector<std::size_t> dropped(used, 0);
  for_each_piece(used, [&](std::size_t k) {
    map_pages(m.vertices.data() + offsets[k] * 3, sinks[k].vertices.size() * sizeof(float));
    map_pages(m.indices.data() + index_before[k], sinks[k].indices.size() * sizeof(std::uint32_t));
    if (whole(k)) return;
    OrderedSink sink;
    sink.wide = wide;
    sink.base = offsets[k];
    sink.non_finite_before = &non_finite;
    sink.keep_vertices = false;
    sink.hold_limits = false;
    std::size_t bad_lines = 0;
    read_text(parts[k], sink, bad_lines);
    resolved[k] = std::move(sink.indices);
    dropped[k] = sink.dropped_faces;
  });
  // Where each piece's triangles go, once faces are dropped (never after where they were).
  std::vector<std::size_t> index_at(used + 1, 0);
  for (std::size_t k = 0; k < used; ++k) {
    index_at[k + 1] = index_at[k] + (whole(k) ? sinks[k].indices.size() : resolved[k].size());
    m.bad_lines += sinks[k].bad_lines;
    m.dropped_faces += dropped[k];
  }
  m.vertices.resize(static_cast<std::size_t>(offsets[used]) * 3);
  m.indices.resize(index_at[used]);
  const auto copy_piece = [&](std::size_t k) {
    const PieceSink& s = sinks[k];
    std::copy(s.vertices.begin(), s.vertices.end(), m.vertices.begin() + offsets[k] * 3);
    std::uint32_t* const at = m.indices.data() + index_at[k];
    if (whole(k)) {
      std::copy(s.indices.begin(), s.indices.end(), at);
      s.count_back_from(at, offsets[k]);
    } else {
      std::copy(resolved[k].begin(), resolved[k].end(), at);
    }
  };
  for_each_piece(used, copy_piece);
  return m;
}

}  // namespace

ObjMesh read_obj_text(std::string_view text, const ObjReadSettings& settings) {
  const std::size_t count = piece_count(text.size(), settings);
  // Piece k starts after the first line end at or after its share of the text.
  const auto start = [&](std::size_t k) -> std::size_t {
    if (k == 0) return 0;
    if (k == count) return text.size();
    const std::size_t nl = text.find('\n', text.size() / count * k);
    return nl == std::string_view::npos ? text.size() : nl + 1;
  };
  return read_pieces(text, count, settings, [&](std::size_t k, PieceSink& sink) {
    const std::size_t from = start(k);
    const std::string_view part = text.substr(from, start(k + 1) - from);
    sink.reserve_for(part.size());
    sink.stop = read_text(part, sink, sink.bad_lines);
    return part;
  });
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
  const platform::FileAtPlaces file(path);
  if (!file.is_open()) {
    r.error = "cannot open " + path.string();
    return r;
  }
  try {
    // The bytes are read straight into an unfilled buffer; a large file's is made of whole huge
    // pages, where the system gives them: the reads then map a few pages in place of one for
    // every 4 KiB.
    constexpr std::size_t kHugePage = std::size_t{2} << 20;
    const auto n = static_cast<std::size_t>(size);
    const std::size_t want = n + 1;
    const std::size_t room = want < kHugePage ? want : (want + kHugePage - 1) / kHugePage * kHugePage;
    const std::unique_ptr<char[], FreeBytes> bytes(
        static_cast<char*>(want < kHugePage ? std::malloc(room) : std::aligned_alloc(kHugePage, room)));
    if (!bytes) throw std::bad_alloc();
    platform::advise_huge_pages(bytes.get(), room);
    char* const b = bytes.get();
    const std::size_t count = piece_count(n, settings);
    std::atomic<bool> failed{false};
    // Each piece reads its share of the file into its place in the buffer and reads the lines
    // that start in its share: those that end in it where they stand, the last one, which may go
    // on into the next shares, from a copy of its own read on to its line end (the bytes the next
    // pieces read into their places). No piece reads bytes of the buffer another piece writes.
    r.mesh = read_pieces(std::string_view(b, n), count, settings, [&](std::size_t k, PieceSink& sink) {
      const std::size_t from = n / count * k, to = k + 1 == count ? n : n / count * (k + 1);
      if (file.read(b + from, to - from, from) != static_cast<std::int64_t>(to - from)) {
        failed = true;  // the file changed or could not be read; the bytes are made plain
        std::memset(b + from, '\n', to - from);
        return std::string_view();
      }
      // The piece's first line starts at its share's start after a line end, else after the
      // first line end in the share (the line before belongs to the piece before).
      std::size_t first = from;
      char before = '\n';
      if (k > 0 && file.read(&before, 1, from - 1) != 1) failed = true;
      if (before != '\n') {
        const auto* nl = static_cast<const char*>(std::memchr(b + from, '\n', to - from));
        first = nl != nullptr ? static_cast<std::size_t>(nl - b) + 1 : to;
      }
      if (first == to) return std::string_view(b + to, 0);
      const std::size_t last_nl = std::string_view(b + first, to - first).rfind('\n');
      const std::size_t in_place = last_nl == std::string_view::npos ? first : first + last_nl + 1;
      sink.reserve_for(to - first);
      sink.stop = read_lines(b + first, b + in_place, sink, sink.bad_lines);
      std::size_t last = in_place;  // the end of the piece's last line
      if (in_place < to) {
        std::string line(b + in_place, to - in_place);
        last = to;
        char more[4096];
        while (last < n) {
          const std::int64_t got = file.read(more, std::min(sizeof more, n - last), last);
          if (got <= 0) {
            failed = true;
            break;
          }
          const auto* nl = static_cast<const char*>(std::memchr(more, '\n', static_cast<std::size_t>(got)));
          const std::size_t used = nl != nullptr ? static_cast<std::size_t>(nl - more) + 1 : static_cast<std::size_t>(got);
          line.append(more, used);
          last += used;
          if (nl != nullptr) break;
        }
        if (sink.stop == Stop::end) sink.stop = read_text(line, sink, sink.bad_lines);
      }
      return std::string_view(b + first, last - first);
    });
    if (failed) {
      r.mesh = {};
      r.error = "cannot read " + path.string();
    }
  } catch (const std::bad_alloc&) {
    r.mesh = {};
    r.error = path.string() + " needs more memory than there is";
  }
  return r;
}

}  // namespace trevant
