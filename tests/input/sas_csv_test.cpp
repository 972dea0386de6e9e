// SAS-style dated CSV: dates in both forms, values that are not numbers, the differences, and
// the working-day axis with its weekends, missing days and gaps, for LF and CRLF files.
#include "input/sas_csv.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/dates.h"
#include "input/input_ops.h"
#include "platform/scripted_dialogs.h"
#include "support/temp_dir.h"
#include "support/test_app.h"

namespace trevant {
namespace {

std::string with_ends(const std::vector<std::string>& lines, const std::string& end) {
  std::string s;
  for (const auto& l : lines) s += l + end;
  return s;
}

TEST(SasCsv, ElevenLinesOfTwoColumnsGiveSixSlotsAndTenLines) {
  std::vector<std::string> lines = {"Date A,A,Date B,B"};
  for (int d = 3; d < 13; ++d) lines.push_back(std::to_string(d + 10) + "/01/2022,1," + std::to_string(d + 10) + "/01/2022,2");
  std::string why;
  const auto d = read_sas_csv(with_ends(lines, "\n"), &why);
  ASSERT_TRUE(d) << why;
  EXPECT_EQ(d->value_columns, 2);
  EXPECT_EQ(d->lines, 10);
  EXPECT_EQ(d->max_cols, 6);
  const std::vector<std::string> names = {"A", "B", "Daily diff A", "Daily diff B", "Weekly diff A", "Weekly diff B"};
  for (std::size_t s = 0; s < names.size(); ++s) EXPECT_EQ(d->cols[s].name, names[s]);
}

TEST(SasCsv, FieldRules) {
  // Both date forms give the same day; anything else is not a date.
  const auto a = parse_sas_date("03/01/2022"), b = parse_sas_date("2022-01-03");
  ASSERT_TRUE(a && b);
  EXPECT_EQ(std::tuple(a->day, a->month, a->year), std::tuple(3, 1, 2022));
  EXPECT_EQ(std::tuple(b->day, b->month, b->year), std::tuple(3, 1, 2022));
  for (const char* bad : {"", "3/1/2022", "2022-13-01", "31/02/2022", "ab/cd/efgh", "2022-01-0x"})
    EXPECT_FALSE(parse_sas_date(bad)) << bad;
  // Values: digits and points only.
  EXPECT_EQ(parse_sas_value("12.5"), 12.5);
  EXPECT_EQ(parse_sas_value("7"), 7.0);
  for (const char* bad : {"", ".", "-3", "1e5", " 4", "1.2.3", "NaN"}) EXPECT_FALSE(parse_sas_value(bad)) << bad;
}

// Column A runs Monday 3 January 2022 to Wednesday 19 January with a weekend, a missing
// Wednesday (12th) and a gap of Monday and Tuesday (17th, 18th); column B has three lines and
// empty fields after them, and its value is the last field of the line.
const std::vector<std::string> kFile = {
    "Date A,A,Date B,B",
    "03/01/2022,10,2022-01-03,123",
    "04/01/2022,11,2022-01-04,-5",   // not a number: repeats 123
    "05/01/2022,12,2022-01-05,456",
    "06/01/2022,13,,",
    "07/01/2022,14,,",
    "08/01/2022,15,,",  // Saturday
    "09/01/2022,16,,",  // Sunday
    "10/01/2022,17,,",
    "11/01/2022,18,,",
    "13/01/2022,20,,",
    "14/01/2022,21,,",
    "19/01/2022,25,,",
};

// A byte-order mark (as some editors save CSV files) became part of the first column's name.
TEST(SasCsv, AByteOrderMarkIsNoPartOfTheFile) {
  std::string why;
  const auto plain = read_sas_csv(with_ends(kFile, "\n"), &why);
  ASSERT_TRUE(plain) << why;
  for (const char* end : {"\n", "\r\n"}) {
    const auto marked = read_sas_csv("\xEF\xBB\xBF" + with_ends(kFile, end), &why);
    ASSERT_TRUE(marked) << why;
    EXPECT_EQ(marked->cols[0].name, plain->cols[0].name) << end;
    EXPECT_EQ(marked->lines, plain->lines) << end;
    EXPECT_EQ(marked->store, plain->store) << end;
  }
}

class SasFixture : public ::testing::TestWithParam<const char*> {};

TEST_P(SasFixture, LinesSitAtTheirOwnWorkingDays) {
  std::string why;
  const auto d = read_sas_csv(with_ends(kFile, GetParam()), &why);
  ASSERT_TRUE(d) << why;
  ASSERT_EQ(d->value_columns, 2);
  ASSERT_EQ(d->lines, 12);
  // Values as read; B's last field is read whole, and its value that is not a number repeats.
  const std::vector<double> a = {10, 11, 12, 13, 14, 15, 16, 17, 18, 20, 21, 25};
  for (std::int64_t l = 0; l < 12; ++l) EXPECT_EQ(d->at(l, 0, 3), a[static_cast<std::size_t>(l)]);
  EXPECT_EQ(d->at(0, 1, 3), 123);
  EXPECT_EQ(d->at(1, 1, 3), 123);
  EXPECT_EQ(d->at(2, 1, 3), 456);
  EXPECT_EQ(d->values_not_numbers, 1);
  // Leading dated lines: 12 for A and its differences, 3 for B and its differences.
  for (const int s : {0, 2, 4}) EXPECT_EQ(d->cols[static_cast<std::size_t>(s)].lines, 12);
  for (const int s : {1, 3, 5}) EXPECT_EQ(d->cols[static_cast<std::size_t>(s)].lines, 3);
  // Differences: the first line's daily and the first five lines' weekly differences are 0.
  EXPECT_EQ(d->at(0, 2, 3), 0);
  EXPECT_EQ(d->at(9, 2, 3), 2);  // 20 - 18
  for (std::int64_t l = 0; l < 5; ++l) EXPECT_EQ(d->at(l, 4, 3), 0) << l;
  EXPECT_EQ(d->at(5, 4, 3), 5);   // 15 - 10
  EXPECT_EQ(d->at(11, 4, 3), 9);  // 25 - 16, five lines back
  EXPECT_EQ(d->at(11, 4, 0), 19);  // the difference carries its line's date
  EXPECT_EQ(d->at(2, 3, 3), 333);  // 456 - 123

  // The working-day axis: 3 to 19 January hold 13 working days.
  EXPECT_EQ(d->first_day, get_year_in_days(3, 1, 2022));
  EXPECT_EQ(d->last_day, get_year_in_days(19, 1, 2022));
  ASSERT_EQ(d->max_array_length, 13);
  const std::vector<double> a_days = {10, 11, 12, 13, 14, 17, 18, 0, 20, 21, 0, 0, 25};
  for (std::int64_t w = 0; w < 13; ++w) {
    const double v = a_days[static_cast<std::size_t>(w)];
    EXPECT_EQ(d->day_at(0, w, 1), v) << "working day " << w;
    EXPECT_EQ(d->day_at(0, w, 0), v == 0 ? 0 : d->first_day + w) << "working day " << w;
  }
  EXPECT_EQ(d->day_at(0, 12, 2), 19);  // day, month, year of the entry
  EXPECT_EQ(d->day_at(0, 12, 3), 1);
  EXPECT_EQ(d->day_at(0, 12, 4), 2022);
  EXPECT_EQ(d->day_at(2, 5, 1), 1);  // Monday 10th: 17 - 16, the Sunday's value before it
  EXPECT_EQ(d->day_at(1, 1, 1), 123);
  EXPECT_EQ(d->day_at(1, 3, 1), 0);  // B has no Thursday
  // Two jumps in each of A's three slots (the 12th and the 17th to 18th); none in B's.
  EXPECT_EQ(std::count(d->console.begin(), d->console.end(), kSasTimeJump), 6);
}

INSTANTIATE_TEST_SUITE_P(LineEnds, SasFixture, ::testing::Values("\n", "\r\n"),
                         [](const auto& info) { return std::string(info.index == 0 ? "LF" : "CRLF"); });

// The file's last line without a line end keeps its last character.
TEST(SasCsv, TheLastFieldOfTheLastLineIsReadWhole) {
  const auto d = read_sas_csv("D,V\n03/01/2022,12\n04/01/2022,345", nullptr);
  ASSERT_TRUE(d);
  EXPECT_EQ(d->at(1, 0, 3), 345);
}

TEST(SasCsv, RefusedFiles) {
  std::string many = "";
  for (int c = 0; c < 17; ++c) many += "D,V" + std::to_string(c) + (c < 16 ? "," : "\n");
  many += "03/01/2022,1\n";
  for (const auto& [text, says] : std::vector<std::pair<std::string, std::string>>{
           {"", "empty"},
           {"Date\n03/01/2022\n", "no value column"},
           {"D,V\n", "no data lines"},
           {many, "17 value columns"},
           {"D,V\nyesterday,4\n", "no data line carries a date"},
           {"D,V\n03/01/1900,1\n03/01/9000,2\n", "working days"},
       }) {
    std::string why;
    EXPECT_FALSE(read_sas_csv(text, &why)) << says;
    EXPECT_NE(why.find(says), std::string::npos) << why;
  }
  // More memory than the machine gives is refused before it is asked for.
  std::string why;
  EXPECT_FALSE(read_sas_csv("D,V\n03/01/2022,1\n", &why, 100));
  EXPECT_NE(why.find("memory"), std::string::npos);
}

// A 524-byte file with two dates 3,800 years apart asked for 1.9 GB of working-day table, and a
// header with a million lines of "1" for 2 GB of line store before it was refused: the tables are
// sized by the dated lines and the file's size, or the file is refused naming the limit.
TEST(SasCsv, SmallFilesCannotAskForGigabytes) {
  std::string header, far_apart;
  for (int c = 0; c < kSasMaxValueColumns; ++c) header += "D,V" + std::to_string(c) + (c + 1 < kSasMaxValueColumns ? "," : "\n");
  far_apart = header;
  for (const char* date : {"03/01/1900", "03/01/5700"}) {
    for (int c = 0; c < kSasMaxValueColumns; ++c) far_apart += std::string(date) + ",1" + (c + 1 < kSasMaxValueColumns ? "," : "\n");
  }
  std::string why;
  EXPECT_FALSE(read_sas_csv(far_apart, &why));
  EXPECT_NE(why.find("working days"), std::string::npos) << why;
  EXPECT_NE(why.find("64 times its size"), std::string::npos) << why;

  std::string ones = header;
  for (int i = 0; i < 1'000'000; ++i) ones += "1\n";
  EXPECT_FALSE(read_sas_csv(ones, &why));
  EXPECT_NE(why.find("no data line carries a date"), std::string::npos) << why;

  // One dated line, then the ones: only the dated line is stored, and the rest is said.
  std::string tail = "D,V\n03/01/2022,5\n";
  for (int i = 0; i < 1'000'000; ++i) tail += "1\n";
  const auto d = read_sas_csv(tail, &why);
  ASSERT_TRUE(d) << why;
  EXPECT_EQ(d->lines, 1);
  EXPECT_EQ(d->store.size(), 3u * kSasValuesPerEntry);
  EXPECT_NE(std::find(d->console.begin(), d->console.end(),
                      "1000000 lines after the last dated line of every column are left out"),
            d->console.end());

  // Dates a few years apart in a small file still load.
  const auto years = read_sas_csv("D,V\n03/01/1990,1\n03/01/2022,2\n", &why);
  ASSERT_TRUE(years) << why;
  EXPECT_EQ(years->max_array_length, years->last_day - years->first_day + 1);
}

// The working-day number of a date equals a count of Monday-to-Friday days since 1 January 1900
// made day by day with a calendar of the test's own.
TEST(SasCsv, WorkingDayNumberIsACountOfWeekdaysSince1900) {
  const auto leap = [](int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; };
  int count = 0;
  std::int64_t days = 0;  // since Monday 1 January 1900
  for (int y = 1900; y <= 2040; ++y)
    for (int m = 1; m <= 12; ++m) {
      static constexpr int kLen[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
      const int len = kLen[m - 1] + (m == 2 && leap(y) ? 1 : 0);
      for (int d = 1; d <= len; ++d, ++days) {
        const bool weekday = days % 7 < 5;
        if (weekday) ++count;
        ASSERT_EQ(get_year_in_days(d, m, y), count) << d << "/" << m << "/" << y;
        ASSERT_EQ(test_weekday(d, m, y), static_cast<int>((days + 1) % 7)) << d << "/" << m << "/" << y;
      }
    }
}

TEST(SasCsv, WorkingDayNumbersGiveBackTheirDates) {
  // Every weekday from 1900 to 2040 is the date of its own working-day number.
  for (int y : {1900, 1901, 1999, 2000, 2022, 2024, 2040})
    for (int m = 1; m <= 12; ++m)
      for (int d = 1; d <= days_in_month(m, y); ++d) {
        const int wd = test_weekday(d, m, y);
        if (wd == 0 || wd == 6) continue;
        const SasDate back = sas_date_of_working_day(get_year_in_days(d, m, y));
        ASSERT_EQ(back.day, d);
        ASSERT_EQ(back.month, m);
        ASSERT_EQ(back.year, y);
      }
}

TEST(SasCsv, AnalysisThroughTheFileChoiceFillsTheStores) {
  test::TempDir dir;
  platform::ScriptedDialogs dialogs;
  auto app = test::make_test_app(dialogs, dir.path() / "config");
  const auto path = dir.write("series.csv", with_ends(kFile, "\r\n"));
  dialogs.file_answers.push_back(path.string());
  app->io.select_file_by_type_button_sas.click();
  InputState& io = app->io;
  ASSERT_TRUE(io.quillan);
  const SasState& s = io.sas;
  EXPECT_EQ(s.quillan_max_cols, 6);
  EXPECT_EQ(s.quillan_max_array_length, 13);
  EXPECT_EQ(s.quillan_cols[4].name, "Weekly diff A");
  EXPECT_EQ(s.quillan_cols[1].lines, 3);
  // The columns as read are drawn as lines; their differences wait to be shown.
  EXPECT_EQ(s.quillan_drawing_mode[0], kSasLine);
  EXPECT_EQ(s.quillan_drawing_mode[1], kSasLine);
  EXPECT_EQ(s.quillan_drawing_mode[2], kSasHidden);
  EXPECT_EQ(s.quillan_drawing_mode[5], kSasHidden);
  EXPECT_EQ(s.quillan_store_in_days.size(), 13u * 6 * 5);
  EXPECT_EQ(s.quillan_store_in_days[(0 * 13 + 12) * 5 + 1], 25);
  EXPECT_EQ(io.textBox4.text(), "13");
  EXPECT_EQ(io.eventsperfile.text(), "13");
  EXPECT_TRUE(io.eventsperfile.read_only());
  EXPECT_FALSE(s.quillan_loading_progress_tb.visible());
  const auto& lines = app->console.lines();
  EXPECT_NE(std::find(lines.begin(), lines.end(), "Time jump!"), lines.end());

  // A refused file leaves the stores as they were.
  const auto bad = dir.write("bad.csv", "D,V\nnot a date,1\n");
  io.textBox2.set_text(bad.string());  // one file is chosen per run: the analysis meets the second
  EXPECT_FALSE(analyse_sas_csv(*app));
  EXPECT_TRUE(dialogs.was_shown(std::string(kSasRefusedPrefix) + "no data line carries a date"));
  EXPECT_EQ(s.quillan_max_array_length, 13);
  EXPECT_EQ(s.quillan_store_in_days.size(), 13u * 6 * 5);
}

}  // namespace
}  // namespace trevant
