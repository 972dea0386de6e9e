// Builds single 512-byte data sectors of the structure-coded layouts as a tag writes them:
// the 12-byte sector header, then each sample's bytes followed by the slow-sensor blocks that
// the layout puts after it, the graphene byte at 510 and the SD-reset byte at 511. Values are
// given per sample; a block's values are those of the sample it follows.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace trevant::test {

enum class SectorLayout { SWx, TWA, SQA, RWL, SPA, SAU, WPK };

struct SectorSample {
  std::array<std::int16_t, 3> acc{};    // little-endian X, Y, Z
  std::array<std::int16_t, 3> mag{};    // big-endian words in the sensor's order (X, Z, Y)
  std::array<std::int16_t, 3> speed{};  // WPK: the speed sensor's block, same order
  std::array<std::uint8_t, 6> tp{};     // temperature/pressure block (WPK: first 4 bytes are Keller's)
  std::int16_t analogue = 0;            // SAU analogue word, SQA bend word (big-endian)
  std::uint8_t second = 0;
};

class SectorBuilder {
 public:
  explicit SectorBuilder(SectorLayout layout) : layout_(layout) {}
  static int samples(SectorLayout layout);

  SectorBuilder& battery_light(std::uint16_t battery, std::uint16_t light) {
    battery_ = battery;
    light_ = light;
    return *this;
  }
  // The digital light sensor's two channels, low byte first: channel 1 in bytes 6-7, channel 0
  // in bytes 8-9.
  SectorBuilder& light_channels(std::uint16_t ch0, std::uint16_t ch1) {
    return battery_light(static_cast<std::uint16_t>(ch1 << 8 | ch1 >> 8), static_cast<std::uint16_t>(ch0 << 8 | ch0 >> 8));
  }
  SectorBuilder& marker(std::uint8_t a, std::uint8_t b) {
    marker_ = {a, b};
    return *this;
  }
  SectorBuilder& graphene(std::uint8_t v) {
    graphene_ = v;
    return *this;
  }
  SectorBuilder& sd_reset(std::uint8_t v) {
    reset_ = v;
    return *this;
  }
  SectorSample& sample(int j) { return samples_.at(static_cast<std::size_t>(j)); }

  // The sector; throws std::logic_error when the layout's bytes would not fit before byte 510.
  std::array<std::uint8_t, 512> bytes() const;

 private:
  SectorLayout layout_;
  std::uint16_t battery_ = 3000, light_ = 100;
  std::array<std::uint8_t, 2> marker_{0xA5, 0x5A};
  std::uint8_t graphene_ = 0, reset_ = 0;
  std::array<SectorSample, 54> samples_{};
};

// Several sectors end to end.
std::vector<std::uint8_t> join_sectors(const std::vector<std::array<std::uint8_t, 512>>& sectors);

}  // namespace trevant::test
