/*
 * Fills one 512-byte sector from a layout and per-sample values. A cursor walks from byte 12,
 * handing out space for each sample's bytes and then the blocks the layout adds after that sample.
 * Bytes 510 and 511 are set last.
 */
#include "support/sector_builder.h"

#include <stdexcept>

namespace trevant::test {
namespace {

void le16(std::uint8_t* p, std::int16_t v) {
  const auto u = static_cast<std::uint16_t>(v);
  p[0] = static_cast<std::uint8_t>(u);
  p[1] = static_cast<std::uint8_t>(u >> 8);
}
void be16(std::uint8_t* p, std::int16_t v) {
  const auto u = static_cast<std::uint16_t>(v);
  p[0] = static_cast<std::uint8_t>(u >> 8);
  p[1] = static_cast<std::uint8_t>(u);
}
// Three big-endian words in array order. Callers pass the array already in the sensor's word
// order.
void be3(std::uint8_t* p, const std::array<std::int16_t, 3>& w) {
  for (int a = 0; a < 3; ++a) be16(p + 2 * a, w[static_cast<std::size_t>(a)]);
}

}  // namespace

// Samples per sector of each layout. Values outside the enum fall through to 0.
int SectorBuilder::samples(SectorLayout layout) {
  switch (layout) {
    case SectorLayout::SWx:
    case SectorLayout::TWA: return 54;
    case SectorLayout::SQA: return 52;
    case SectorLayout::RWL: return 37;
    case SectorLayout::SPA: return 38;
    case SectorLayout::SAU: return 47;
    case SectorLayout::WPK: return 43;
  }
  return 0;
}

std::array<std::uint8_t, 512> SectorBuilder::bytes() const {
  std::array<std::uint8_t, 512> s{};
  // Byte 0 repeats the first sample's second. Bytes 1 to 5 stay zero.
  s[0] = samples_[0].second;
  // Battery and light words are stored high byte first.
  s[6] = static_cast<std::uint8_t>(battery_ >> 8);
  s[7] = static_cast<std::uint8_t>(battery_);
  s[8] = static_cast<std::uint8_t>(light_ >> 8);
  s[9] = static_cast<std::uint8_t>(light_);
  s[10] = marker_[0];
  s[11] = marker_[1];
  const int n = samples(layout_);
  std::size_t p = 12;
  // Returns the next len bytes and moves the cursor. It throws rather than write into bytes 510
  // and 511.
  auto put = [&](std::size_t len) {
    if (p + len > 510) throw std::logic_error("sector layout overruns the sector");
    std::uint8_t* at = s.data() + p;
    p += len;
    return at;
  };
  for (int j = 0; j < n; ++j) {
    const SectorSample& v = samples_[static_cast<std::size_t>(j)];
    std::uint8_t* a = put(6);
    for (int k = 0; k < 3; ++k) le16(a + 2 * k, v.acc[static_cast<std::size_t>(k)]);
    // RWL and SPA carry a magnetometer word triple with every sample, before the second byte.
    if (layout_ == SectorLayout::RWL || layout_ == SectorLayout::SPA) be3(put(6), v.mag);
    *put(1) = v.second;
    if (layout_ == SectorLayout::SAU) be16(put(2), v.analogue);
    switch (layout_) {
      case SectorLayout::SWx:
      case SectorLayout::TWA:
        // For SWx, 54 samples of 7 bytes, 13 magnetometer blocks and 6 temperature/pressure blocks
        // give 12 + 378 + 78 + 36 = 504 bytes.
        if ((j + 1) % 4 == 0) be3(put(6), v.mag);
        if ((j + 1) % 8 == 0) {
          std::uint8_t* b = put(6);
          for (int k = 0; k < 6; ++k) b[k] = v.tp[static_cast<std::size_t>(k)];
        }
        break;
      case SectorLayout::SQA:
        // The j <= 47 cap gives 12 blocks of 8 bytes. With 52 samples of 7 bytes and 6 blocks of 6
        // bytes, the sector fills to 508.
        if ((j + 1) % 4 == 0 && j <= 47) {
          be3(put(6), v.mag);
          be16(put(2), v.analogue);
        }
        if ((j + 1) % 8 == 0) {
          std::uint8_t* b = put(6);
          for (int k = 0; k < 6; ++k) b[k] = v.tp[static_cast<std::size_t>(k)];
        }
        break;
      case SectorLayout::RWL:
        if (j == 5 || j == 24) {
          std::uint8_t* b = put(6);
          for (int k = 0; k < 6; ++k) b[k] = v.tp[static_cast<std::size_t>(k)];
        }
        break;
      case SectorLayout::SAU:
        // SAU puts its magnetometer block after samples 0, 4, … 44, giving 12 blocks and 507 bytes
        // in all.
        if (j % 4 == 0) be3(put(6), v.mag);
        break;
      case SectorLayout::WPK:
        // WPK adds 12 bytes after every third sample and 4 after every sixth, giving 12 + 301 +
        // 168 + 28 = 509 bytes.
        if ((j + 1) % 3 == 0) {
          be3(put(6), v.mag);
          be3(put(6), v.speed);
        }
        if ((j + 1) % 6 == 0) {
          std::uint8_t* b = put(4);
          for (int k = 0; k < 4; ++k) b[k] = v.tp[static_cast<std::size_t>(k)];
        }
        break;
      case SectorLayout::SPA:
        break;
    }
  }
  // Bytes between the cursor and 510 stay zero.
  s[510] = graphene_;
  s[511] = reset_;
  return s;
}

// Sectors are concatenated in the given order. An empty list gives an empty vector.
std::vector<std::uint8_t> join_sectors(const std::vector<std::array<std::uint8_t, 512>>& sectors) {
  std::vector<std::uint8_t> out;
  out.reserve(sectors.size() * 512);
  for (const auto& s : sectors) out.insert(out.end(), s.begin(), s.end());
  return out;
}

}  // namespace trevant::test
