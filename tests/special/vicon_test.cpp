// The motion-capture table, its drawing and the window's mouse and zoom arithmetic, on small
// files written by the tests.
#include "special/vicon.h"

#include <gtest/gtest.h>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#include <charconv>
#include <cmath>
#include <cstring>
#include <random>
#include <sstream>

#include "platform/parallel.h"
#include "support/temp_dir.h"

namespace trevant {
namespace {

const std::string kHeader = "Trajectories\n100\n,,LFHD\nFrame,Sub Frame,X,Y,Z\n,,mm,mm,mm\n";

// One frame line: frame number, sub-frame, then every marker at (base + k, -(base + k), 10 k).
std::string frame_line(int f, double base) {
  std::ostringstream s;
  s << f << ",0";
  for (int k = 0; k < kViconMarkers; ++k) s << "," << (base + k) << "," << -(base + k) << "," << 10 * k;
  return s.str() + "\r\n";
}

TEST(ViconTable, HeaderOnlyFileHoldsNoFrames) {
  test::TempDir dir;
  const auto p = dir.write("empty.vic", kHeader);
  EXPECT_EQ(count_vicon_lines(p), 0);
  std::string error;
  const auto t = read_vicon_table(p, 0, &error);
  ASSERT_TRUE(t) << error;
  EXPECT_EQ(t->frames, 0);
  cv::Mat image(40, 50, CV_8UC3, cv::Scalar(0, 0, 0));
  draw_vicon_trace(image, *t, vicon_scale_ranges(*t), ViconDrawSettings{});
  EXPECT_EQ(cv::countNonZero(image.reshape(1)), 0) << "an empty strip";
}

TEST(ViconTable, MillimetresBecomeMetresAndAShortLineLeavesItsRestZero) {
  test::TempDir dir;
  std::string text = kHeader + frame_line(1, 1000) + "2,0,2000,-2000,5,3000,x,7\n" + frame_line(3, 500);
  const auto p = dir.write("walk.vic", text);
  ASSERT_EQ(count_vicon_lines(p), 3);
  std::string error;
  const auto t = read_vicon_table(p, 3, &error);
  ASSERT_TRUE(t) << error;
  EXPECT_FLOAT_EQ(t->at(0, 0, 0), 1.0f);
  EXPECT_FLOAT_EQ(t->at(0, 36, 2), 0.36f);
  EXPECT_FLOAT_EQ(t->at(1, 0, 2), 0.005f);
  EXPECT_FLOAT_EQ(t->at(1, 1, 0), 3.0f);
  EXPECT_EQ(t->at(1, 1, 1), 0.0f) << "the field that does not parse ends its line";
  EXPECT_EQ(t->at(1, 36, 2), 0.0f);
  EXPECT_FLOAT_EQ(t->at(2, 2, 0), 0.502f);
}

// The ranges used to scan only the first `vics` triples of the table (marker 0..frames/37 of
// frame 0): a marker further along the table was drawn off its scale.
TEST(ViconTable, ScaleRangesCoverEveryMarkerOfEveryFrame) {
  ViconTable t;
  t.frames = 2;
  t.data.assign(2 * kViconValuesPerFrame, 0.0f);
  t.data[kViconValuesPerFrame + 3 * 30 + 1] = 7.0f;  // frame 1, marker 30, y
  t.data[3 * 20 + 2] = -4.0f;                         // frame 0, marker 20, z
  const ViconRanges r = vicon_scale_ranges(t);
  EXPECT_EQ(r.max[1], 7.0f);
  EXPECT_EQ(r.min[2], -4.0f);
  EXPECT_EQ(r.span(0), 1.0f) << "a flat axis is never divided by 0";
}

TEST(ViconTable, RecordingsAboveTheTableAreRefused) {
  test::TempDir dir;
  std::string error;
  EXPECT_FALSE(read_vicon_table(dir.write("a.vic", kHeader), kViconMaxFrames + 1, &error));
  EXPECT_NE(error.find("500000"), std::string::npos);
  EXPECT_FALSE(read_vicon_table(dir.file("missing.vic"), 1, &error));
}

// The table read line by line with getline, as a reference: five header lines, then a frame per
// line holding a value; fields 2 to 112 divided by 1000 until one does not parse.
ViconTable read_by_lines(const std::string& text, std::int64_t frames) {
  ViconTable t;
  t.frames = frames;
  t.data.assign(static_cast<std::size_t>(frames) * kViconValuesPerFrame, 0.0f);
  std::istringstream in(text);
  std::string line;
  for (int i = 0; i < 5; ++i)
    if (!std::getline(in, line)) return t;
  std::int64_t f = 0;
  while (f < frames && std::getline(in, line)) {
    if (line.find_first_not_of(" \t\r,") == std::string::npos) continue;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::istringstream fields(line);
    std::string field;
    for (int k = 0; std::getline(fields, field, ',') && k < kViconValuesPerFrame + 2; ++k) {
      if (k < 2) continue;
      const std::size_t b = field.find_first_not_of(' '), e = field.find_last_not_of(' ');
      field = b == std::string::npos ? "" : field.substr(b, e - b + 1);
      double v = 0;
      const auto r = std::from_chars(field.data(), field.data() + field.size(), v);
      if (field.empty() || r.ec != std::errc() || r.ptr != field.data() + field.size() || !std::isfinite(v)) break;
      t.data[static_cast<std::size_t>(f * kViconValuesPerFrame + k - 2)] = static_cast<float>(v / 1000.0);
    }
    ++f;
  }
  return t;
}

// The reader cuts the file into chunks and each chunk's lines into parts read on several threads:
// whatever the cuts, every frame lands where the line-by-line reading puts it (blank lines,
// short and damaged lines, CR LF, a last line without its line end, more lines than frames).
TEST(ViconTable, ChunksAndPartsReadAsTheLineByLineReading) {
  std::mt19937 rng(3);
  for (int round = 0; round < 4; ++round) {
    std::string text = kHeader;
    int lines = 0;
    for (int i = 0; i < 400; ++i) {
      switch (rng() % 10) {
        case 0: text += rng() % 2 ? "\n" : " ,,\r\n"; break;
        case 1: text += std::to_string(i) + ",0,12.5,-3,x,4\n"; break;
        case 2: text += std::to_string(i) + ",0, 7 ,1e3,-0.125,nan,5\n"; ++lines; break;
        default: text += frame_line(i, static_cast<double>(rng() % 100000) / 8 - 5000); ++lines;
      }
      if (rng() % 10 == 1) ++lines;
    }
    if (round % 2) text += "9,0,1,2,3";  // no line end at the end
    const std::int64_t frames = round == 2 ? 50 : lines + 2;
    test::TempDir dir;
    const auto p = dir.write("cut.vic", text);
    const ViconTable want = read_by_lines(text, frames);
    for (const std::size_t chunk : {std::size_t{7}, std::size_t{1000}, std::size_t{65536}, kViconReadChunkBytes}) {
      std::string error;
      const auto t = read_vicon_table(p, frames, &error, chunk);
      ASSERT_TRUE(t) << error;
      ASSERT_EQ(t->data.size(), want.data.size());
      EXPECT_TRUE(std::memcmp(t->data.data(), want.data.data(), want.data.size() * sizeof(float)) == 0)
          << "round " << round << ", chunks of " << chunk;
    }
  }
}

TEST(ViconWindow, ModifiersGiveTheirCodes) {
  constexpr int L = 1, R = 2, C = 8, S = 16, A = 32;
  const struct {
    int flags;
    std::optional<int> code;
  } cases[] = {{L, 700},         {R, 701},         {S | C | L, 702}, {S | C | R, 703}, {S | L, 704},
               {S | R, 705},     {A | S | C | L, 706}, {A | L, 707}, {0, std::nullopt}, {C | L, std::nullopt},
               {A | R, std::nullopt}, {4, std::nullopt}};
  for (const auto& c : cases) EXPECT_EQ(vicon_mouse_code(c.flags), c.code) << c.flags;
}

TEST(ViconWindow, CentringNearEitherEndKeepsTheWidth) {
  const std::int64_t frames = 1000;
  const struct {
    ViconZoom z;
    int x;
    ViconZoom want;
  } cases[] = {
      {{100, 199}, 0, {0, 99}},      // left end: no -1 edge
      {{100, 199}, 499, {900, 999}},  // right end
      {{100, 199}, 250, {450, 549}},  // the middle
      {{0, 999}, 250, {0, 999}},      // the whole recording
  };
  for (const auto& c : cases) {
    const ViconZoom z = vicon_zoom_centre(c.z, c.x, 500, frames);
    EXPECT_EQ(z, c.want) << c.x;
    EXPECT_EQ(z.right - z.left, c.z.right - c.z.left);
  }
  EXPECT_EQ(vicon_zoom_centre({0, 5}, 10, 500, 0), ViconZoom{}) << "an empty recording";
  EXPECT_EQ(vicon_zoom_between({100, 300}, 400, 100, 500), (ViconZoom{140, 260}));
}

TEST(ViconLink, RatioNeedsTheOtherDifferenceAboveThree) {
  EXPECT_DOUBLE_EQ(vicon_sync_ratio(100, 50, true), 2.0);
  EXPECT_EQ(vicon_sync_ratio(100, 3, true), 0.0);
  EXPECT_EQ(vicon_sync_ratio(0, 50, true), 0.0);
  EXPECT_DOUBLE_EQ(vicon_sync_ratio(100, 50, false), 2.0);
  EXPECT_EQ(vicon_sync_ratio(3, 50, false), 0.0);
  EXPECT_EQ(vicon_sync_ratio(100, 0, false), 0.0);
}

// Val1 and Val2 could leave the split, and a frame difference of 0 divided by 0.
TEST(ViconLink, TagEventsStayInTheSplit) {
  EXPECT_FALSE(vicon_tag_events(0, 100, 5, 0, 0, 10, 1000)) << "frame difference 0";
  const auto s = vicon_tag_events(900, 1000, 0, 10, 0, 10, 1000);
  ASSERT_TRUE(s);
  EXPECT_EQ(s->first, 900);
  EXPECT_EQ(s->last, 999);
  EXPECT_FALSE(vicon_tag_events(0, 10, 0, 10, 0, 10, 0)) << "no split";
}

// The column form of the strip colours the very pixels of the every-segment form.
TEST(ViconDrawing, ColumnStripEqualsEverySegment) {
  ViconTable t;
  t.frames = 5000;
  t.data.assign(static_cast<std::size_t>(t.frames) * kViconValuesPerFrame, 0.0f);
  std::uint32_t r = 7;
  for (std::int64_t f = 0; f < t.frames; ++f) {
    r = r * 1103515245u + 12345u;
    t.data[static_cast<std::size_t>(f * kViconValuesPerFrame + 1)] = static_cast<float>((r >> 16) % 1000) / 1000.0f;
  }
  const ViconRanges ranges = vicon_scale_ranges(t);
  ViconDrawSettings s;
  s.axes = {false, true, false};
  s.left = 0;
  s.right = 0;  // no zoomed traces
  s.full_offset = 20;
  cv::Mat fast(150, 300, CV_8UC3, cv::Scalar(0, 0, 0)), plain = fast.clone();
  draw_vicon_trace(fast, t, ranges, s);
  draw_vicon_strip_every_segment(plain, t, ranges, s);
  // The zoom marker is drawn by the full form only.
  cv::rectangle(plain, cv::Point(0, 150), cv::Point(0, 130), cv::Scalar(0, 255, 0));
  cv::Mat diff;
  cv::absdiff(fast, plain, diff);
  EXPECT_EQ(cv::countNonZero(diff.reshape(1)), 0);
  EXPECT_GT(cv::countNonZero(fast.reshape(1)), 300);
}

// The columns are summed on several threads from frame ranges found per column: each axis alone
// gives the every-segment form's pixels for frame counts that put column edges anywhere, and the
// three axes give the same image on one thread as on several.
TEST(ViconDrawing, ColumnStripEqualsEverySegmentPerAxisOnAnyNumberOfThreads) {
  for (const std::int64_t frames : {601, 5003, 29999}) {
    ViconTable t;
    t.frames = frames;
    t.data.assign(static_cast<std::size_t>(frames) * kViconValuesPerFrame, 0.0f);
    std::uint32_t r = static_cast<std::uint32_t>(frames);
    for (float& v : t.data) {
      r = r * 1103515245u + 12345u;
      v = static_cast<float>((r >> 16) % 1000) / 1000.0f - 0.3f;
    }
    const ViconRanges ranges = vicon_scale_ranges(t);
    ViconDrawSettings s;
    s.marker = 5;
    s.right = 0;
    s.full_offset = 20;
    for (int a = 0; a < 3; ++a) {
      s.axes = {a == 0, a == 1, a == 2};
      cv::Mat fast(150, 300, CV_8UC3, cv::Scalar(0, 0, 0)), plain = fast.clone();
      draw_vicon_trace(fast, t, ranges, s);
      draw_vicon_strip_every_segment(plain, t, ranges, s);
      cv::rectangle(plain, cv::Point(0, 150), cv::Point(0, 130), cv::Scalar(0, 255, 0));
      cv::Mat diff;
      cv::absdiff(fast, plain, diff);
      EXPECT_EQ(cv::countNonZero(diff.reshape(1)), 0) << frames << " frames, axis " << a;
    }
    s.axes = {true, true, true};
    cv::Mat one(150, 300, CV_8UC3, cv::Scalar(0, 0, 0)), many = one.clone();
    platform::set_max_worker_threads(1);
    draw_vicon_trace(one, t, ranges, s);
    platform::set_max_worker_threads(0);
    draw_vicon_trace(many, t, ranges, s);
    cv::Mat diff;
    cv::absdiff(one, many, diff);
    EXPECT_EQ(cv::countNonZero(diff.reshape(1)), 0) << frames << " frames";
  }
}

}  // namespace
}  // namespace trevant
