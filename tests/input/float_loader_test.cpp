/*
 * Checks load_all_channel_data, which reads a card file into float pools of acceleration,
 * magnetometer and pressure values. Each test builds a card image with card_bytes, writes it to a
 * TempDir and sizes the pools with allocate() before the call. It then inspects the returned
 * AllChannelLoad and the pool contents. The tests cover thinning by all_mag_keep_every, the
 * scaling each format applies, the second copy of each event, refusal of unsupported formats, and
 * stopping on a short file, full pools or a missing file.
 */
#include "input/float_loader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/sector_builder.h"
#include "support/temp_dir.h"

namespace trevant {
namespace {

using test::SectorBuilder;
using test::SectorLayout;

// A card image: command and header sectors, then `sectors` data sectors whose sample values
// carry the sector number.
std::string card_bytes(SectorLayout layout, int sectors) {
  // The first 1024 bytes stay zero, and the data sectors are appended after them. No test here
  // checks those leading bytes.
  std::string bytes(1024, '\0');
  for (int s = 0; s < sectors; ++s) {
    SectorBuilder b(layout);
    for (int j = 0; j < SectorBuilder::samples(layout); ++j) {
      auto& v = b.sample(j);
      // Z is fixed at 4096, and the SWx test expects it back as 1.0 with g_range_coeff 1/256. That
      // is 4096 / 16 / 256, so X = 16 * (s + j) is expected as (s + j) / 256.
      v.acc = {static_cast<std::int16_t>(16 * (s + j)), static_cast<std::int16_t>(-32 * s), 4096};
      v.mag = {static_cast<std::int16_t>(s), static_cast<std::int16_t>(2 * s), static_cast<std::int16_t>(-3 * s)};
      // Only the first byte varies, with s % 64, so each sector's pressure differs and repeats
      // after 64 sectors.
      v.tp = {static_cast<std::uint8_t>(0x40 + s % 64), 0, 0x59, 0, 0, 0};
    }
    const auto sec = b.bytes();
    bytes.append(reinterpret_cast<const char*>(sec.data()), sec.size());
  }
  return bytes;
}

// These are the format flags used by the SWx tests. The g_range_coeff of 1/256 is the divisor the
// acceleration expectations below are written with.
CardFormat swl_keller() {
  CardFormat f;
  // The chained assignment sets all four flags to true.
  f.calc_pressure_mag_on_load = f.issue3b = f.keller = f.prs = true;
  f.g_range_coeff = 1.0 / 256;
  return f;
}

TEST(FloatLoader, KeepsEveryNthSectorWithTwoCopies) {
  test::TempDir dir;
  const auto path = dir.write("card.txt", card_bytes(SectorLayout::SWx, 20));
  DecodeState settings;
  settings.scale_acc_to_use = 1.0;
  for (int keep : {1, 10}) {
    SCOPED_TRACE(keep);
    AllChannelPools pools;
    pools.all_mag_keep_every = keep;
    // For keep 1 this is 20 * 54 = 1080 events, and for keep 10 it is 2 * 54 = 108. The pools get
    // exactly this many events, although the target passed to the loader stays 20 * 54.
    const std::int64_t total = 20 / keep * 54;
    pools.allocate(total);
    const AllChannelLoad r = load_all_channel_data(path, swl_keller(), settings, 20 * 54, pools);
    ASSERT_TRUE(r.load_all_channels_fn);
    EXPECT_TRUE(pools.all_mag_loaded);
    // The counter reports kept events, not the 1080 read from the file. The console's last line
    // repeats that same count.
    EXPECT_EQ(r.ctr_1000000_full, total);
    EXPECT_EQ(r.sectors_read, 20);
    EXPECT_FALSE(r.flag);
    EXPECT_EQ(r.console_lines.back(), "Final --> " + std::to_string(total));
    for (std::int64_t e = 0; e < total; ++e) {
      // The sector kept is the last one of each group of keep. For keep 10 and e = 60: e / 54 = 1,
      // so s = 1 * 10 + 9 = 19 and j = 6. For keep 1, s is simply e / 54.
      const int s = static_cast<int>(e / 54) * keep + keep - 1;  // the sector kept
      const int j = static_cast<int>(e % 54);
      // Each kept event is expected twice, at e and again total events later. So allocate(total)
      // must leave room for both copies.
      for (std::int64_t copy : {e, e + total}) {
        ASSERT_FLOAT_EQ(pools.all_dr_acc_array[3 * copy], static_cast<float>(s + j) / 256) << e;
        ASSERT_FLOAT_EQ(pools.all_dr_acc_array[3 * copy + 1], static_cast<float>(-2 * s) / 256);
        ASSERT_FLOAT_EQ(pools.all_dr_acc_array[3 * copy + 2], 1.0f);
        // X is the first raw magnetometer word over 1100, doubled. Y takes the third word (-3s)
        // over 1100, and Z takes the second word (2s) over 980, so Y and Z come out swapped.
        ASSERT_FLOAT_EQ(pools.all_mag_array[3 * copy], static_cast<float>(s / 1100.0 * 2));
        ASSERT_FLOAT_EQ(pools.all_mag_array[3 * copy + 1], static_cast<float>(-3 * s / 1100.0 * 2));
        ASSERT_FLOAT_EQ(pools.all_mag_array[3 * copy + 2], static_cast<float>(2 * s / 980.0 * 2));
        // The expected pressure is truncated to an integer before it is compared as a float.
        ASSERT_FLOAT_EQ(pools.all_pressure_array[copy], static_cast<float>(static_cast<int>(30 * (s % 64) * 256 / 32.768)));
      }
    }
  }
}

TEST(FloatLoader, SmallTagSpaCard) {
  test::TempDir dir;
  const auto path = dir.write("card.txt", card_bytes(SectorLayout::SPA, 3));
  CardFormat f;
  f.acc_mag_32gb = f.loading_tivet_data_acc_mag = true;
  f.g_range_coeff = 0.5;
  AllChannelPools pools;
  pools.allocate(3 * 38);
  const AllChannelLoad r = load_all_channel_data(path, f, DecodeState{}, 3 * 38, pools);
  ASSERT_TRUE(r.load_all_channels_fn);
  // SPA sectors hold 38 samples, so event e comes from sector e / 38.
  EXPECT_EQ(r.all_mag_event_divisor, 38);
  // e = 81. The sample has raw acceleration X = 16 * 7 = 112 and Y = -64, and raw magnetometer
  // words 2, 4 and -6.
  const std::int64_t e = 38 * 2 + 5;  // sector 2, sample 5
  // Y = -64 is negated and halved by g_range_coeff 0.5, giving 32. Unlike SWx, there is no extra
  // division by 16.
  EXPECT_FLOAT_EQ(pools.all_dr_acc_array[3 * e], 32 * 2 * 0.5f);          // -Y
  EXPECT_FLOAT_EQ(pools.all_dr_acc_array[3 * e + 1], -16 * 7 * 0.5f);     // -X
  // The first magnetometer output is the negated second word, -4 / 2200. The second output is the
  // first word, 2 / 2200.
  EXPECT_FLOAT_EQ(pools.all_mag_array[3 * e], static_cast<float>(-4 / 2200.0));
  EXPECT_FLOAT_EQ(pools.all_mag_array[3 * e + 1], static_cast<float>(2 / 2200.0));
}

TEST(FloatLoader, UnsupportedLayoutsFillNothing) {
  test::TempDir dir;
  const auto path = dir.write("card.txt", card_bytes(SectorLayout::SPA, 3));
  CardFormat f;
  f.acc_mag_32gb = true;  // SPA answered No to the small-tag question
  AllChannelPools pools;
  pools.allocate(3 * 38);
  const AllChannelLoad r = load_all_channel_data(path, f, DecodeState{}, 3 * 38, pools);
  EXPECT_FALSE(r.load_all_channels_fn);
  EXPECT_EQ(r.message, kAllChannelsUnsupportedMessage);
  EXPECT_FALSE(pools.all_mag_loaded);
  // The first pool value is still zero, so nothing was written before the refusal.
  EXPECT_EQ(pools.all_mag_array[0], 0.0f);
  CardFormat twa;
  // A second format flag is refused too; it reuses the same file and pools.
  twa.tivet_acc_mag_temp_pressure_40130404 = true;
  EXPECT_FALSE(load_all_channel_data(path, twa, DecodeState{}, 3 * 38, pools).load_all_channels_fn);
}

TEST(FloatLoader, ShortFilesAndSmallPoolsStopCleanly) {
  test::TempDir dir;
  std::string bytes = card_bytes(SectorLayout::SWx, 5);
  // Cutting 300 bytes leaves four whole data sectors and part of a fifth.
  bytes.resize(bytes.size() - 300);  // the last sector cut short
  const auto path = dir.write("card.txt", bytes);
  AllChannelPools pools;
  // The pools have room for two sectors, but the target passed below asks for ten.
  pools.allocate(2 * 54);  // room for two of the sectors
  const AllChannelLoad r = load_all_channel_data(path, swl_keller(), DecodeState{}, 10 * 54, pools);
  EXPECT_TRUE(r.file_ended_early);
  EXPECT_TRUE(r.pools_full);
  // Four whole sectors are read, but only the first 2 * 54 events fit in the pools. Both flags are
  // reported together.
  EXPECT_EQ(r.sectors_read, 4);
  EXPECT_EQ(r.ctr_1000000_full, 2 * 54);

  // A path that was never written gives a refusal with a fixed message.
  const AllChannelLoad missing = load_all_channel_data(dir.file("none.txt"), swl_keller(), DecodeState{}, 54, pools);
  EXPECT_FALSE(missing.load_all_channels_fn);
  EXPECT_EQ(missing.message, "Unable to open file");
}

}  // namespace
}  // namespace trevant
