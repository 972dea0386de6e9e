/*
 * Writes and reads the .grm rotation file with little-endian int32 helpers. Writing takes two
 * calls: encode_grm_head for the counts, angles and labels, then append_grm_pairs for any range of
 * events. Reading keeps the same order on one stream. decode_grm_head measures every count against
 * the bytes left in the file before it reads or allocates. decode_grm_pairs then reads the records
 * that follow in chunks, checking all of them in a first pass and storing them in a second.
 */
#include "calibration/grm_codec.h"
#include "analysis/running_mean.h"

#include <algorithm>
#include <cmath>
#include <istream>

namespace trevant {
namespace {

// Going through uint32 keeps the two's-complement bits: -1 is written as ff ff ff ff, and 258 as
// 02 01 00 00.
void put_i32(std::string& out, std::int32_t v) {
  const auto u = static_cast<std::uint32_t>(v);
  const char b[4] = {static_cast<char>(u & 0xff), static_cast<char>((u >> 8) & 0xff), static_cast<char>((u >> 16) & 0xff),
                     static_cast<char>((u >> 24) & 0xff)};
  out.append(b, 4);
}

// The inverse of put_i32: the bytes 02 01 00 00 give 258, and values above 0x7fffffff come back
// negative.
std::int32_t get_i32(const unsigned char* p) {
  const std::uint32_t u = static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
                          (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
  return static_cast<std::int32_t>(u);
}

bool read_i32(std::istream& in, std::int32_t& v) {
  unsigned char b[4];
  if (!in.read(reinterpret_cast<char*>(b), 4)) return false;
  v = get_i32(b);
  return true;
}

// Always returns false, so a check can end with return fail(...); why may be null.
bool fail(std::string* why, const char* what) {
  if (why) *why = what;
  return false;
}

// Records read at a time.
constexpr std::size_t kChunkRecords = 1 << 16;

}  // namespace

// For example, 12.3456789 degrees gives 12345678; the int32 range holds angles up to about 2147
// degrees either way.
std::int32_t grm_angle(double degrees) { return trunc_to_i32(degrees * kGrmAngleScale); }

std::string encode_grm_head(const GrmDefinitions& d) {
  std::string out;
  put_i32(out, d.events);
  put_i32(out, static_cast<std::int32_t>(d.angles.size()));
  for (const auto& a : d.angles)
    for (std::int32_t v : a) put_i32(out, v);
  for (std::size_t k = 0; k < d.angles.size(); ++k) {
    // One label is written per angle. An angle without a label is written with length 0, and
    // labels past the angle count are dropped, so a reader always finds N labels.
    const std::string label = k < d.labels.size() ? d.labels[k] : std::string();
    put_i32(out, static_cast<std::int32_t>(label.size()));
    out += label;
  }
  return out;
}

void append_grm_pairs(std::string& out, std::span<const float> numbers, std::span<const std::int32_t> marks,
                      std::size_t from, std::size_t to) {
  // The end is clipped to both spans, so to may exceed them; a from at or past the clipped end
  // writes nothing.
  to = std::min({to, numbers.size(), marks.size()});
  for (std::size_t i = from; i < to; ++i) {
    const float n = numbers[i];
    // Whole numbers of stored rotations, far inside the int32 range; anything else is none.
    put_i32(out, n >= 0.0f && n < 2147483520.0f ? static_cast<std::int32_t>(n) : 0);
    put_i32(out, marks[i]);
  }
}

std::optional<GrmDefinitions> decode_grm_head(std::istream& in, std::uint64_t file_size, std::int32_t max_rotations,
                                              std::string* why) {
  GrmDefinitions d;
  std::int32_t n = 0;
  // Requiring 8 bytes first keeps every later file_size - used from wrapping, since used only
  // grows after a check that the bytes are there.
  if (file_size < 8 || !read_i32(in, d.events) || !read_i32(in, n)) {
    fail(why, "shorter than its counts");
    return std::nullopt;
  }
  if (d.events < 0) {
    fail(why, "negative event count");
    return std::nullopt;
  }
  if (n < 0 || n > max_rotations) {
    fail(why, "rotation count out of range");
    return std::nullopt;
  }
  std::uint64_t used = 8;
  const auto nn = static_cast<std::uint64_t>(n);
  // N is at most an int32, so nn * 12 cannot overflow uint64. The test comes before the resize, so
  // a huge N in a short file allocates nothing.
  if (file_size - used < nn * 12) {
    fail(why, "shorter than its angles");
    return std::nullopt;
  }
  d.angles.resize(nn);
  for (auto& a : d.angles)
    for (auto& v : a)
      if (!read_i32(in, v)) {
        fail(why, "shorter than its angles");
        return std::nullopt;
      }
  used += nn * 12;
  d.labels.reserve(nn);
  for (std::uint64_t k = 0; k < nn; ++k) {
    std::int32_t len = 0;
    if (file_size - used < 4 || !read_i32(in, len)) {
      fail(why, "shorter than its labels");
      return std::nullopt;
    }
    used += 4;
    // The length is checked before the string is made, so no label is allocated that is larger
    // than kGrmMaxLabelBytes or the bytes left.
    if (len < 0 || len > kGrmMaxLabelBytes || file_size - used < static_cast<std::uint64_t>(len)) {
      fail(why, "label length out of range");
      return std::nullopt;
    }
    std::string label(static_cast<std::size_t>(len), '\0');
    if (len > 0 && !in.read(label.data(), len)) {
      fail(why, "shorter than its labels");
      return std::nullopt;
    }
    used += static_cast<std::uint64_t>(len);
    d.labels.push_back(std::move(label));
  }
  // Exactly E records of 8 bytes must remain: with E = 1000 that is 8000 bytes, and one byte more
  // or less refuses the file.
  if (file_size - used != static_cast<std::uint64_t>(d.events) * 8) {
    fail(why, "event records do not match the event count");
    return std::nullopt;
  }
  return d;
}

namespace {

// Over the spans or the whole file's sparse arrays (data_store.h), which take memory only where a
// non-zero value is written.
template <class Numbers, class Marks>
bool decode_pairs(std::istream& in, std::int32_t rotations, Numbers& numbers, Marks& marks, std::string* why) {
  if (numbers.size() != marks.size()) return fail(why, "event arrays of different lengths");
  const std::streampos start = in.tellg();
  std::vector<unsigned char> buf;
  // Pass 1 checks every record, pass 2 stores them.
  for (int pass = 0; pass < 2; ++pass) {
    if (pass == 1) {
      // Any state flags are cleared so that the seek back can take effect.
      in.clear();
      in.seekg(start);
    }
    for (std::size_t i = 0; i < numbers.size();) {
      // At most 65536 records, 512 KiB, are buffered at a time, whatever E is.
      const std::size_t m = std::min(kChunkRecords, numbers.size() - i);
      buf.resize(m * 8);
      if (!in.read(reinterpret_cast<char*>(buf.data()), static_cast<std::streamsize>(buf.size())))
        return fail(why, "shorter than its event records");
      for (std::size_t j = 0; j < m; ++j) {
        const std::int32_t r = get_i32(&buf[8 * j]), v = get_i32(&buf[8 * j + 4]);
        if (pass == 0) {
          // 0 is a valid rotation number (none), and the highest allowed is the rotation count.
          if (r < 0 || r > rotations) return fail(why, "rotation number out of range");
          if (v < 0 || v > kGrmMaxMarkedEventValue) return fail(why, "marked-event value out of range");
        } else {
          numbers[i + j] = static_cast<float>(r);
          marks[i + j] = v;
        }
      }
      i += m;
    }
  }
  return true;
}

}  // namespace

bool decode_grm_pairs(std::istream& in, std::int32_t rotations, std::span<float> numbers,
                      std::span<std::int32_t> marks, std::string* why) {
  return decode_pairs(in, rotations, numbers, marks, why);
}
bool decode_grm_pairs(std::istream& in, std::int32_t rotations, SparseEventArray<float>& numbers,
                      SparseEventArray<std::int32_t>& marks, std::string* why) {
  return decode_pairs(in, rotations, numbers, marks, why);
}

}  // namespace trevant
