// A reader over a file of known size that refuses to read past its end, with little-endian
// number reads: the readers of the binary inputs check every count against what is left.
#pragma once

#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <system_error>

namespace trevant {

// Every read goes through bytes(), which refuses any count larger than left(), so a truncated or
// lying file makes a read return false instead of running past the end. pos_ is kept by the class
// itself rather than asked of the stream.
class BoundedReader {
  struct FileCloser {
    void operator()(std::FILE* f) const {
      if (f) std::fclose(f);
    }
  };
  using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

 public:
  // The file is opened in binary mode and its size taken from the filesystem. If that size query
  // fails the file is closed again, so open() reports false; size_ stays 0 when the open itself
  // fails.
  explicit BoundedReader(const std::filesystem::path& p) : f_(std::fopen(p.c_str(), "rb")) {
    std::error_code ec;
    if (f_) size_ = std::filesystem::file_size(p, ec);
    if (ec) f_.reset();
  }
  bool open() const { return static_cast<bool>(f_); }
  std::uint64_t size() const { return size_; }
  std::uint64_t pos() const { return pos_; }
  // This cannot wrap, because seek() and bytes() only ever move pos_ up to size_.
  std::uint64_t left() const { return size_ - pos_; }
  bool seek(std::uint64_t at) {
    // Seeking to exactly size_ is allowed and leaves zero bytes to read.
    if (at > size_ || ::fseeko(f_.get(), static_cast<off_t>(at), SEEK_SET) != 0) return false;
    pos_ = at;
    return true;
  }
  bool bytes(void* out, std::size_t n) {
    if (n > left()) return false;
    // A zero-length read succeeds without touching the stream.
    if (n && std::fread(out, 1, n, f_.get()) != n) return false;
    pos_ += n;
    return true;
  }
  bool i32(std::int32_t& v) {
    unsigned char b[4];
    if (!bytes(b, 4)) return false;
    v = static_cast<std::int32_t>(static_cast<std::uint32_t>(b[0]) | static_cast<std::uint32_t>(b[1]) << 8 |
                                  static_cast<std::uint32_t>(b[2]) << 16 | static_cast<std::uint32_t>(b[3]) << 24);
    return true;
  }
  bool f64(double& v) {
    unsigned char b[8];
    if (!bytes(b, 8)) return false;
    std::uint64_t u = 0;
    // The value is built from b[7] down to b[0], so the file's first byte becomes the lowest byte
    // whatever the host's byte order.
    for (int i = 7; i >= 0; --i) u = u << 8 | b[i];
    std::memcpy(&v, &u, 8);
    return true;
  }
  // n little-endian int32 values.
  bool i32s(std::int32_t* out, std::size_t n) {
    // n is checked against left() / 4 before it is multiplied, so n * 4 cannot overflow.
    if (n > left() / 4) return false;
    if (!bytes(out, n * 4)) return false;
    // The words are read straight into out, so only a big-endian host needs each one byte-swapped.
    if constexpr (std::endian::native == std::endian::big) {
      for (std::size_t i = 0; i < n; ++i) {
        std::uint32_t u;
        std::memcpy(&u, out + i, 4);
        u = (u >> 24) | ((u >> 8) & 0xff00u) | ((u << 8) & 0xff0000u) | (u << 24);
        std::memcpy(out + i, &u, 4);
      }
    }
    return true;
  }

 private:
  FilePtr f_;
  std::uint64_t size_ = 0;
  std::uint64_t pos_ = 0;
};

}  // namespace trevant
