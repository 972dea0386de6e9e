/*
 * Builds a byte buffer by appending values at its end, so calls chain and each written value
 * follows the previous one. Every multi-byte integer is split into u8 calls in the requested byte
 * order. pad_to and put_at instead address absolute positions, and save writes the whole vector to
 * a file.
 */
#include "support/byte_writer.h"

#include <bit>
#include <cstring>
#include <fstream>
#include <stdexcept>

namespace trevant::test {

ByteWriter& ByteWriter::u8(std::uint8_t v) {
  bytes_.push_back(v);
  return *this;
}
// The big-endian form writes the high byte first, so 0x1234 gives 12 34; the little-endian form
// gives 34 12.
ByteWriter& ByteWriter::u16_be(std::uint16_t v) { return u8(static_cast<std::uint8_t>(v >> 8)).u8(static_cast<std::uint8_t>(v)); }
ByteWriter& ByteWriter::u16_le(std::uint16_t v) { return u8(static_cast<std::uint8_t>(v)).u8(static_cast<std::uint8_t>(v >> 8)); }
// Built from two 16-bit halves, so 0x11223344 gives 11 22 33 44 here and 44 33 22 11 in u32_le.
ByteWriter& ByteWriter::u32_be(std::uint32_t v) {
  return u16_be(static_cast<std::uint16_t>(v >> 16)).u16_be(static_cast<std::uint16_t>(v));
}
ByteWriter& ByteWriter::u32_le(std::uint32_t v) {
  return u16_le(static_cast<std::uint16_t>(v)).u16_le(static_cast<std::uint16_t>(v >> 16));
}
ByteWriter& ByteWriter::f32_le(float v) { return u32_le(std::bit_cast<std::uint32_t>(v)); }
// The low 32 bits go first, each half little-endian, so all eight bytes of the IEEE bit pattern
// come out little-endian.
ByteWriter& ByteWriter::f64_le(double v) {
  auto u = std::bit_cast<std::uint64_t>(v);
  return u32_le(static_cast<std::uint32_t>(u)).u32_le(static_cast<std::uint32_t>(u >> 32));
}
ByteWriter& ByteWriter::text(std::string_view s) {
  bytes_.insert(bytes_.end(), s.begin(), s.end());
  return *this;
}
ByteWriter& ByteWriter::pad_to(std::size_t size, std::uint8_t fill_value) {
  // Only grows the buffer; a larger buffer is left as it is.
  if (bytes_.size() < size) bytes_.resize(size, fill_value);
  return *this;
}
ByteWriter& ByteWriter::fill(std::size_t count, std::uint8_t value) {
  bytes_.insert(bytes_.end(), count, value);
  return *this;
}
ByteWriter& ByteWriter::put_at(std::size_t offset, std::string_view b) {
  // Any gap between the old end and the offset becomes zeros; bytes after the overwritten range
  // are kept.
  if (bytes_.size() < offset + b.size()) bytes_.resize(offset + b.size(), 0);
  std::memcpy(bytes_.data() + offset, b.data(), b.size());
  return *this;
}
void ByteWriter::save(const std::filesystem::path& p) const {
  std::ofstream out(p, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes_.data()), static_cast<std::streamsize>(bytes_.size()));
  // The stream is checked once, after the write, so a failed open and a failed write both throw.
  if (!out) throw std::runtime_error("cannot write fixture " + p.string());
}

}  // namespace trevant::test
