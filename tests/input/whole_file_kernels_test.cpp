// Kernels of the generic records, small cards and whole-file inputs over plain buffers.
#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "app/channels.h"
#include "input/generic_records.h"
#include "input/small_cards.h"
#include "input/whole_file_inputs.h"
#include "platform/decimal.h"
#include "platform/text.h"
#include "support/temp_dir.h"

namespace trevant {
namespace {

TEST(GpsMarks, TheIndexedMarksEqualTheAllPairsRule) {
  std::mt19937 rng(7);
  std::vector<std::int32_t> seconds;
  std::vector<double> dist;
  std::vector<std::int32_t> diff;
  for (int i = 0; i < 60; ++i) {
    seconds.push_back(static_cast<std::int32_t>(rng() % 200));  // repeats included
    dist.push_back(static_cast<double>(rng() % 1000) / 1000.0);
    diff.push_back(static_cast<std::int32_t>(rng() % 4) - 1);  // -1, 0 and positive
  }
  std::vector<std::int32_t> tod;
  for (int i = 0; i < 3000; ++i) tod.push_back(static_cast<std::int32_t>(i / 10 + (i % 97 == 0 ? 5000 : 0)));
  const GpsMarkFixes fixes{seconds, dist, diff};
  GpsMarkCounter a, b;
  const auto plain = gps_marks_all_pairs(tod, fixes, a);
  const auto fast = gps_marks_indexed(tod, fixes, b);
  ASSERT_EQ(plain.size(), fast.size());
  for (std::size_t i = 0; i < plain.size(); ++i) ASSERT_EQ(plain[i], fast[i]) << i;
  EXPECT_EQ(a.gps_coord_counter, b.gps_coord_counter);
  EXPECT_GT(b.gps_coord_counter, 0);
}

// A card with more marked seconds than fixes read past the fix table.
TEST(GpsMarks, TheFixCounterNeverLeavesTheTable) {
  const std::vector<std::int32_t> seconds = {1, 2, 3};
  const std::vector<double> dist = {0.5, 1.0, 2.0};
  const std::vector<std::int32_t> diff = {1, 0, 4};
  std::vector<std::int32_t> tod;
  for (int r = 0; r < 5; ++r)
    for (int s = 1; s <= 3; ++s) tod.push_back(s);  // the same three seconds again and again
  GpsMarkCounter c;
  const auto m = gps_marks_indexed(tod, GpsMarkFixes{seconds, dist, diff}, c);
  EXPECT_EQ(c.gps_coord_counter, 2);
  for (const GpsMark& g : m) {
    EXPECT_EQ(g.present, 4095);
    EXPECT_LE(g.fix_number, 2);
  }
  // Counter 1: a time difference of 0 gives no velocity.
  EXPECT_EQ(m[0].fix_number, 1);
  EXPECT_EQ(m[0].distance, 4096000);
  EXPECT_EQ(m[0].velocity, 0);
  EXPECT_EQ(m[1].fix_number, 2);
  EXPECT_EQ(m[1].velocity, static_cast<std::int32_t>(2.0 / 4 * 4096000));
}

TEST(BatteryLight, TheTableGivesEachRecordLengthItsWords) {
  struct Case {
    int bl;
    bool speed;
    int rps, rem;
    bool present;
  };
  for (const Case c : {Case{25, false, 20, 12, true}, Case{19, false, 26, 18, true}, Case{13, false, 39, 5, true},
                       Case{17, false, 30, 2, true}, Case{27, true, 18, 26, true}, Case{27, false, 0, 0, false},
                       Case{23, false, 0, 0, false}}) {
    CardFormat f;
    f.issue3b = true;
    f.byte_length = c.bl;
    f.mag_speed_sensor = c.speed;
    const auto l = battery_light_layout(f);
    ASSERT_EQ(l.has_value(), c.present) << c.bl;
    if (!l) continue;
    EXPECT_EQ(l->records_per_sector, c.rps);
    EXPECT_EQ(l->remainder_bytes, c.rem);
    EXPECT_EQ(l->records_per_sector * c.bl + l->remainder_bytes, 512) << c.bl;
  }
}

TEST(SmallCards, ACapFileCountsOnlyTheRecordsPresent) {
  EXPECT_EQ(cap_cat_events(10 * 512), 400);
  EXPECT_EQ(cap_cat_events(0), 0);
  EXPECT_EQ(cap_cat_events(10 * 512 + 11), 400);
  EXPECT_EQ(cap_cat_events(10 * 512 + 12), 401);
  EXPECT_EQ(cap_cat_events(10 * 512 + 511), 440);
}

TEST(SmallCards, BrsTimeBytesFollowTheMagnetometerBlocks) {
  for (int j = 0; j < 30; ++j) {
    int blocks = 0;
    for (int m : {0, 6, 12, 18, 24})
      if (m < j) ++blocks;
    EXPECT_EQ(brs_sample_offset(j) + 6, 8 + 7 * j + 6 * blocks) << j;
  }
  EXPECT_EQ(brs_sample_offset(29) + 7, 242);  // the battery word follows the last sample
}

TEST(Finger, HexDigitsAndWords) {
  EXPECT_EQ(HexCharToInt('0'), 0);
  EXPECT_EQ(HexCharToInt('9'), 9);
  EXPECT_EQ(HexCharToInt('A'), 10);
  EXPECT_EQ(HexCharToInt('F'), 15);
  EXPECT_EQ(HexCharToInt('f'), 0);
  EXPECT_EQ(HexCharToInt('G'), 0);
  const auto word = [](const char* s) { return finger_value(reinterpret_cast<const std::uint8_t*>(s)); };
  EXPECT_EQ(word("FFFC"), -1);
  EXPECT_EQ(word("0004"), 1);
  EXPECT_EQ(word("fffc"), 0);
  EXPECT_EQ(word("8000"), -8192);
}

// A finger file shorter than one record and its two following bytes holds nothing.
TEST(Finger, AFileShorterThanNineteenBytesHoldsNoRecords) {
  const std::string one = "\r\n0004 0004 0004 ";
  std::vector<std::uint8_t> b(one.begin(), one.end());
  EXPECT_TRUE(finger_record_positions(b).empty());
  b.push_back('\r');
  b.push_back('\n');
  EXPECT_EQ(finger_record_positions(b), std::vector<std::size_t>{0});
  EXPECT_TRUE(finger_record_positions({}).empty());
}

TEST(Old, RecordFieldsAndTheEventCount) {
  std::uint8_t rec[62];
  for (auto& c : rec) c = 'A';
  // Magnetometer X 0x8000.
  rec[13] = 'A' + 8;
  const OldRecord r = decode_old_record(rec);
  EXPECT_EQ(r.mag[0], static_cast<std::int32_t>(-(32768.0 + 1) / 1370.0 * 4096.0));
  EXPECT_EQ(r.mag[1], 0);
  // Events: 8 per sector present, never past the split or the fixed count.
  EXPECT_EQ(old_events(0, 1000), 0);
  EXPECT_EQ(old_events(512 * 3, 1000), 24);
  EXPECT_EQ(old_events(512 * 3 + 62 * 2, 1000), 26);
  EXPECT_EQ(old_events(512 * 3, 20), 20);
  EXPECT_EQ(old_events(std::uint64_t{512} * 100000, 10000000), kOldEvents);
}

// The reference for the column parser: one pass over the lines, each split at whitespace into
// tokens converted whole in the C locale (after a leading '+' that no sign follows) and truncated
// to 1/4096. A line of three numbers is an event; any other line that is not blank gives none and
// is counted (the first named), tokens that do not convert in `skipped`, values a channel cannot
// hold (x 4096 beyond 32 bits) in `out_of_range`.
struct ColumnReference {
  std::vector<std::int32_t> values;
  std::int64_t skipped = 0, out_of_range = 0, bad_lines = 0;
  std::string first_bad;
};

// The token's number as the C locale converts it, a '+' before it read.
std::optional<double> reference_column_number(std::string_view t) {
  if (t.size() > 1 && t[0] == '+' && t[1] != '-' && t[1] != '+') t.remove_prefix(1);
  double v = 0;
  const auto res = std::from_chars(t.data(), t.data() + t.size(), v);
  if (res.ec != std::errc() || res.ptr != t.data() + t.size() || !std::isfinite(v)) return std::nullopt;
  return v;
}

// v x 4096 truncated, when a channel holds it.
std::optional<std::int32_t> reference_channel_value(double v) {
  const double scaled = std::trunc(v * 4096.0);
  if (!(scaled >= -2147483648.0 && scaled <= 2147483647.0)) return std::nullopt;
  return static_cast<std::int32_t>(scaled);
}

ColumnReference one_pass_over_lines(std::string_view text) {
  ColumnReference r;
  const auto space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; };
  std::int64_t line_no = 0;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t nl = text.find('\n', at);
    const std::string_view line = text.substr(at, nl == std::string_view::npos ? std::string_view::npos : nl - at);
    at = nl == std::string_view::npos ? text.size() : nl + 1;
    ++line_no;
    std::vector<std::int32_t> values;
    int tokens = 0;
    bool bad = false;
    for (std::size_t i = 0; i < line.size();) {
      while (i < line.size() && space(line[i])) ++i;
      const std::size_t s = i;
      while (i < line.size() && !space(line[i])) ++i;
      if (i == s) break;
      ++tokens;
      const auto v = reference_column_number(line.substr(s, i - s));
      const auto held = v ? reference_channel_value(*v) : std::nullopt;
      if (held) {
        values.push_back(*held);
      } else {
        ++(v ? r.out_of_range : r.skipped);
        bad = true;
      }
    }
    if (tokens == 0) continue;
    if (tokens == 3 && !bad) {
      r.values.insert(r.values.end(), values.begin(), values.end());
      continue;
    }
    std::string_view shown = line;
    if (!shown.empty() && shown.back() == '\r') shown.remove_suffix(1);
    if (r.bad_lines++ == 0) r.first_bad = platform::named_line(line_no, shown);
  }
  return r;
}

void expect_reference(const ColumnNumbers& out, const ColumnReference& want, const std::string& what) {
  EXPECT_TRUE(out.col_store == want.values) << what;
  EXPECT_EQ(out.events, static_cast<std::int64_t>(want.values.size() / 3)) << what;
  EXPECT_EQ(out.skipped, want.skipped) << what;
  EXPECT_EQ(out.out_of_range, want.out_of_range) << what;
  EXPECT_EQ(out.bad_lines, want.bad_lines) << what;
  EXPECT_EQ(out.first_bad_line, want.first_bad) << what;
}

TEST(ColumnText, PiecesOfAnySizeGiveTheSameNumbers) {
  const std::string text = "1 2.5 -3\n4e1\t5 6\r\n6 x 7\n\n9 10 11 12\n-1 -2 -3";
  ColumnNumbers whole;
  ColumnParser().feed(text, true, whole);
  EXPECT_EQ(whole.events, 3);
  EXPECT_EQ(whole.skipped, 1);
  EXPECT_EQ(whole.bad_lines, 2);
  EXPECT_EQ(whole.first_bad_line, "line 3: 6 x 7");
  ASSERT_EQ(whole.col_store.size(), 9u);
  EXPECT_EQ(whole.col_store[1], static_cast<std::int32_t>(2.5 * 4096));
  EXPECT_EQ(whole.col_store[2], -3 * 4096);
  EXPECT_EQ(whole.col_store[3], 40 * 4096);
  EXPECT_EQ(whole.col_store[8], -3 * 4096);
  for (std::size_t piece = 1; piece < 9; ++piece) {
    ColumnNumbers out;
    ColumnParser p;
    for (std::size_t at = 0; at < text.size(); at += piece)
      p.feed(std::string_view(text).substr(at, piece), at + piece >= text.size(), out);
    EXPECT_EQ(out.col_store, whole.col_store) << piece;
    EXPECT_EQ(out.skipped, whole.skipped) << piece;
    EXPECT_EQ(out.bad_lines, whole.bad_lines) << piece;
    EXPECT_EQ(out.first_bad_line, whole.first_bad_line) << piece;
  }
}

// A column-text file with a byte-order mark lost its first number as "1 entries ... skipped", and
// every event after it took the next event's x as its z. Files as editors save them give the
// numbers of the plain file.
TEST(ColumnText, FilesWithAMarkOrWindowsLineEndsReadAsThePlainFile) {
  const std::string bom = "\xEF\xBB\xBF";
  struct Case {
    const char* what;
    std::string text;
    std::vector<std::int32_t> values;  // in units of 1/4096
    std::int64_t skipped;
  };
  const Case cases[] = {
      {"a mark", bom + "1 2 3\n4 5 6\n", {1, 2, 3, 4, 5, 6}, 0},
      {"a mark and Windows line ends", bom + "1 2 3\r\n4 5 6\r\n", {1, 2, 3, 4, 5, 6}, 0},
      {"a mark alone", bom, {}, 0},
      {"the mark's bytes inside the file are no number", "1 2 3\n" + bom + "4 5 6\n7 8 9\n", {1, 2, 3, 7, 8, 9}, 1},
  };
  test::TempDir dir;
  for (const Case& c : cases) {
    ColumnNumbers out;
    ASSERT_TRUE(read_column_file(dir.write("c.txt", c.text), out)) << c.what;
    std::vector<std::int32_t> expected;
    for (const std::int32_t v : c.values) expected.push_back(v * 4096);
    EXPECT_EQ(out.col_store, expected) << c.what;
    EXPECT_EQ(out.events, static_cast<std::int64_t>(c.values.size() / 3)) << c.what;
    EXPECT_EQ(out.skipped, c.skipped) << c.what;
  }
}

// The parts parsed on several threads give the events, counts and first named line of one pass
// over the text line by line, however the pieces and the parts cut it.
TEST(ColumnText, ThePartsParsedTogetherEqualOnePassOverTheLines) {
  std::mt19937 rng(23);
  static const char* const kSpaces[] = {" ", "\t", "  ", "\f", "\v", " \t "};
  static const char* const kLineEnds[] = {"\n", "\r\n", "\n\n", " \n", "\r\n\r\n"};
  static const char* const kOdd[] = {"x", "1e", "-", "nan", "1.2.3", "+5", "0x10", "1e400", "9007199254740993",
                                     "123456789012345678901", "1e-30", ".5", "5."};
  std::string text;
  while (text.size() < 3'000'000) {
    const unsigned shape = rng() % 60;
    const int tokens = shape == 0 ? 2 : shape == 1 ? 4 : shape == 2 ? 0 : 3;  // a short, long or blank line now and then
    for (int t = 0; t < tokens; ++t) {
      if (t > 0 || rng() % 20 == 0) text += kSpaces[rng() % std::size(kSpaces)];
      const unsigned kind = rng() % 150;
      if (kind == 0) text += kOdd[rng() % std::size(kOdd)];
      else if (kind == 1) text += std::string(1 + rng() % 3000, '7');  // a long token over part cuts
      else {
        text += (rng() % 3 == 0 ? "-" : "") + std::to_string(rng() % 100000);
        if (rng() % 2) text += "." + std::to_string(rng() % 1000);
      }
    }
    text += kLineEnds[rng() % std::size(kLineEnds)];
  }
  text += "1 2 3";  // a last line without its line end
  const ColumnReference want = one_pass_over_lines(text);
  ASSERT_GT(want.bad_lines, 100);
  ASSERT_GT(want.skipped, 100);
  for (const std::size_t piece : {std::size_t{4096}, std::size_t{300'001}, std::size_t{1} << 20, text.size()}) {
    ColumnNumbers out;
    ColumnParser p;
    for (std::size_t at = 0; at < text.size(); at += piece)
      p.feed(std::string_view(text).substr(at, piece), at + piece >= text.size(), out);
    expect_reference(out, want, "pieces of " + std::to_string(piece));
  }
}

// The quick decimal path gives the value of the full C-locale conversion, and leaves to it what
// it does not take.
TEST(ColumnText, TheQuickDecimalPathEqualsTheFullConversion) {
  std::vector<std::string> tokens = {"0",      "-0",     "1",       "12.5",       "-3.25",     "0.05",   "007",
                                     ".5",     "5.",     "1e3",     "1E-3",       "2.5e+2",    "-9.81",  "0.1",
                                     "123456789012345678", "1234567890123456789012", "1e30", "1e-30", "+5",
                                     "1e",     "-",      ".",       "e5",         "1.2.3",     "nan",    "inf",
                                     "0x10",   "9007199254740993", "0.000000000000000000001", "1,5"};
  std::mt19937 rng(11);
  for (int i = 0; i < 20000; ++i) {
    std::string t = (rng() % 3 == 0 ? "-" : "") + std::to_string(rng() % 100000);
    if (rng() % 2) t += "." + std::to_string(rng() % 1000000);
    if (rng() % 5 == 0) t += "e" + std::to_string(static_cast<int>(rng() % 40) - 20);
    tokens.push_back(t);
  }
  for (const std::string& t : tokens) {
    double quick = 0, full = 0;
    const auto r = std::from_chars(t.data(), t.data() + t.size(), full);
    const bool full_ok = r.ec == std::errc() && r.ptr == t.data() + t.size();
    if (platform::plain_decimal(t.data(), t.data() + t.size(), quick)) {
      ASSERT_TRUE(full_ok) << t;
      ASSERT_EQ(quick, full) << t;
    }
    ColumnNumbers out;
    ColumnParser().feed(t + " 0 0", true, out);
    const auto number = reference_column_number(t);
    const auto held = number ? reference_channel_value(*number) : std::nullopt;
    if (held) {
      ASSERT_EQ(out.skipped, 0) << t;
      ASSERT_EQ(out.col_store[0], *held) << t;
    } else {
      ASSERT_EQ(out.skipped + out.out_of_range, 1) << t;
      ASSERT_EQ(out.out_of_range, number ? 1 : 0) << t;
      ASSERT_EQ(out.events, 0) << t;
    }
  }
}

// Column values beyond +-524,288 were held to the channel's range in silence, and a number with a
// '+' before it, which the GPS readers read, made its line give no event. A value a channel cannot
// hold gives no event, counted apart and its line named; a '+' before a number reads.
TEST(ColumnText, ValuesAChannelCannotHoldAreCountedAndAPlusReads) {
  struct Case {
    const char* what;
    std::string text;
    std::vector<std::int32_t> values;  // in units of 1/4096
    std::int64_t out_of_range, skipped;
    std::string first_bad;
  };
  const Case cases[] = {
      {"a value beyond 524,288", "1 2 3\n524288.5 5 6\n7 8 9\n", {1, 2, 3, 7, 8, 9}, 1, 0, "line 2: 524288.5 5 6"},
      {"a value below -524,288", "1 2 3\n4 -600000 6\n", {1, 2, 3}, 1, 0, "line 2: 4 -600000 6"},
      {"a value far beyond, written with an exponent", "1e30 2 3\n4 5 6\n", {4, 5, 6}, 1, 0, "line 1: 1e30 2 3"},
      {"-524,288 itself is held", "-524288 0 1\n", {-524288, 0, 1}, 0, 0, ""},
      {"'+' before the numbers", "+1 +2 -3\n+4.0 5 +6\n", {1, 2, -3, 4, 5, 6}, 0, 0, ""},
      {"'+' with nothing or a sign after it is no number", "+ 1 2\n+-1 2 3\n4 5 6\n", {4, 5, 6}, 0, 2, "line 1: + 1 2"},
  };
  test::TempDir dir;
  for (const Case& c : cases) {
    ColumnNumbers out;
    ASSERT_TRUE(read_column_file(dir.write("c.txt", c.text), out)) << c.what;
    std::vector<std::int32_t> expected;
    for (const std::int32_t v : c.values) expected.push_back(static_cast<std::int32_t>(std::int64_t{v} * 4096));
    EXPECT_EQ(out.col_store, expected) << c.what;
    EXPECT_EQ(out.out_of_range, c.out_of_range) << c.what;
    EXPECT_EQ(out.skipped, c.skipped) << c.what;
    EXPECT_EQ(out.first_bad_line, c.first_bad) << c.what;
    expect_reference(out, one_pass_over_lines(c.text), c.what);
  }
}

// Column text converted in whole numbers equals the C-locale conversion truncated, at the edges of
// that path (6 and 7 decimals, 15 and 16 digits, the largest value a channel holds, signs) and
// beside tokens it leaves to the general one (exponents, '+', CRLF line ends, a line short of a
// field), each at the start, in the middle and at the end of a text.
TEST(ColumnText, WholeNumberConversionEqualsTheConversionAtItsEdges) {
  const std::vector<std::string> tokens = {
      "0", "-0", "0.000001", "-0.000001", "0.0000001", "0.000244", "0.000245", "0.1", "-0.1", "0.7", "9.81",
      "-9.81", "1.000000", "12.125000", "524287.999999", "524287.9999999", "524288", "-524288", "524288.000001",
      "-524287.999999", "524287", "999999999999999", "9999999999.99999", "1234567890123456", "0.333333",
      "-0.666667", "3e2", "-2.5E-3", "+5", "1e400", "x", "-", ".5", "5.", "007.250"};
  for (const std::string& t : tokens)
    for (const std::string& text : {t + " 1 2\r\n", "1 2 3\r\n4 " + t + " 5\r\n6 7\n8 9 10\n", "1 2 3\n4 5 " + t}) {
      ColumnNumbers out;
      ColumnParser().feed(text, true, out);
      expect_reference(out, one_pass_over_lines(text), text);
    }
}

}  // namespace
}  // namespace trevant
