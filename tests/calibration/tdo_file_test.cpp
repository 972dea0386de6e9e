// The side file's text: written, read and written again; the stream rules of a damaged line;
// line 14's count and events checked; hostile texts read without harm.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "analysis/pressure_ops.h"
#include "calibration/tdo_file.h"

namespace trevant {
namespace {

// A record whose every value survives the file: 6 significant digits on line 3, 15 after.
TdoRecord full_record() {
  TdoRecord r;
  r.day = 14;
  r.month = 12;
  r.year = 2026;
  r.time_adjust_mode = 1;
  r.hour = 7;
  r.minute = -22;
  r.second = 59;
  r.white_line_event = 3000000000LL;
  r.white_line_day = 13;
  r.white_line_month = 12;
  r.white_line_year = 2026;
  r.acc = {0.05, -0.125, 0.2};
  r.mag = {1234, -567, 89};
  r.speed = {-12, 0, 345678};
  r.fly1 = {40, -81, 0};
  r.fly2 = {1, 2, -3};
  r.ellipsoid_max = {0.312345678901234, 0.298765432109876, 0.3};
  r.max_ellipse = {-0.1, 0.2, 0.123456789012345};
  r.ratio_xy = 1.04567890123456;
  r.ratio_yz = 0.987654321098765;
  r.ratio_xy_bool = true;
  r.ratio_yz_bool = false;
  r.time_difference_in_seconds = -4000;
  r.rotation = {4096 * 30, -4096 * 45 + 7, 1};
  r.rotate_correct_whole = true;
  r.heading_correction = -12.5;
  r.signs = {1, -1, 1, -1, 1};
  r.lists = {2, 0, 1, 1, 0};
  r.final_pitch_invert = true;
  r.compass_offset = 3.25;
  r.final_roll_invert = true;
  r.scales = {1.01, 0.99, 1.0};
  r.squash_ratio = 0.95;
  r.correction_angle = 0.7853981633974;
  r.keller_sensor_range = 100;
  r.full_mag_complete = true;
  r.full_mag = {{100, 0.1f, -0.2f, 0.3f}, {5000, 1e-7f, 2.5f, -0.0625f}};
  r.info = "seal 4, left flipper";
  r.info_length = static_cast<std::int64_t>(r.info.size());
  r.device_orientation_selection = 17;
  r.device_24_orientation = 5;
  r.pressure_subtract = 1.0125;
  return r;
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> out;
  std::size_t pos = 0;
  while (pos < text.size()) {
    const std::size_t end = text.find("\r\n", pos);
    out.push_back(text.substr(pos, end - pos));
    pos = end + 2;
  }
  return out;
}

TEST(TdoText, WriteReadWriteIsIdenticalAndTheValuesComeBack) {
  for (const TdoRecord& r : {TdoRecord{}, full_record()}) {
    const std::string text = format_tdo(r);
    TdoRecord back;
    const TdoReadReport rep = parse_tdo(text, back);
    EXPECT_EQ(rep.lines, 18);
    EXPECT_TRUE(rep.problems.empty()) << rep.problems.front();
    EXPECT_EQ(back, r);
    EXPECT_EQ(format_tdo(back), text);
  }
}

// A side file with a byte-order mark lost its first line, the date every side file starts with.
// With the mark, with its own Windows line ends or with plain ones, it reads as written.
TEST(TdoText, AByteOrderMarkAndEitherLineEndReadAsThePlainFile) {
  const std::string text = format_tdo(full_record());  // written with Windows line ends
  std::string plain_ends;
  for (const char ch : text)
    if (ch != '\r') plain_ends += ch;
  for (const std::string& body : {text, plain_ends}) {
    TdoRecord back;
    const TdoReadReport rep = parse_tdo("\xEF\xBB\xBF" + body, back);
    EXPECT_TRUE(rep.problems.empty()) << rep.problems.front();
    EXPECT_EQ(back, full_record());
  }
}

TEST(TdoText, ValuesBeyondTheirDigitsWriteReadWriteIdentical) {
  std::mt19937 gen(28);
  std::uniform_real_distribution<double> u(-1e4, 1e4);
  for (int trial = 0; trial < 50; ++trial) {
    TdoRecord r = full_record();
    for (auto* v : {&r.acc, &r.mag, &r.speed, &r.ellipsoid_max, &r.max_ellipse, &r.scales})
      for (double& x : *v) x = u(gen) / 3.0;
    r.pressure_subtract = u(gen) / 7.0;
    r.full_mag[0].x = static_cast<float>(u(gen) / 11.0);
    const std::string text = format_tdo(r);
    TdoRecord back;
    parse_tdo(text, back);
    EXPECT_EQ(format_tdo(back), text);
    for (std::size_t k = 0; k < 3; ++k) EXPECT_NEAR(back.acc[k], r.acc[k], std::abs(r.acc[k]) * 1e-5);
    EXPECT_NEAR(back.pressure_subtract, r.pressure_subtract, std::abs(r.pressure_subtract) * 1e-14);
    EXPECT_EQ(back.full_mag[0].x, r.full_mag[0].x);
  }
}

TEST(TdoText, LinesCarryTheirSeparatorsAndDigits) {
  TdoRecord r = full_record();
  r.acc = {0.0123456789, 0, 0};
  r.info = "line one\r\nline two\nthree";
  r.full_mag_complete = false;
  const auto lines = lines_of(format_tdo(r));
  ASSERT_EQ(lines.size(), 18u);
  EXPECT_EQ(lines[0], "14, 12, 2026");
  EXPECT_EQ(lines[1], "1, 7, -22, 59, 3000000000, 13, 12, 2026");
  EXPECT_EQ(lines[2].substr(0, 26), "0.0123457, 0, 0, 1234, -56");
  EXPECT_EQ(lines[7], "122880, -184313, 1, 1");
  EXPECT_EQ(lines[9], "1,-1,1,-1,1,2,0,1,1,0,1,3.25,1");
  EXPECT_EQ(lines[10], "1.01,0.99,1");
  // Line 14 of a file without Full magnetometry offsets is the single character "0".
  EXPECT_EQ(lines[13], "0");
  // Several lines of information come back as one, "." where the breaks were.
  EXPECT_EQ(lines[15], "line one..line two.three");
  EXPECT_EQ(lines[14], std::to_string(lines[15].size()));
  EXPECT_EQ(lines[16], "17,5");
  r.full_mag_complete = true;
  EXPECT_EQ(lines_of(format_tdo(r))[13], "1,2,100,0.100000001490116,-0.200000002980232,0.300000011920929,5000,"
                                         "1.0000000116861e-07,2.5,-0.0625,0");
}

TEST(TdoText, MalformedNumberStopsItsLineAndMissingLinesKeepTheirValues) {
  TdoRecord r = full_record();
  const TdoRecord before = r;
  // Line 2 stops at "x": the minute, second and white line keep their values. Line 3 stops at
  // the second magnetometer value. The file ends after line 4.
  const std::string text =
      "1, 2, 2020\n"
      "0, 5, x, 7, 9, 1, 1, 1\n"
      "0.5, 0.25, 0, 10, nan, 30\r\n"
      "1, 2, 3\n";
  const TdoReadReport rep = parse_tdo(text, r);
  EXPECT_EQ(rep.lines, 4);
  EXPECT_EQ(rep.problems.size(), 2u);
  EXPECT_EQ(r.day, 1);
  EXPECT_EQ(r.year, 2020);
  EXPECT_EQ(r.time_adjust_mode, 0);
  EXPECT_EQ(r.hour, 5);
  EXPECT_EQ(r.minute, before.minute);
  EXPECT_EQ(r.white_line_event, before.white_line_event);
  EXPECT_EQ(r.acc, (std::array<double, 3>{0.5, 0.25, 0}));
  EXPECT_EQ(r.mag[0], 10);
  EXPECT_EQ(r.mag[1], before.mag[1]);
  EXPECT_EQ(r.mag[2], before.mag[2]);
  EXPECT_EQ(r.ellipsoid_max, (std::array<double, 3>{1, 2, 3}));
  EXPECT_EQ(r.max_ellipse, before.max_ellipse);
  EXPECT_EQ(r.full_mag, before.full_mag);
  EXPECT_EQ(r.pressure_subtract, before.pressure_subtract);
}

TEST(TdoText, OlderLineTenWithoutRollInvertReadsZero) {
  TdoRecord r = full_record();
  std::string text(9, '\n');
  text += "-1,-1,-1,1,1,0,1,2,0,1,0,0\n";
  parse_tdo(text, r);
  EXPECT_EQ(r.signs, (std::array<std::int32_t, 5>{-1, -1, -1, 1, 1}));
  EXPECT_FALSE(r.final_roll_invert);
}

// The third axis's sign goes on line 10 only when set by hand: a file with Automatic reads as
// one written before the sign existed.
TEST(TdoText, LineTenCarriesTheThirdAxisSignOnlyWhenSetByHand) {
  for (std::int32_t sign : {0, -1, 1}) {
    TdoRecord r = full_record();
    r.third_axis_sign = sign;
    const std::string text = format_tdo(r);
    const std::string line10 = lines_of(text)[9];
    const auto fields = std::count(line10.begin(), line10.end(), ',') + 1;
    EXPECT_EQ(fields, sign == 0 ? 13 : 14) << line10;
    if (sign != 0) {
      EXPECT_TRUE(line10.ends_with("," + std::to_string(sign))) << line10;
    }
    TdoRecord back;
    back.third_axis_sign = 1;
    parse_tdo(text, back);
    EXPECT_EQ(back.third_axis_sign, sign);
    EXPECT_EQ(back, r);
  }
}

// A long-axis end with a negative X, as older files hold it, reads as it stands.
TEST(TdoText, OlderLongAxisEndWithNegativeXReadsUnchanged) {
  TdoRecord r;
  parse_tdo("1, 1, 2020\n\n\n0.3, 0.3, 0.3\n-0.25, 0.1, -0.05\n", r);
  EXPECT_EQ(r.max_ellipse, (std::array<double, 3>{-0.25, 0.1, -0.05}));
}

// Line 14: the count, the events and the numbers of each entry are checked; a second read
// replaces the list rather than adding to it.
TEST(TdoText, FullMagnetometryLineIsCheckedAndReplacesTheList) {
  const std::string prefix(13, '\n');
  struct Case {
    const char* line;
    bool complete;
    std::vector<std::int32_t> events;
    std::size_t problems;
  };
  const Case cases[] = {
      {"1,2,10,0.1,0.2,0.3,20,0.4,0.5,0.6,0", true, {10, 20}, 0},
      {"0", false, {}, 0},
      // A count far beyond the line: nothing read, the list stays.
      {"1,2000000000,10,0.1,0.2,0.3,0", true, {7}, 1},
      {"1,-3,0", true, {7}, 1},
      // Events that do not rise are skipped (the interpolation divides by their difference).
      {"1,3,10,0,0,0,10,1,1,1,30,0,0,0,0", true, {10, 30}, 1},
      {"1,2,-5,0,0,0,30,0,0,0,0", true, {30}, 1},
      // A cut entry: the whole entries before it are kept.
      {"1,2,10,0,0,0,20,0,zz", true, {10}, 1},
      {"1,1,10,1e39,0,0,0", true, {}, 1},
  };
  for (const Case& c : cases) {
    TdoRecord r;
    r.full_mag_complete = true;
    r.full_mag = {{7, 1, 1, 1}};
    const TdoReadReport rep = parse_tdo(prefix + c.line, r);
    EXPECT_EQ(r.full_mag_complete, c.complete) << c.line;
    std::vector<std::int32_t> events;
    for (const auto& e : r.full_mag) events.push_back(e.event);
    EXPECT_EQ(events, c.events) << c.line;
    EXPECT_EQ(rep.problems.size(), c.problems) << c.line;
  }
  TdoRecord r;
  const std::string text = prefix + cases[0].line;
  parse_tdo(text, r);
  parse_tdo(text, r);
  EXPECT_EQ(r.full_mag.size(), 2u);
}

TEST(TdoText, HostileTextsAreReadWithoutHarm) {
  std::mt19937 gen(7);
  std::vector<std::string> texts = {
      "",
      std::string(1 << 16, '9'),
      std::string("\0\0\0\xff\xfe", 5),
      "99999999999999999999999, 1, 1\n",
      "1e999, 1, 1\n0, 0, 0, 0, 0, 0, 0, 0\n1e400",
      std::string(40, '\n') + "1,1,1",
      std::string(13, '\n') + "1,99999999999999999999,1,1,1,1,0",
      std::string(15, '\n') + std::string(100000, 'a'),
  };
  const std::string good = format_tdo(full_record());
  for (int k = 0; k < 200; ++k) {
    std::string t = good;
    for (int j = 0; j < 5; ++j) t[gen() % t.size()] = static_cast<char>(gen() % 256);
    texts.push_back(t);
  }
  for (const auto& t : texts) {
    TdoRecord r;
    const TdoReadReport rep = parse_tdo(t, r);
    EXPECT_LE(rep.lines, 18);
    EXPECT_LE(r.full_mag.size(), t.size() / 8);
    (void)format_tdo(r);
  }
}

TEST(TdoPressure, SubtractsBarsAsHundredThousandthsAndHoldsTheRange) {
  std::vector<std::int32_t> p = {1000000, -5, 2147483000, -2147483000};
  subtract_pressure(p, 0.25);
  EXPECT_EQ(p, (std::vector<std::int32_t>{975000, -25005, 2147458000, -2147483648}));
  std::vector<std::int32_t> q = {10, 20};
  subtract_pressure(q, -0.000015);  // 1.5 added, truncated
  EXPECT_EQ(q, (std::vector<std::int32_t>{11, 21}));
}

}  // namespace
}  // namespace trevant
