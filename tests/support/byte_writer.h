// Builds binary fixtures byte by byte: little- and big-endian integers, floats, text and
// padding, for card images, sectors and the program's own binary files.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace trevant::test {

class ByteWriter {
 public:
  ByteWriter& u8(std::uint8_t v);
  ByteWriter& u16_be(std::uint16_t v);
  ByteWriter& u16_le(std::uint16_t v);
  ByteWriter& u32_be(std::uint32_t v);
  ByteWriter& u32_le(std::uint32_t v);
  ByteWriter& i32_le(std::int32_t v) { return u32_le(static_cast<std::uint32_t>(v)); }
  ByteWriter& f32_le(float v);
  ByteWriter& f64_le(double v);
  ByteWriter& text(std::string_view s);
  // Pads with `fill` up to an absolute size (no-op when already past it).
  ByteWriter& pad_to(std::size_t size, std::uint8_t fill = 0);
  ByteWriter& fill(std::size_t count, std::uint8_t value);
  // Overwrites bytes at an absolute offset (grows the buffer when needed).
  ByteWriter& put_at(std::size_t offset, std::string_view bytes);

  std::size_t size() const { return bytes_.size(); }
  const std::vector<std::uint8_t>& bytes() const { return bytes_; }
  std::vector<std::uint8_t>& bytes() { return bytes_; }
  void save(const std::filesystem::path& p) const;

 private:
  std::vector<std::uint8_t> bytes_;
};

}  // namespace trevant::test
