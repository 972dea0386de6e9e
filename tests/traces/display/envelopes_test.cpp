// The channels' min/max envelopes of the raw mode: their extremes against a pass over the events,
// the per-column runs found per column against a pass over the events, and the raw drawing from
// envelopes against the per-event drawing, zoomed from one event per pixel to a million and
// across channels rewritten in place (an offset, a rotation of two axes).
#include "traces/display/envelopes.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <opencv2/core.hpp>
#include <random>
#include <vector>

#include "display_fixture.h"
#include "traces/display/painter.h"

namespace trevant {
namespace {

std::vector<std::int32_t> random_walk(std::int64_t n, unsigned seed) {
  std::mt19937 rng(seed);
  std::normal_distribution<double> step(0, 300);
  std::vector<std::int32_t> v(static_cast<std::size_t>(n));
  double x = 0;
  for (std::int64_t i = 0; i < n; ++i) {
    x += step(rng);
    if (i % 997 == 0) x = std::fmod(-x * 3, 1.0e6);  // jumps far off the image and back
    v[static_cast<std::size_t>(i)] = static_cast<std::int32_t>(x);
  }
  return v;
}

TEST(ChannelEnvelope, ExtremesOfAnyRangeEqualAPassOverItsEvents) {
  for (const std::int64_t n : {std::int64_t{1}, std::int64_t{63}, std::int64_t{64}, std::int64_t{65},
                               std::int64_t{4096}, std::int64_t{100003}}) {
    SCOPED_TRACE(n);
    const auto v = random_walk(n, static_cast<unsigned>(n));
    ChannelEnvelope e;
    e.build(v);
    if (n >= 4096) {
      EXPECT_LE(e.bytes() * 16, n * 4);  // at most 1/16 of the channel's bytes
    }
    std::mt19937 rng(3);
    std::vector<std::pair<std::int64_t, std::int64_t>> ranges = {{0, n - 1}, {n - 1, n - 1}, {0, 0}};
    for (int k = 0; k < 400; ++k) {
      std::uniform_int_distribution<std::int64_t> at(0, n - 1);
      std::int64_t a = at(rng), b = at(rng);
      if (k % 4 == 0) b = std::min(n - 1, a + (b % 70));  // short ranges around block edges
      ranges.emplace_back(std::min(a, b), std::max(a, b));
    }
    for (const auto& [first, last] : ranges) {
      const auto [lo, hi] = std::minmax_element(v.begin() + first, v.begin() + last + 1);
      EXPECT_EQ(e.min_max(v.data(), first, last), std::make_pair(*lo, *hi)) << first << ".." << last;
    }
  }
}

// The first event of each pixel column, by a pass over every event.
ColumnRuns runs_by_pass(std::int64_t n, int width) {
  ColumnRuns r;
  r.n = n;
  r.width = width;
  for (std::int64_t i = 0; i < n; ++i) {
    const int x = trace_x(i, 0, n, width);
    if (!r.x.empty() && r.x.back() == x) continue;
    r.start.push_back(i);
    r.x.push_back(x);
  }
  r.start.push_back(n);
  return r;
}

TEST(ColumnRuns, RunsFoundPerColumnEqualAPassOverEveryEvent) {
  struct Case {
    std::int64_t n;
    int width;
  };
  for (const Case c : {Case{2, 1}, Case{150, 200}, Case{801, 200}, Case{1001, 200}, Case{1000000, 1600},
                       Case{1000000, 1366}, Case{999999, 7}, Case{3 * 1366 + 1, 1366}, Case{4 * 1366 + 1, 1366},
                       Case{4 * 1366 + 2, 1366}, Case{12345677, 999}}) {
    SCOPED_TRACE(std::to_string(c.n) + " events, " + std::to_string(c.width) + " columns");
    const ColumnRuns fast = make_column_runs(c.n, c.width), pass = runs_by_pass(c.n, c.width);
    EXPECT_EQ(fast.start, pass.start);
    EXPECT_EQ(fast.x, pass.x);
  }
}

// One trace drawn into a W x 200 image per event and per column from envelopes.
cv::Mat draw(const std::vector<std::int32_t>& v, int width, bool bar, bool per_column) {
  cv::Mat img(200, width + 1, CV_8UC3, cv::Scalar(0, 0, 0));
  const auto n = static_cast<std::int64_t>(v.size());
  ChannelEnvelope e;
  e.build(v);
  const ColumnRuns runs = make_column_runs(n, width);
  RawTrace t{v, width, bar, per_column ? &runs : nullptr};
  if (per_column) t.envelope = &e;
  ColumnPen pen(&img, cv::Scalar(255, 255, 255), nullptr, {}, 1);
  draw_raw_trace(t, [](std::int64_t value) { return static_cast<int>(100 - value / 2000); }, pen);
  pen.flush();
  return img;
}

TEST(EnvelopeDrawing, ZoomedFromOneEventPerPixelToAMillionItSetsThePixelsOfPerEventDrawing) {
  struct Case {
    std::int64_t events_per_pixel;
    int width;
    bool bar;
  };
  for (const Case c : {Case{1, 300, false}, Case{7, 300, false}, Case{130, 300, false}, Case{1000, 100, true},
                       Case{65536, 16, false}, Case{1000000, 4, false}}) {
    SCOPED_TRACE(c.events_per_pixel);
    const auto v = random_walk(c.events_per_pixel * c.width + 1, 5);
    const cv::Mat per_event = draw(v, c.width, c.bar, false), envelopes = draw(v, c.width, c.bar, true);
    EXPECT_EQ(cv::norm(per_event, envelopes, cv::NORM_INF), 0);
    EXPECT_GT(cv::countNonZero(envelopes.reshape(1)), c.width);
  }
}

class EnvelopePainterTest : public test::DisplayTest {};

// A step that rewrites a channel in place must not leave its old extremes on the screen.
TEST_F(EnvelopePainterTest, ChannelsRewrittenInPlaceAreDrawnWithTheirNewValues) {
  const std::int64_t n = 60000;
  split(n);
  set("sliderscale1", 20);
  set("slider1_offset", 30);
  for (const char* name : {"CB1", "accx_checked", "accy_checked"}) check(name, true);
  const auto x0 = random_walk(n, 8), y0 = random_walk(n, 9);
  for (std::int64_t i = 0; i < n; ++i) {
    at(CH_ACC_X, i) = x0[static_cast<std::size_t>(i)] / 40;
    at(CH_ACC_Y, i) = y0[static_cast<std::size_t>(i)] / 40;
  }
  auto check_equal = [&](const char* what) {
    SCOPED_TRACE(what);
    set_raw_per_event_drawing(true);
    clear_images();
    display_raw_data(*app);
    const cv::Mat per_event = img1().clone();
    set_raw_per_event_drawing(false);
    clear_images();
    display_raw_data(*app);
    EXPECT_EQ(cv::norm(per_event, img1(), cv::NORM_INF), 0);
    EXPECT_GE(app->display.envelopes.held(), 2);
  };
  check_equal("as loaded");
  {
    auto x = app->store.channel(CH_ACC_X);  // an offset of 0.5 g
    for (auto& v : x) v += 2048;
  }
  check_equal("offset");
  {
    auto x = app->store.channel(CH_ACC_X), y = app->store.channel(CH_ACC_Y);  // 30 degrees about Z
    const double c = std::cos(std::numbers::pi / 6), s = std::sin(std::numbers::pi / 6);
    for (std::int64_t i = 0; i < n; ++i) {
      const double a = x[i], b = y[i];
      x[i] = static_cast<std::int32_t>(c * a - s * b);
      y[i] = static_cast<std::int32_t>(s * a + c * b);
    }
  }
  check_equal("rotated");
  view(1000, 1199);  // one event per pixel
  check_equal("zoomed in");
  view(17, n - 3);
  check_equal("zoomed out");
}

}  // namespace
}  // namespace trevant
