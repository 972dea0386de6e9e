#include "input/sector_interpolation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "app/channels.h"
#include "input/sector_decoders.h"
#include "support/sector_builder.h"

namespace trevant::interpolation_test {
namespace {

DataStore make_store(std::int64_t events) {
  DataStore s;
  s.target_events = events;
  s.graph_data = ZeroedArray<std::int32_t>(static_cast<std::size_t>(kNumberOfChannels * events));
  return s;
}

void set(DataStore& s, int c, std::initializer_list<std::pair<int, int>> values) {
  for (auto [i, v] : values) s.at(c, i) = v;
}

TEST(SectorInterpolation, DivisorsAreOneMoreThanTheGap) {
  DataStore s = make_store(108);
  // Magnetometer anchors 6 and 10 (4 apart) hold 0 and 100.
  for (int i = 10; i < 108; ++i) s.at(CH_MAG_X, i) = 100;
  // Temperature anchors 10 and 18 (8 apart) hold 0 and 900.
  for (int i = 18; i < 108; ++i) s.at(CH_TEMPERATURE, i) = 900;
  interpolate_mag_data_by_54_per_sector(s);
  EXPECT_EQ(s.at(CH_MAG_X, 7), 20);
  EXPECT_EQ(s.at(CH_MAG_X, 8), 40);
  EXPECT_EQ(s.at(CH_MAG_X, 9), 60);
  EXPECT_EQ(s.at(CH_MAG_X, 10), 100);
  for (int m = 1; m <= 8; ++m) EXPECT_EQ(s.at(CH_TEMPERATURE, 10 + m), 100 * m) << m;  // the eighth is the anchor
  EXPECT_EQ(s.at(CH_TEMPERATURE, 19), 811);  // the next gap starts from the rewritten anchor: 800 + trunc(100 / 9)
  EXPECT_EQ(s.at(CH_MAG_RAW_X, 8), 40);
}

TEST(SectorInterpolation, ShortSplitsGetOnlyTheEdgeFills) {
  DataStore s = make_store(40);
  for (int i = 0; i < 40; ++i) {
    s.at(CH_MAG_Z, i) = i;
    s.at(CH_PRESSURE, i) = 10 * i;
  }
  interpolate_mag_data_by_54_per_sector(s);
  for (int i = 0; i < 40; ++i) {
    const int mag = i < 3 ? 3 : i > 36 ? 36 : i;
    const int press = i < 7 ? 70 : i > 32 ? 320 : 10 * i;
    EXPECT_EQ(s.at(CH_MAG_Z, i), mag) << i;
    EXPECT_EQ(s.at(CH_PRESSURE, i), press) << i;
  }
  // Tiny splits: nothing is read before event 0 or past the end.
  for (std::int64_t n : {1, 2, 3, 5, 8, 13}) {
    DataStore t = make_store(n);
    interpolate_mag_data_by_54_per_sector(t);
    interpolate_mag_data_by_52_per_sector(t);
    interpolate_mag_data_by_47_per_sector_sau(t);
    interpolate_mag_data_by_30_per_sector_brs(t);
  }
  DataStore empty;
  interpolate_mag_data_by_54_per_sector(empty);
}

// Two SWA sectors from the small tag: the magnetometer Y channel holds the first word of each
// reading, 100 per reading in sector 0 and 1300 + 100 per reading in sector 1.
DataStore decoded_card() {
  CardFormat f;
  f.calc_pressure_mag_on_load = f.issue3b = f.tivet_orvalo_dont_switch_mag_yz = true;
  std::vector<std::array<std::uint8_t, 512>> sectors;
  for (int s = 0; s < 2; ++s) {
    test::SectorBuilder b(test::SectorLayout::SWx);
    for (int k = 0; k < 13; ++k) b.sample(4 * k + 3).mag[0] = static_cast<std::int16_t>(100 * (13 * s + k));
    sectors.push_back(b.bytes());
  }
  const auto bytes = test::join_sectors(sectors);
  DataStore store = make_store(108);
  DecodeState state;
  decode_structure_sectors(Decoder::CalcPressureMagOnLoad, bytes.data(), 2, f, state, store);
  return store;
}

TEST(SectorInterpolation, OnAndOffOnADecodedCard) {
  DataStore off = decoded_card();
  EXPECT_EQ(off.at(CH_MAG_Y, 7), 100);
  EXPECT_EQ(off.at(CH_MAG_Y, 51), 1200);
  EXPECT_EQ(off.at(CH_MAG_Y, 55), 1300);

  DataStore on = decoded_card();
  interpolate_mag_data_by_54_per_sector(on);
  const std::pair<int, int> expected[] = {
      {0, 0},     {5, 0},     {6, 100},   {7, 120},   {8, 140},   {9, 160},  {10, 200},
      {51, 1220}, {52, 1240}, {53, 1260}, {54, 1300},                           // into the next sector
      {55, 1314}, {56, 1328}, {57, 1342}, {58, 1357}, {59, 1371}, {60, 1385},  // 7ths of 100; 60 rewritten
      {61, 1408}, {62, 1431}, {63, 1454}, {64, 1500},                           // from the rewritten anchor
      {101, 2420}, {102, 2440}, {103, 2460}, {104, 2500}, {105, 2500}, {107, 2500}};
  for (auto [i, v] : expected) EXPECT_EQ(on.at(CH_MAG_Y, i), v) << i;
  for (int i = 0; i < 108; ++i) ASSERT_EQ(on.at(CH_MAG_RAW_Y, i), on.at(CH_MAG_Y, i)) << i;
}

TEST(SectorInterpolation, OtherLayouts) {
  {  // SQA: the bend sensor too; the last gap of a sector spans 8 events with divisor 9.
    DataStore s = make_store(104);
    for (int i = 50; i < 104; ++i) {
      s.at(CH_ANALOGUE, i) = 900;
      s.at(CH_MAG_X, i) = 900;
    }
    interpolate_mag_data_by_52_per_sector(s);
    // a = v + 47 = 50, a' = 58: m = 1 to 7 of (900 - 900) / 9 ... anchor 50 already 900: flat.
    EXPECT_EQ(s.at(CH_ANALOGUE, 51), 900);
    DataStore r = make_store(104);
    for (int i = 58; i < 104; ++i) r.at(CH_ANALOGUE, i) = 900;
    interpolate_mag_data_by_52_per_sector(r);
    for (int m = 1; m <= 7; ++m) EXPECT_EQ(r.at(CH_ANALOGUE, 50 + m), 100 * m) << m;
  }
  {  // SAU: gaps of 4 from each block start, divisor 5.
    DataStore s = make_store(94);
    set(s, CH_MAG_Y, {{0, 0}, {4, 100}, {8, 100}});
    interpolate_mag_data_by_47_per_sector_sau(s);
    EXPECT_EQ(s.at(CH_MAG_Y, 1), 20);
    EXPECT_EQ(s.at(CH_MAG_Y, 3), 60);
    EXPECT_EQ(s.at(CH_MAG_RAW_Y, 3), 60);
  }
  {  // .brs: blocks of 6, divisor 6; the end takes event T - 7 over T - 6 to T - 2.
    DataStore s = make_store(20);
    for (int i = 0; i < 20; ++i) s.at(CH_MAG_X, i) = i < 6 ? 0 : 60;
    s.at(CH_MAG_X, 13) = 7;
    s.at(CH_MAG_X, 19) = 99;
    interpolate_mag_data_by_30_per_sector_brs(s);
    for (int m = 1; m <= 5; ++m) EXPECT_EQ(s.at(CH_MAG_X, m), 10 * m);
    for (int i = 14; i <= 18; ++i) EXPECT_EQ(s.at(CH_MAG_X, i), 7);
    EXPECT_EQ(s.at(CH_MAG_X, 19), 99);
    EXPECT_EQ(s.at(CH_MAG_RAW_X, 3), 0);  // no raw copies for .brs
  }
}

// The 54-sample routine in the order the rule is stated: block by block, the magnetometer
// channels, then temperature and pressure, then the block's raw copies.
void reference_54(DataStore& s) {
  const std::int64_t T = s.target_events;
  auto gap = [&](int c, std::int64_t a, std::int64_t a2, int m_last, double d) {
    if (a2 >= T) return;
    const double xa = s.at(c, a);
    for (int m = 1; m <= m_last; ++m)
      s.at(c, a + m) = static_cast<std::int32_t>(xa - std::trunc((s.at(c, a2) - xa) / -d * m));
  };
  for (int c : {CH_MAG_X, CH_MAG_Y, CH_MAG_Z}) {
    for (int i = 0; i < 3; ++i) s.at(c, i) = s.at(c, 3);
    for (std::int64_t i = T - 3; i < T; ++i) s.at(c, i) = s.at(c, T - 4);
  }
  for (int c : {CH_TEMPERATURE, CH_PRESSURE}) {
    for (int i = 0; i < 7; ++i) s.at(c, i) = s.at(c, 7);
    for (std::int64_t i = T - 7; i < T; ++i) s.at(c, i) = s.at(c, T - 8);
  }
  for (std::int64_t b = 0; b + 3 < T - 50; b += 54) {
    const std::int64_t v = b + 3;
    for (int c : {CH_MAG_X, CH_MAG_Y, CH_MAG_Z}) {
      for (std::int64_t a = v + 3; a <= v + 47; a += 4) gap(c, a, a + 4, 3, 5);
      if (v < T - 55) gap(c, v + 51, v + 57, 6, 7);
    }
    for (int c : {CH_TEMPERATURE, CH_PRESSURE}) {
      for (std::int64_t a = v + 7; a <= v + 39; a += 8) gap(c, a, a + 8, 8, 9);
      if (v < T - 55) gap(c, v + 47, v + 61, 13, 14);
    }
    for (std::int64_t i = b; i < std::min(b + 54, T); ++i)
      for (int k = 0; k < 3; ++k) s.at(CH_MAG_RAW_X + k, i) = s.at(CH_MAG_X + k, i);
  }
}

TEST(SectorInterpolation, ChannelByChannelEqualsTheBlockByBlockOrder) {
  std::mt19937 rng(11);
  const int channels[] = {CH_MAG_X, CH_MAG_Y, CH_MAG_Z, CH_TEMPERATURE, CH_PRESSURE,
                          CH_MAG_RAW_X, CH_MAG_RAW_Y, CH_MAG_RAW_Z};
  for (std::int64_t n : {54, 108, 109, 161, 1000, 1080}) {
    DataStore fast = make_store(n), naive = make_store(n);
    for (int c : channels)
      for (std::int64_t i = 0; i < n; ++i) fast.at(c, i) = naive.at(c, i) = static_cast<std::int32_t>(rng() % 200001) - 100000;
    interpolate_mag_data_by_54_per_sector(fast);
    reference_54(naive);
    for (int c : channels)
      for (std::int64_t i = 0; i < n; ++i) ASSERT_EQ(fast.at(c, i), naive.at(c, i)) << "events " << n << " channel " << c << " event " << i;
  }
}

}  // namespace
}  // namespace trevant::interpolation_test
