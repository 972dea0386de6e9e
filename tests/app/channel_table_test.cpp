/*
 * Checks the channel table against a full reference list of names, numbers and scales.
 * find_channel looks up an entry by name, channel_info(number) returns the first entry for a
 * number and channel_names(number) returns every entry for it in table order. The tests check that
 * each reference row matches, that the table holds no other name and no name twice, and that the
 * CH_ constants agree with the table. They also check that aliased numbers list their principal
 * name first, and that of the 171 channel slots exactly five have no name.
 */
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "app/channel_table.h"

namespace trevant {
namespace {

// One reference row; kExpected below is the whole list the table must equal.
struct Expected {
  const char* name;
  int number;
  double scale;
};

// Every named channel: name, number and scale (0 = no fixed scale).
constexpr Expected kExpected[] = {
    {"CH_ACC_X", 0, 4096}, {"CH_ACC_Y", 1, 4096}, {"CH_ACC_Z", 2, 4096},
    {"CH_MAG_X", 3, 4096}, {"CH_MAG_Y", 4, 4096}, {"CH_MAG_Z", 5, 4096},
    {"CH_TEMPERATURE", 6, 100}, {"CH_PRESSURE", 7, 0}, {"CH_ANALOGUE", 8, 1}, {"CH_VEDBA", 9, 4096},
    {"CH_SECOND", 10, 1}, {"CH_MINUTE", 11, 1}, {"CH_HOUR", 12, 1}, {"CH_TIME_OF_DAY", 13, 1},
    {"CH_ACC_STATIC_X", 14, 4096}, {"CH_ACC_STATIC_Y", 15, 4096}, {"CH_ACC_STATIC_Z", 16, 4096},
    {"CH_DAY", 17, 1}, {"CH_MONTH", 58, 1}, {"CH_YEAR", 59, 1}, {"CH_MILLISECOND", 40, 1},
    {"CH_GPS_FIX_PRESENT", 18, 1}, {"CH_GPS_FIX_NUMBER", 19, 1}, {"CH_GPS_DISTANCE", 20, 4096},
    {"CH_GPS_TIME_DIFF", 21, 1}, {"CH_GPS_VELOCITY", 22, 4096}, {"CH_GPS_LONGITUDE", 79, 10000000},
    {"CH_GPS_LATITUDE", 80, 10000000}, {"CH_GPS_ALTITUDE", 81, 4096}, {"CH_GPS_MARK", 82, 1},
    {"CH_GPS_MEAN_VEL_RAW", 153, 4096}, {"CH_GPS_MEAN_VEL", 154, 4096}, {"CH_GPS_GROUND_SPEED", 157, 4096},
    {"CH_VEL_PER_VEDBA", 23, 4096},
    {"CH_FFT_CLEANED", 24, 1}, {"CH_FFT_AMPLITUDE", 25, 4096}, {"CH_FFT_AUX", 26, 4096}, {"CH_FFT_AUX2", 27, 0},
    {"CH_FFT_SWEEP", 36, 100}, {"CH_FFT_SWEEP2", 37, 10}, {"CH_FFT_SWEEP_SUM", 60, 100},
    {"CH_FFT_ZERO_CROSSINGS", 77, 1}, {"CH_ZERO_CROSSINGS_MANUAL", 139, 1},
    {"CH_VESBA", 28, 4096}, {"CH_VESBA_PLUS", 47, 4096}, {"CH_ODBA", 57, 4096},
    {"CH_ACC_DYN_X", 29, 4096}, {"CH_ACC_DYN_Y", 30, 4096}, {"CH_ACC_DYN_Z", 31, 4096},
    {"CH_VEDBA_SMOOTH", 111, 4096}, {"CH_ODBA_SMOOTH", 128, 4096}, {"CH_VESBA_SMOOTH", 65, 4096},
    {"CH_VESBA_PLUS_SMOOTH", 66, 4096},
    {"CH_ACC_SUBMEAN_X", 41, 16777216}, {"CH_ACTIVITY_WORK1", 42, 16777216}, {"CH_ACTIVITY_WORK2", 43, 16777216},
    {"CH_ACTIVITY_WORK3", 44, 16777216}, {"CH_ACTIVITY_WORK4", 45, 16777216}, {"CH_ACTIVITY_WORK5", 48, 16777216},
    {"CH_ACTIVITY", 146, 4096},
    {"CH_PRESSURE_SMOOTH", 32, 0}, {"CH_ALTITUDE_SMOOTH", 33, 100}, {"CH_PRESSURE_CHANGE", 34, 0},
    {"CH_ALTITUDE_CHANGE", 35, 100}, {"CH_PRESSURE_MEDIAN", 52, 0},
    {"CH_MAG_MEDIAN_X", 53, 4096}, {"CH_MAG_MEDIAN_Y", 54, 4096}, {"CH_MAG_MEDIAN_Z", 55, 4096},
    {"CH_ANALOGUE_SMOOTH", 141, 1},
    {"CH_BATTERY", 38, 4096}, {"CH_LIGHT", 39, 4096}, {"CH_SAVE_MARKER", 46, 1},
    {"CH_ACC_RAW_X", 49, 4096}, {"CH_ACC_RAW_Y", 50, 4096}, {"CH_ACC_RAW_Z", 51, 4096},
    {"CH_BOOKMARK_NUMBER", 56, 1}, {"CH_BEHAVIOUR", 72, 1}, {"CH_BOOKMARKS", 78, 1},
    {"CH_BOOKMARK_LINES", 112, 1}, {"CH_BOOKMARK_CATEGORY", 144, 1}, {"CH_MARKED_EVENTS", 87, 1},
    {"CH_BITWISE", 161, 1},
    {"CH_ROLL", 61, 500}, {"CH_PITCH", 140, 500}, {"CH_PITCH_SMOOTH", 67, 500}, {"CH_ROLL_SMOOTH", 68, 500},
    {"CH_HEADING", 133, 4096}, {"CH_HEADING_SMOOTH", 69, 4096}, {"CH_HEADING_KALMAN", 160, 4096},
    {"CH_ACC_COMPASS_X", 130, 4096}, {"CH_ACC_COMPASS_Y", 131, 4096}, {"CH_ACC_COMPASS_Z", 132, 4096},
    {"CH_AAV", 114, 4096}, {"CH_ANGULAR_VELOCITY", 119, 4096}, {"CH_CUMULATIVE_HEADING", 71, 4096},
    {"CH_OSPHERE_WORK1", 62, 500}, {"CH_OSPHERE_WORK2", 63, 4096}, {"CH_OSPHERE_WORK3", 64, 4096},
    {"CH_SPARE_70", 70, 0}, {"CH_SPARE_115", 115, 0}, {"CH_SPARE_116", 116, 0}, {"CH_SPARE_117", 117, 0},
    {"CH_SPARE_118", 118, 0},
    {"CH_MAG_NORM_X", 73, 4096}, {"CH_MAG_NORM_Y", 74, 4096}, {"CH_MAG_NORM_Z", 75, 4096},
    {"CH_MAG_CENTROID_X", 83, 4096}, {"CH_MAG_CENTROID_Y", 84, 4096}, {"CH_MAG_CENTROID_Z", 85, 4096},
    {"CH_MAG_VECSUM", 137, 4096}, {"CH_MAG_VECSUM_SMOOTH", 138, 4096}, {"CH_MAG_VECSUM_DIFF", 142, 4096},
    {"CH_MAG_SMOOTH_X", 108, 4096}, {"CH_MAG_SMOOTH_Y", 109, 4096}, {"CH_MAG_SMOOTH_Z", 110, 4096},
    {"CH_MAG_RAW_X", 134, 4096}, {"CH_MAG_RAW_Y", 135, 4096}, {"CH_MAG_RAW_Z", 136, 4096},
    {"CH_TIMESERIES_HITS", 76, 1}, {"CH_LOW_ANGLE_MARK", 86, 1}, {"CH_ACC_NORM", 88, 4096},
    {"CH_FLY1_ACC_X", 90, 4096}, {"CH_FLY1_ACC_Y", 91, 4096}, {"CH_FLY1_ACC_Z", 92, 4096},
    {"CH_FLY2_ACC_X", 93, 4096}, {"CH_FLY2_ACC_Y", 94, 4096}, {"CH_FLY2_ACC_Z", 95, 4096},
    {"CH_FLY_COPY_X", 96, 4096}, {"CH_FLY_COPY_Y", 97, 4096}, {"CH_FLY_COPY_Z", 98, 4096},
    {"CH_FLY2_COPY_X", 99, 4096}, {"CH_FLY2_COPY_Y", 100, 4096}, {"CH_FLY2_COPY_Z", 101, 4096},
    {"CH_FLY1_ACC_SMOOTH_X", 102, 4096}, {"CH_FLY1_ACC_SMOOTH_Y", 103, 4096}, {"CH_FLY1_ACC_SMOOTH_Z", 104, 4096},
    {"CH_FLY2_ACC_SMOOTH_X", 105, 4096}, {"CH_FLY2_ACC_SMOOTH_Y", 106, 4096}, {"CH_FLY2_ACC_SMOOTH_Z", 107, 4096},
    {"CH_CYTO_KEEP_1", 104, 1}, {"CH_CYTO_KEEP_2", 105, 1}, {"CH_CYTO_KEEP_3", 106, 1}, {"CH_CYTO_KEEP_4", 107, 1},
    {"CH_CYTO_1", 125, 1}, {"CH_CYTO_2", 126, 1}, {"CH_CYTO_3", 127, 1}, {"CH_CYTO_4", 128, 1},
    {"CH_MAG_UNDO_X", 125, 4096}, {"CH_MAG_UNDO_Y", 126, 4096}, {"CH_MAG_UNDO_Z", 127, 4096},
    {"CH_SKY_SPHERE_CELL", 113, 1},
    {"CH_SPEED_MAG_X", 120, 4096}, {"CH_SPEED_MAG_Y", 121, 4096}, {"CH_SPEED_MAG_Z", 122, 4096},
    {"CH_SPEED_MAG_SUM", 123, 4096}, {"CH_SPEED_MAG_SUM_SMOOTH", 124, 4096},
    {"CH_SPEED_MAG_AVG_X", 150, 4096}, {"CH_SPEED_MAG_AVG_Y", 151, 4096}, {"CH_SPEED_MAG_AVG_Z", 152, 4096},
    {"CH_SD_RESET", 129, 1},
    {"CH_ACC_SMOOTH_VECSUM", 143, 4096}, {"CH_ACC_VECSUM", 145, 4096}, {"CH_ACC_VECSUM_PLUS", 158, 4096},
    {"CH_ACC_SMOOTH_VECSUM_PLUS", 159, 4096},
    {"CH_VARIANCE", 156, 4096}, {"CH_PPAM", 162, 4096}, {"CH_PPAM_SMOOTH", 170, 4096},
    {"CH_GYRO_X", 163, 4096}, {"CH_GYRO_Y", 164, 4096}, {"CH_GYRO_Z", 165, 4096},
    {"CH_EULER_X", 166, 4096}, {"CH_EULER_Y", 167, 4096}, {"CH_EULER_Z", 168, 4096},
    {"CH_CASCADE_CLASS", 169, 1},
};

// The scale is compared with exact double equality; every reference scale is a whole number such
// as 4096 or 16777216, which a double holds exactly.
TEST(ChannelTable, EveryNameHasItsNumberAndScale) {
  for (const auto& e : kExpected) {
    SCOPED_TRACE(e.name);
    const ChannelInfo* c = find_channel(e.name);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->number, e.number);
    EXPECT_EQ(c->scale, e.scale);
    EXPECT_STRNE(c->meaning, "");
  }
  // The table holds exactly these names, each once.
  std::set<std::string> names;
  // insert(...).second is false for a name already seen, which flags a duplicate. Each reference
  // name was found above and the distinct count equals the reference count, so the table's names
  // are exactly the reference set.
  for (const auto& c : channel_table()) EXPECT_TRUE(names.insert(c.name).second) << "duplicate " << c.name;
  EXPECT_EQ(names.size(), std::size(kExpected));
  EXPECT_EQ(find_channel("CH_NO_SUCH"), nullptr);
}

TEST(ChannelTable, ConstantsAgreeWithTheTable) {
  // A sample of constants that includes both names of aliased numbers, for example CH_CYTO_KEEP_1
  // and CH_FLY1_ACC_SMOOTH_Z, which are both 104.
  const std::map<std::string, int> constants = {
      {"CH_ACC_X", CH_ACC_X}, {"CH_VEDBA", CH_VEDBA}, {"CH_MARKED_EVENTS", CH_MARKED_EVENTS},
      {"CH_CYTO_KEEP_1", CH_CYTO_KEEP_1}, {"CH_FLY1_ACC_SMOOTH_Z", CH_FLY1_ACC_SMOOTH_Z},
      {"CH_MAG_UNDO_Z", CH_MAG_UNDO_Z}, {"CH_CYTO_4", CH_CYTO_4}, {"CH_ODBA_SMOOTH", CH_ODBA_SMOOTH},
      {"CH_SPARE_118", CH_SPARE_118}, {"CH_PPAM_SMOOTH", CH_PPAM_SMOOTH}, {"CH_GYRO_Y", CH_GYRO_Y},
      {"CH_EULER_Y", CH_EULER_Y}, {"CH_FLY2_COPY_Z", CH_FLY2_COPY_Z}};
  for (const auto& [name, number] : constants) EXPECT_EQ(find_channel(name)->number, number) << name;
}

// Aliases may differ in scale: 128 is CH_ODBA_SMOOTH with scale 4096 and CH_CYTO_4 with scale 1.
// channel_info(128) must therefore return the CH_ODBA_SMOOTH entry, since it comes first.
TEST(ChannelTable, AliasesShareOneNumberPrincipalFirst) {
  struct Case {
    int number;
    std::vector<std::string> names;
  };
  const Case cases[] = {
      {104, {"CH_FLY1_ACC_SMOOTH_Z", "CH_CYTO_KEEP_1"}}, {105, {"CH_FLY2_ACC_SMOOTH_X", "CH_CYTO_KEEP_2"}},
      {106, {"CH_FLY2_ACC_SMOOTH_Y", "CH_CYTO_KEEP_3"}}, {107, {"CH_FLY2_ACC_SMOOTH_Z", "CH_CYTO_KEEP_4"}},
      {125, {"CH_MAG_UNDO_X", "CH_CYTO_1"}},             {126, {"CH_MAG_UNDO_Y", "CH_CYTO_2"}},
      {127, {"CH_MAG_UNDO_Z", "CH_CYTO_3"}},             {128, {"CH_ODBA_SMOOTH", "CH_CYTO_4"}},
      {0, {"CH_ACC_X"}},
  };
  for (const auto& c : cases) {
    std::vector<std::string> got;
    for (const ChannelInfo* i : channel_names(c.number)) got.push_back(i->name);
    EXPECT_EQ(got, c.names) << c.number;
    EXPECT_STREQ(channel_info(c.number)->name, c.names.front().c_str());
  }
  // Exactly these eight numbers carry two names.
  std::map<int, int> per_number;
  for (const auto& c : channel_table()) ++per_number[c.number];
  int shared = 0;
  for (const auto& [n, k] : per_number) shared += k > 1;
  EXPECT_EQ(shared, 8);
}

// Slots run from 0 to 170. channel_info returns nullptr both for the five unnamed slots and for
// numbers outside that range, and channel_names returns an empty list in both situations.
TEST(ChannelTable, StoreHas171ChannelsFiveUnnamed) {
  EXPECT_EQ(kNumberOfChannels, 171);
  std::set<int> unnamed;
  // Collects every in-range number with no entry so the set can be compared as a whole rather than
  // slot by slot.
  for (int n = 0; n < kNumberOfChannels; ++n)
    if (channel_info(n) == nullptr) unnamed.insert(n);
  EXPECT_EQ(unnamed, (std::set<int>{89, 147, 148, 149, 155}));
  EXPECT_EQ(channel_info(-1), nullptr);
  EXPECT_EQ(channel_info(171), nullptr);
  EXPECT_TRUE(channel_names(171).empty());
  EXPECT_TRUE(channel_names(89).empty());
}

}  // namespace
}  // namespace trevant
