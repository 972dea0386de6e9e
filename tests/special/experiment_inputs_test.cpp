// Binatone, rugby, sampling frequency, Imasen and goose helpers, on plain vectors and small files.
#include "special/experiment_inputs.h"

#include <gtest/gtest.h>

#include <opencv2/core.hpp>

#include "support/temp_dir.h"

namespace trevant {
namespace {

std::string binatone_line(int values) {
  std::string s = "12/05/2021 10:20:30.0";
  for (int k = 0; k < values; ++k) s += "," + std::to_string(k) + ".5";
  return s + ",\n";
}

TEST(Binatone, LinesFillTheirTwentyNineEventsAndTheDateRows) {
  test::TempDir dir;
  // Line 2 has fewer than 30 commas: its missing values stay as they were.
  const auto p = dir.write("vedba.csv", binatone_line(29) + binatone_line(10) + "junk line\n");
  const std::size_t n = 3 * 29;
  std::vector<std::int32_t> vedba(n, -1);
  std::array<std::vector<std::int32_t>, 6> rows;
  BinatoneTarget t;
  t.vedba = vedba;
  for (std::size_t r = 0; r < 6; ++r) {
    rows[r].assign(n, 0);
    t.day_rows[r] = rows[r];
  }
  const auto res = load_binatone_file(p, 0, t);
  ASSERT_TRUE(res);
  EXPECT_EQ(res->lines, 3);
  EXPECT_EQ(vedba[0], 2048);
  EXPECT_EQ(vedba[28], static_cast<std::int32_t>(28.5 * 4096));
  EXPECT_EQ(vedba[29 + 9], static_cast<std::int32_t>(9.5 * 4096));
  EXPECT_EQ(vedba[29 + 10], -1) << "missing value of a short line";
  EXPECT_EQ(vedba[58], -1) << "a line without values";
  EXPECT_EQ(rows[0][30], 12);    // day
  EXPECT_EQ(rows[1][30], 10);    // hour
  EXPECT_EQ(rows[4][30], 5);     // month
  EXPECT_EQ(rows[5][30], 2021);  // year
  EXPECT_EQ(res->bad_values, 19 + 29);
}

// The Binatone load wrote past the split when the file held more lines than the split events.
TEST(Binatone, StopsAtTheTarget) {
  test::TempDir dir;
  const auto p = dir.write("vedba.csv", binatone_line(29) + binatone_line(29));
  std::vector<std::int32_t> vedba(31, 0);
  BinatoneTarget t;
  t.vedba = vedba;
  const auto res = load_binatone_file(p, 0, t);
  ASSERT_TRUE(res);
  EXPECT_EQ(res->events, 31);
  EXPECT_EQ(vedba[30], static_cast<std::int32_t>(1.5 * 4096));
}

TEST(Binatone, MoreThanSixtyCommasReadTheFirstTwentyNine) {
  std::string line = "1/2/2020 3:4:5.0";
  for (int k = 0; k < 80; ++k) line += ",1";
  const BinatoneLine b = parse_binatone_line(line);
  ASSERT_TRUE(b.time_ok);
  EXPECT_EQ(b.second, 5);
  for (const auto& v : b.values) EXPECT_EQ(v, 1.0);
}

TEST(Rugby, MillisecondsRunToNineNinetyAndTheHourCarries) {
  const std::size_t n = 250;
  std::array<std::vector<std::int32_t>, 8> ch;
  for (auto& c : ch) c.assign(n, 77);
  set_rugby_timing(3 * 3600 + 59 * 60 + 59, {ch[0], ch[1], ch[2], ch[3], ch[4], ch[5], ch[6], ch[7]});
  const auto& [sec, min, hour, tod, ms, day, month, year] = ch;
  EXPECT_EQ(ms[0], 0);
  EXPECT_EQ(ms[99], 990);
  EXPECT_EQ(ms[100], 0);
  EXPECT_EQ(hour[99], 3);
  EXPECT_EQ(sec[99], 59);
  EXPECT_EQ(hour[100], 4) << "59:59 plus one second is the next hour";
  EXPECT_EQ(min[100], 0);
  EXPECT_EQ(sec[100], 0);
  EXPECT_EQ(tod[100], 4 * 3600);
  EXPECT_EQ(sec[200], 1);
  EXPECT_EQ(day[5], 0);
  EXPECT_EQ(month[5], 0);
  EXPECT_EQ(year[5], 0);
}

// The rugby copy wrote past the split and read past its set's block.
TEST(Rugby, CopyStopsAtTheSmallerOfFixesEventsAndBlock) {
  const std::int64_t capacity = 4;
  std::vector<double> store(2 * capacity * 7, 0.0);
  for (int i = 0; i < 2 * capacity; ++i) store[static_cast<std::size_t>(i) * 7 + 1] = 0.5 * (i + 1);
  std::array<std::vector<std::int32_t>, 6> acc;
  std::array<std::span<std::int32_t>, 6> spans;
  for (std::size_t k = 0; k < 6; ++k) {
    acc[k].assign(3, 9);
    spans[k] = acc[k];
  }
  copy_rugby_acceleration(store, capacity, 1, 100, spans);
  EXPECT_EQ(acc[0][0], static_cast<std::int32_t>(0.5 * 5 * 4096)) << "set 1 starts at fix 4";
  EXPECT_EQ(acc[3][2], static_cast<std::int32_t>(0.5 * 7 * 4096));
  copy_rugby_acceleration(store, capacity, 2, 100, spans);
  EXPECT_EQ(acc[0][0], 0) << "a set past the store only clears";
  acc[0].assign(10, 9);
  spans[0] = acc[0];
  copy_rugby_acceleration(store, capacity, 1, 100, spans);
  EXPECT_EQ(acc[0][2], static_cast<std::int32_t>(0.5 * 7 * 4096));
}

TEST(SamplingFrequency, FallbacksAndFloor) {
  EXPECT_EQ(manual_sampling_frequency("25"), 25);
  EXPECT_EQ(manual_sampling_frequency("x"), 40);
  EXPECT_EQ(manual_sampling_frequency("12.5"), 40);
  EXPECT_EQ(manual_sampling_frequency("0"), 1);
  EXPECT_EQ(manual_sampling_frequency("-3"), 1);
  EXPECT_EQ(goose_zero_vedba_percent("x"), 50);
  EXPECT_EQ(goose_zero_vedba_percent("400"), 100);
  EXPECT_EQ(goose_zero_vedba_percent("0"), 1);
}

std::string imasen_record(char marker, int i) {
  std::string s = "ab" + std::string(1, 'c') + std::string(1, marker) + "\t2021/03/04 01:02:03.25";
  for (int c = 3; c <= 10; ++c) s += "\t" + std::to_string(c + i);
  return s + "\n";
}

TEST(Imasen, HeaderOnlyGivesNoRecords) {
  test::TempDir dir;
  std::string error;
  const auto t = read_imasen_track(dir.write("t.txt", "id\tdate\tx\n"), &error);
  ASSERT_TRUE(t) << error;
  EXPECT_EQ(t->records, 0);
  EXPECT_FALSE(read_imasen_track(dir.file("none.txt"), &error));
}

TEST(Imasen, RecordsFromTheSeventhAreRead) {
  test::TempDir dir;
  std::string text = "header\n";
  for (int i = 0; i < 8; ++i) text += imasen_record('M', i);
  text += imasen_record('Q', 99);  // another marker: skipped
  std::string error;
  const auto t = read_imasen_track(dir.write("t.txt", text), &error);
  ASSERT_TRUE(t) << error;
  EXPECT_EQ(t->records, 9);
  EXPECT_EQ(t->data[5][5], 0.0) << "the first six records stay 0";
  const auto& r = t->data[7];
  EXPECT_EQ(r[0], 2021);
  EXPECT_EQ(r[2], 4);
  EXPECT_EQ(r[3], 3723);
  EXPECT_DOUBLE_EQ(r[4], 0.25);
  EXPECT_EQ(r[5], 10);  // column 3
  EXPECT_EQ(r[10], 15);  // column 8
  EXPECT_EQ(r[11], 17);  // column 10
  EXPECT_DOUBLE_EQ(r[12], std::sqrt(13.0 * 13 + 14 * 14 + 15 * 15));
  EXPECT_EQ(t->data[8][5], 0.0) << "the other marker's line is not a record";
}

// Records after the echo threshold come back as console lines with their record number (the
// table's, from 0); records up to it, and lines with another marker, do not.
TEST(Imasen, RecordsAfterTheEchoThresholdAreEchoedWithTheirNumber) {
  test::TempDir dir;
  std::string text = "header\n";
  for (int i = 0; i < 10; ++i) text += imasen_record('M', i);
  text.insert(text.size() - 1, "\r");  // the last line ends with CR LF
  text += imasen_record('Q', 99);
  std::string error;
  const auto t = read_imasen_track(dir.write("t.txt", text), &error, 7);
  ASSERT_TRUE(t) << error;
  ASSERT_EQ(t->echoed.size(), 2u);
  EXPECT_EQ(t->echoed[0], "8 " + imasen_record('M', 8).substr(0, imasen_record('M', 8).size() - 1));
  EXPECT_EQ(t->echoed[1], "9 " + imasen_record('M', 9).substr(0, imasen_record('M', 9).size() - 1));
  EXPECT_EQ(t->data[9][5], 12.0) << "an echoed record is read as well";
  const auto none = read_imasen_track(dir.write("u.txt", text), &error);
  ASSERT_TRUE(none) << error;
  EXPECT_TRUE(none->echoed.empty()) << "far below the threshold of " << kImasenEchoAfter;
}

// Clocks out of the day: the time of day stays 0 and the field is counted bad. Sixteen-digit
// hours overflowed the sum into a garbage time that was kept.
TEST(Imasen, ClocksOutOfTheDayAreBadFields) {
  const std::vector<std::pair<std::string, double>> clocks = {
      {"01:02:03", 3723}, {"23:59:59", 86399}, {"24:00:00", 0}, {"1234567890123456:00:00", 0},
      {"01:60:00", 0},    {"01:02:60", 0},     {"01:02", 0},
  };
  test::TempDir dir;
  for (const auto& [clock, seconds] : clocks) {
    std::string text = "header\n";
    for (int i = 0; i < 7; ++i) text += "abcM\t2021/03/04 " + clock + "\t3\t4\t5\t6\t7\t8\t9\t10\n";
    std::string error;
    const auto t = read_imasen_track(dir.write("t.txt", text), &error);
    ASSERT_TRUE(t) << error;
    EXPECT_EQ(t->data[6][3], seconds) << clock;
    EXPECT_EQ(t->bad_fields, seconds == 0 ? 1 : 0) << clock;
  }
}

// Twenty million empty lines reserved a 104-byte record each (2 GB); short lines are no records,
// and a file whose lines are too short to be a track is refused naming the limit.
TEST(Imasen, ShortLinesClaimNoMemory) {
  test::TempDir dir;
  std::string error;
  const auto blank = read_imasen_track(dir.write("blank.txt", "header\n" + std::string(2'000'000, '\n')), &error);
  ASSERT_TRUE(blank) << error;
  EXPECT_EQ(blank->records, 0);
  EXPECT_TRUE(blank->data.empty());
  std::string stubs = "header\n";
  for (int i = 0; i < 100000; ++i) stubs += "abcM\n";
  EXPECT_FALSE(read_imasen_track(dir.write("stubs.txt", stubs), &error));
  EXPECT_NE(error.find("100000 lines averaging fewer than " + std::to_string(kImasenMinRecordBytes)), std::string::npos)
      << error;
}

TEST(Goose, RunsOfLightOneAreHighlighted) {
  const std::vector<std::int32_t> light{0, 1, 1, 0, 1, 0, 1, 1, 1, 1};
  const auto runs = goose_highlight_runs(light, 0, 10);
  ASSERT_EQ(runs.size(), 3u);
  EXPECT_EQ(runs[0], (std::pair<std::int64_t, std::int64_t>{1, 2}));
  EXPECT_EQ(runs[2], (std::pair<std::int64_t, std::int64_t>{6, 8})) << "up to right - 1, exclusive";
  cv::Mat image(200, 100, CV_8UC3, cv::Scalar(0, 0, 0));
  draw_goose_highlight(image, runs, 0, 10, 30, false);
  EXPECT_EQ(image.at<cv::Vec3b>(100, 15), (cv::Vec3b{3, 30, 30}));
  EXPECT_EQ(image.at<cv::Vec3b>(50, 15), (cv::Vec3b{0, 0, 0}));
}

}  // namespace
}  // namespace trevant
