// The channels' min/max envelopes of the raw and undersampled modes: their extremes, for every
// stride, against a pass over the events, also after a range of a channel was rewritten; the
// per-column runs found per column against a pass over the events; and the drawing from
// envelopes against the per-event drawing, zoomed from one event per pixel to a million and
// across channels rewritten in place (an offset, a rotation of two axes), whole or over a range.
#include "app/envelopes.h"
#include "traces/display/envelope_queries.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#include <random>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "display_fixture.h"
#include "app/mainloop_state.h"
#include "app/display_state.h"
#include "traces/display/painter.h"
#include "vis3d/builders/dotplot.h"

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

// Lowest and highest of v[first], v[first + s], ..., v[last], by a pass.
std::pair<std::int32_t, std::int32_t> extremes_by_pass(const std::vector<std::int32_t>& v, std::int64_t first,
                                                       std::int64_t last, std::int64_t s) {
  std::int32_t lo = v[static_cast<std::size_t>(first)], hi = lo;
  for (std::int64_t i = first; i <= last; i += s) {
    lo = std::min(lo, v[static_cast<std::size_t>(i)]);
    hi = std::max(hi, v[static_cast<std::size_t>(i)]);
  }
  return {lo, hi};
}

// Random ranges of one phase of stride s (first and last s apart a whole number of times), the
// whole series and short ranges around block edges among them.
std::vector<std::pair<std::int64_t, std::int64_t>> ranges_of(std::int64_t n, std::int64_t s, unsigned seed) {
  std::mt19937 rng(seed);
  std::vector<std::pair<std::int64_t, std::int64_t>> ranges = {{0, (n - 1) / s * s}, {n - 1, n - 1}, {0, 0}};
  std::uniform_int_distribution<std::int64_t> at(0, n - 1);
  for (int k = 0; k < 400; ++k) {
    std::int64_t a = at(rng), b = at(rng);
    if (k % 4 == 0) b = std::min(n - 1, a + (b % (70 * s)));
    if (a > b) std::swap(a, b);
    ranges.emplace_back(a, b - (b - a) % s);
  }
  return ranges;
}

TEST(ChannelEnvelope, ExtremesOfAnyRangeOfEveryStrideEqualAPassOverItsEvents) {
  struct Case {
    std::int64_t n, stride;
  };
  for (const Case c : {Case{1, 1}, Case{63, 1}, Case{64, 1}, Case{65, 1}, Case{4096, 1}, Case{100003, 1},
                       Case{100003, 2}, Case{100003, 7}, Case{64 * 5 + 3, 5}, Case{262145, 64}, Case{50000, 3000},
                       Case{10, 25}}) {
    SCOPED_TRACE(std::to_string(c.n) + " events, stride " + std::to_string(c.stride));
    const auto v = random_walk(c.n, static_cast<unsigned>(c.n));
    ChannelEnvelope e;
    e.build(v, c.stride);
    if (c.n >= 4096 && c.n / c.stride >= 64) {
      EXPECT_LE(e.bytes() * 16, c.n * 4);  // at most 1/16 of the channel's bytes
    }
    for (const auto& [first, last] : ranges_of(c.n, c.stride, 3))
      EXPECT_EQ(e.min_max(v.data(), first, last), extremes_by_pass(v, first, last, c.stride)) << first << ".." << last;
  }
}

TEST(ChannelEnvelope, AfterARangeIsRewrittenAndUpdatedItsExtremesAreTheNewOnes) {
  struct Case {
    std::int64_t stride, first, last;
  };
  const std::int64_t n = 300007;
  for (const Case c : {Case{1, 0, 0}, Case{1, 1000, 1063}, Case{1, 12345, 200000}, Case{1, n - 5, n - 1},
                       Case{3, 64 * 3 - 1, 64 * 3}, Case{3, 5000, 90000}, Case{40, 0, n - 1}, Case{40, 77777, 77800}}) {
    SCOPED_TRACE(std::to_string(c.stride) + ": " + std::to_string(c.first) + ".." + std::to_string(c.last));
    auto v = random_walk(n, 21);
    ChannelEnvelope e;
    e.build(v, c.stride);
    // A spike far above and below everything, and an offset over the rest of the range.
    for (std::int64_t i = c.first; i <= c.last; ++i) v[static_cast<std::size_t>(i)] += 5000;
    v[static_cast<std::size_t>(c.first)] = 90000000;
    v[static_cast<std::size_t>(c.last)] = -90000000;
    e.update(v, c.first, c.last);
    for (const auto& [first, last] : ranges_of(n, c.stride, 4))
      EXPECT_EQ(e.min_max(v.data(), first, last), extremes_by_pass(v, first, last, c.stride)) << first << ".." << last;
  }
}

// The last event of a range above a threshold, by a pass from the range's end; -1 for none.
std::int64_t last_above_by_pass(const std::vector<std::int32_t>& v, std::int64_t first, std::int64_t last, std::int64_t s,
                                std::int32_t threshold) {
  for (std::int64_t i = last; i >= first; i -= s)
    if (v[static_cast<std::size_t>(i)] > threshold) return i;
  return -1;
}

// The mark layers ask a column for its last marked event and for the extremes of all its events;
// marks at every event, sparse, in one long run, and none at all.
TEST(ChannelEnvelope, LastEventAboveAThresholdAndExtremesOfEveryEventEqualAPass) {
  struct Case {
    const char* marks;
    std::int64_t n, stride;
  };
  for (const Case c : {Case{"every event", 100003, 1}, Case{"sparse", 100003, 1}, Case{"one run", 100003, 1},
                       Case{"none", 100003, 1}, Case{"sparse", 100003, 3}, Case{"every event", 64 * 9 + 5, 2},
                       Case{"one run", 262145, 7}, Case{"sparse", 50000, 3000}, Case{"every event", 10, 25}}) {
    SCOPED_TRACE(std::string(c.marks) + ", " + std::to_string(c.n) + " events, stride " + std::to_string(c.stride));
    const std::string_view marks = c.marks;
    std::vector<std::int32_t> v(static_cast<std::size_t>(c.n), 0);
    for (std::int64_t i = 0; i < c.n; ++i) {
      auto& m = v[static_cast<std::size_t>(i)];
      if (marks == "every event") m = static_cast<std::int32_t>(i % 5) - 1;
      if (marks == "sparse") m = i % 7919 == 11 ? 3 : -static_cast<std::int32_t>(i % 2);
      if (marks == "one run") m = i >= c.n / 3 && i < c.n / 2 ? 4 : 0;
    }
    ChannelEnvelope e;
    e.build(v, c.stride);
    for (const auto& [first, last] : ranges_of(c.n, c.stride, 5)) {
      for (const std::int32_t threshold : {0, 2})
        EXPECT_EQ(last_above(e, v.data(), first, last, threshold), last_above_by_pass(v, first, last, c.stride, threshold))
            << first << ".." << last << " above " << threshold;
      EXPECT_EQ(min_max_every(e, v.data(), first, last), extremes_by_pass(v, first, last, 1)) << first << ".." << last;
    }
  }
}

TEST(EnvelopeCache, FollowsLoggedRangeWritesWithoutMakingEnvelopesAgainAndAnyOtherWriteWithNew) {
  DataStore st;
  const std::int64_t n = 20000;
  st.target_events = n;
  st.graph_data = ZeroedArray<std::int32_t>(static_cast<std::size_t>(kNumberOfChannels * n));
  const auto v = random_walk(n, 31);
  std::copy(v.begin(), v.end(), st.channel(CH_ACC_X).begin());
  EnvelopeCache cache;
  auto extremes = [&](std::int64_t first, std::int64_t last) {
    return cache.channel(st, CH_ACC_X)->min_max(std::as_const(st).channel(CH_ACC_X).data(), first, last);
  };
  const auto top = std::max_element(v.begin(), v.end()) - v.begin();
  EXPECT_EQ(extremes(0, n - 1).second, v[static_cast<std::size_t>(top)]);
  EXPECT_EQ(cache.builds(), 1);

  for (auto& x : st.channel_range(CH_ACC_X, top - 10, top + 10)) x -= 1000000;  // the peak goes down
  st.channel_range(CH_ACC_Y, 0, n - 1)[5] = 7;  // a channel not held
  const auto w = std::vector<std::int32_t>(std::as_const(st).channel(CH_ACC_X).begin(), std::as_const(st).channel(CH_ACC_X).end());
  EXPECT_EQ(extremes(0, n - 1), extremes_by_pass(w, 0, n - 1, 1));
  const std::int64_t near0 = std::max<std::int64_t>(0, top - 100), near1 = std::min<std::int64_t>(n - 1, top + 100);
  EXPECT_EQ(extremes(near0, near1), extremes_by_pass(w, near0, near1, 1));
  EXPECT_EQ(cache.builds(), 1);

  st.at(CH_ACC_X, 3) = 90000000;  // one event (an event marked), and other channels handed out whole
  st.channel(CH_ACC_Y)[0] = 1;
  st.clear_channel(CH_ACC_Z);
  EXPECT_EQ(extremes(0, n - 1).second, 90000000);
  EXPECT_EQ(extremes(near0, near1), extremes_by_pass(w, near0, near1, 1));
  EXPECT_EQ(cache.builds(), 1);

  st.graph_data[CH_ACC_X * n + 4] = 95000000;  // as a decoder writes: counted, not logged, so made again
  ++st.channel_writes;
  EXPECT_EQ(extremes(0, n - 1).second, 95000000);
  EXPECT_EQ(cache.builds(), 2);

  // More separate writes than the log keeps between two looks: made again too (writes of one
  // channel over touching ranges share an entry, so two channels take turns).
  for (std::size_t k = 0; k <= DataStore::kRangeWritesKept; ++k) {
    st.at(CH_ACC_X, 10) = -90000000;
    st.at(CH_ACC_Y, 10) = 0;
  }
  EXPECT_EQ(extremes(0, n - 1).first, -90000000);
  EXPECT_EQ(cache.builds(), 3);
}

// The first sample (event 0, s, 2s, ...) of each pixel column, by a pass over every sample.
ColumnRuns runs_by_pass(std::int64_t n, int width, std::int64_t s) {
  ColumnRuns r;
  std::int64_t k = 0;
  for (std::int64_t i = 0; i < n; i += s, ++k) {
    const int x = trace_x(i, 0, n, width);
    if (!r.x.empty() && r.x.back() == x) continue;
    r.start.push_back(k);
    r.x.push_back(x);
  }
  r.start.push_back(k);
  return r;
}

TEST(ColumnRuns, RunsFoundPerColumnEqualAPassOverEveryEvent) {
  struct Case {
    std::int64_t n;
    int width;
    std::int64_t step = 1;
  };
  for (const Case c : {Case{2, 1}, Case{150, 200}, Case{801, 200}, Case{1001, 200}, Case{1000000, 1600},
                       Case{1000000, 1366}, Case{999999, 7}, Case{3 * 1366 + 1, 1366}, Case{4 * 1366 + 1, 1366},
                       Case{4 * 1366 + 2, 1366}, Case{12345677, 999}, Case{1000000, 1600, 4}, Case{1000000, 1366, 7},
                       Case{4 * 1366 * 3 + 5, 1366, 3}, Case{999999, 7, 3000}, Case{100, 200, 25}, Case{26, 200, 25}}) {
    SCOPED_TRACE(std::to_string(c.n) + " events, " + std::to_string(c.width) + " columns, step " + std::to_string(c.step));
    const ColumnRuns fast = make_column_runs(c.n, c.width, c.step), pass = runs_by_pass(c.n, c.width, c.step);
    EXPECT_EQ(fast.start, pass.start);
    EXPECT_EQ(fast.x, pass.x);
  }
}

int y_of(std::int64_t value) { return static_cast<int>(100 - value / 2000); }

// One trace drawn into a W x 200 image per column from envelopes of the step's stride.
cv::Mat draw(const std::vector<std::int32_t>& v, int width, bool bar, std::int64_t step) {
  cv::Mat img(200, width + 1, CV_8UC3, cv::Scalar(0, 0, 0));
  const auto n = static_cast<std::int64_t>(v.size());
  ChannelEnvelope e;
  e.build(v, step);
  const ColumnRuns runs = make_column_runs(n, width, step);
  RawTrace t{v, width, bar, &runs, &e};
  t.step = step;
  ColumnPen pen(&img, cv::Scalar(255, 255, 255), nullptr, {}, 1);
  draw_raw_trace(t, y_of, pen);
  pen.flush();
  return img;
}

// The same trace drawn one line per drawn event, the way the undersampled mode (step s) and the
// raw mode (s = 1) have always drawn it.
cv::Mat draw_per_event(const std::vector<std::int32_t>& v, int width, bool bar, std::int64_t s) {
  cv::Mat img(200, width + 1, CV_8UC3, cv::Scalar(0, 0, 0));
  const auto n = static_cast<std::int64_t>(v.size());
  const cv::Scalar white(255, 255, 255);
  for (std::int64_t i = 0; i < n - s; i += s) {
    const int x1 = trace_x(i, 0, n, width);
    const std::int32_t a = v[static_cast<std::size_t>(i)], b = v[static_cast<std::size_t>(i + s)];
    if (bar) cv::line(img, {x1, y_of(0)}, {x1, y_of(a)}, white, 1, kTraceLineType);
    else cv::line(img, {x1, y_of(a)}, {trace_x(i + 1, 0, n, width), y_of(b)}, white, 1, kTraceLineType);
  }
  return img;
}

// A column of many events settled from coarse blocks, its ends looked into only where they could
// show: a wrong end would draw a column shorter or longer than its events reach.
TEST(EnvelopeDrawing, ColumnExtremesFromCoarseBlocksShowTheRowsOfAPassOverTheColumn) {
  const std::int64_t n = 3000000;
  const auto v = random_walk(n, 17);
  struct Scale {
    const char* name;
    std::int64_t div;
    int lowest, highest;  // rows kept on the image
  };
  for (const Scale sc : {Scale{"every value its row", 1, -2147483647, 2147483647}, Scale{"2000 a row", 2000, -400, 600},
                         Scale{"clamped", 3000, 0, 199}}) {
    SCOPED_TRACE(sc.name);
    const auto y = [&](std::int64_t value) { return static_cast<int>(std::clamp<std::int64_t>(100 - value / sc.div, sc.lowest, sc.highest)); };
    for (const std::int64_t stride : {1, 3}) {
      ChannelEnvelope e;
      e.build(v, stride);
      std::mt19937 rng(static_cast<unsigned>(stride));
      for (int k = 0; k < 300; ++k) {
        const std::int64_t span = 128 << (k % 14);  // 128 to a million series events
        const std::int64_t p = k % stride, series = (n - p + stride - 1) / stride;
        if (span > series) continue;
        const std::int64_t k0 = std::uniform_int_distribution<std::int64_t>(0, series - span)(rng), k1 = k0 + span - 1;
        const auto [lo, hi] = column_extremes(e, v.data(), p, k0, k1, y);
        const auto [plo, phi] = extremes_by_pass(v, p + k0 * stride, p + k1 * stride, stride);
        EXPECT_EQ(y(lo), y(plo)) << p << ": " << k0 << ".." << k1;
        EXPECT_EQ(y(hi), y(phi)) << p << ": " << k0 << ".." << k1;
      }
    }
  }
}

TEST(EnvelopeDrawing, ZoomedFromOneEventPerPixelToAMillionItSetsThePixelsOfPerEventDrawing) {
  struct Case {
    std::int64_t events_per_pixel;
    int width;
    bool bar;
    std::int64_t step = 1;
    // A spike at the first event of every column: columns that start on a block edge, whose join
    // from the column before reaches past that column's rows.
    bool spikes = false;
  };
  for (const Case c : {Case{1, 300, false}, Case{7, 300, false}, Case{130, 300, false}, Case{1000, 100, true},
                       Case{65536, 16, false}, Case{1000000, 4, false}, Case{1, 300, false, 3}, Case{130, 300, false, 2},
                       Case{1000, 100, true, 4}, Case{1000, 100, false, 7}, Case{65536, 16, false, 10},
                       Case{1000000, 4, false, 64}, Case{1000000, 4, true, 1000}, Case{100, 50, false, 30},
                       Case{1024, 100, false, 1, true}, Case{1280, 60, false, 5, true}}) {
    SCOPED_TRACE(std::to_string(c.events_per_pixel) + " events per pixel, step " + std::to_string(c.step) +
                 (c.spikes ? ", spikes" : ""));
    auto v = random_walk(c.events_per_pixel * c.width + 1, 5);
    if (c.spikes)
      for (std::int64_t i = 0; i < static_cast<std::int64_t>(v.size()); i += c.events_per_pixel)
        v[static_cast<std::size_t>(i)] = 60000 * ((i / c.events_per_pixel) % 2 == 0 ? 1 : -1);
    const cv::Mat per_event = draw_per_event(v, c.width, c.bar, c.step), envelopes = draw(v, c.width, c.bar, c.step);
    EXPECT_EQ(cv::norm(per_event, envelopes, cv::NORM_INF), 0);
    EXPECT_GT(cv::countNonZero(envelopes.reshape(1)), c.width);
  }
}

class EnvelopePainterTest : public test::DisplayTest {
 protected:
  // Two traces (accelerometer X and Y) of random walks over a split of n events.
  void two_traces(std::int64_t n) {
    split(n);
    set("sliderscale1", 20);
    set("slider1_offset", 30);
    for (const char* name : {"CB1", "accx_checked", "accy_checked"}) check(name, true);
    const auto x0 = random_walk(n, 8), y0 = random_walk(n, 9);
    for (std::int64_t i = 0; i < n; ++i) {
      at(CH_ACC_X, i) = x0[static_cast<std::size_t>(i)] / 40;
      at(CH_ACC_Y, i) = y0[static_cast<std::size_t>(i)] / 40;
    }
  }
  // The raw mode (step 0) or the undersampled mode with a fixed step, per event and per column
  // from the envelopes: the same pixels.
  void expect_pixels_of_per_event_drawing(std::int64_t step, const std::string& what) {
    SCOPED_TRACE(what + ", step " + std::to_string(step));
    app->display.undersampling_dynamic_cb_val = false;
    app->display.data_resolution_value = static_cast<int>(step);
    auto paint = [&] {
      clear_images();
      if (step == 0) display_raw_data(*app);
      else display_undersampled_data(*app);
    };
    set_raw_per_event_drawing(true);
    paint();
    const cv::Mat per_event = img1().clone();
    const cv::Mat per_event2 = img2().clone();
    set_raw_per_event_drawing(false);
    paint();
    EXPECT_EQ(cv::norm(per_event, img1(), cv::NORM_INF), 0);
    EXPECT_EQ(cv::norm(per_event2, img2(), cv::NORM_INF), 0);
    EXPECT_GE(app->display.envelopes.held(), 2);
  }
  // 30 degrees about Z over events first..last of X and Y, through the store's range writes.
  void rotate(std::int64_t first, std::int64_t last) {
    auto x = app->store.channel_range(CH_ACC_X, first, last), y = app->store.channel_range(CH_ACC_Y, first, last);
    const double c = std::cos(std::numbers::pi / 6), s = std::sin(std::numbers::pi / 6);
    for (std::size_t i = 0; i < x.size(); ++i) {
      const double a = x[i], b = y[i];
      x[i] = static_cast<std::int32_t>(c * a - s * b);
      y[i] = static_cast<std::int32_t>(s * a + c * b);
    }
  }
};

// A step that rewrites a channel in place must not leave its old extremes on the screen.
TEST_F(EnvelopePainterTest, ChannelsRewrittenInPlaceAreDrawnWithTheirNewValues) {
  const std::int64_t n = 300000;
  two_traces(n);
  for (const std::int64_t step : {0, 2}) {
    expect_pixels_of_per_event_drawing(step, "as loaded");
    {
      auto x = app->store.channel(CH_ACC_X);  // an offset of 0.5 g
      for (auto& v : x) v += 2048;
    }
    expect_pixels_of_per_event_drawing(step, "offset");
    rotate(0, n - 1);
    ++app->store.channel_writes;  // and a write the store did not log: the envelopes are made again
    expect_pixels_of_per_event_drawing(step, "rotated");
    view(1000, 1199);  // one event per pixel
    expect_pixels_of_per_event_drawing(step, "zoomed in");
    view(17, n - 3);
    expect_pixels_of_per_event_drawing(step, "zoomed out");
  }
}

// The save marks and marked events drawn per column (from the mark channels' envelopes where a
// column holds many drawn events, else from a scan of its events) set the pixels of a tick per
// event; so do the view extremes of an autoscaled trace taken from the envelopes.
TEST_F(EnvelopePainterTest, MarkLayersDrawnPerColumnSetThePixelsOfATickPerEvent) {
  const std::int64_t n = 110000;  // 550 events a column of the whole view
  two_traces(n);
  check("CB3", true);  // temperature, autoscaled
  set("sliderscale3", 50);
  check("heading_smoothed_cb", true);  // and the Kalman difference, drawn from two channels
  check("kalman_filter_smoothed_heading_cb", true);
  check("hpr_sel_1", true);
  set("heading_amplitude_slider", 1);
  const auto kalman = random_walk(n, 12);
  for (std::int64_t i = 0; i < n; ++i) at(CH_HEADING_KALMAN, i) = kalman[static_cast<std::size_t>(i)] * 40;
  for (std::int64_t i = 0; i < n; ++i) at(CH_TEMPERATURE, i) = static_cast<std::int32_t>(2000 + (i * 7919) % 1301 - (i / 97) % 500);
  check("exp_builder_marked_events_cb", true);
  check("expbldrsel_1", true);
  check("expbldrsel_2", true);
  app->display.bookmark_colours.marked_event_colour = [](int m, int rgb[3]) {
    rgb[0] = 200, rgb[1] = 40 * m, rgb[2] = 10 + m;
    return true;
  };
  app->mainloop.marked_events_start = 100;
  app->mainloop.marked_events_stop = 80;
  struct Case {
    const char* marks;
    std::int64_t view_l, view_r;
  };
  // Events that start or end a pixel column of the view l..r.
  auto column_edge = [&](std::int64_t i, std::int64_t l, std::int64_t r) {
    const std::int64_t tr = r - l + 1;
    const int x = trace_x(i, l, tr, 200);
    return (i == l || trace_x(i - 1, l, tr, 200) != x) || (i == r || trace_x(i + 1, l, tr, 200) != x);
  };
  int kalman_pixels = 0;
  unsigned seed = 20;
  for (const Case c : {Case{"every event", 0, n - 1}, Case{"sparse", 0, n - 1}, Case{"column edges", 0, n - 1},
                       Case{"column edges", 1234, n - 77}, Case{"none", 0, n - 1},
                       Case{"either side of 0", 0, n - 1}, Case{"every event", 30000, 30199}}) {
    const std::string_view marks = c.marks;
    // A new Kalman heading each case: the kept difference must follow it.
    const auto heading = random_walk(n, seed++);
    for (std::int64_t i = 0; i < n; ++i) at(CH_HEADING_KALMAN, i) = heading[static_cast<std::size_t>(i)] * 40;
    for (std::int64_t i = 0; i < n; ++i) {
      std::int32_t saved = 0, marked = 0;
      if (marks == "every event") saved = i % 2 ? 255 : 0, marked = static_cast<std::int32_t>(i % 6);
      if (marks == "sparse") saved = i % 4999 == 7 ? 255 : 0, marked = i % 10007 == 3 ? 5 : 0;
      if (marks == "column edges" && i >= c.view_l && i <= c.view_r && column_edge(i, c.view_l, c.view_r))
        saved = 255, marked = 1 + static_cast<std::int32_t>(i % 4);
      if (marks == "either side of 0") saved = i % 1000 == 500 ? 0 : (i % 2 ? -3 : 3), marked = i % 3 == 0 ? -1 : 0;
      at(CH_SAVE_MARKER, i) = saved;
      at(CH_MARKED_EVENTS, i) = marked;
    }
    view(c.view_l, c.view_r);
    // Steps 1 and 2 draw from envelopes of their stride; step 3 leaves too few events a column.
    for (const std::int64_t step : {0, 1, 3, 2})
      expect_pixels_of_per_event_drawing(step, std::string(c.marks) + ", view " + std::to_string(c.view_l) + ".." +
                                                   std::to_string(c.view_r));
    int marked_pixels = 0;
    for (int m = 1; m <= 5; ++m) marked_pixels += count_colour(img2(), bgr(10 + m - 1, 40 * (m - 1), 200));
    EXPECT_EQ(marked_pixels > 0, marks != "none" && marks != "either side of 0") << c.marks;
    kalman_pixels += count_colour(img1(), bgr(180, 180, 180));
  }
  EXPECT_GT(kalman_pixels, 0);
  EXPECT_EQ(app->display.kalman_difference.builds(), 6);  // once per case whose view is wide, not per redraw
}

// The kept Kalman difference follows an event of the Kalman heading written in place, working out
// only that event again: a stale difference would leave the old heading on the screen.
TEST_F(EnvelopePainterTest, AKeptKalmanDifferenceFollowsAWrittenEventWithoutBeingMadeAgain) {
  const std::int64_t n = 110000;
  two_traces(n);
  check("heading_smoothed_cb", true);
  check("kalman_filter_smoothed_heading_cb", true);
  check("hpr_sel_1", true);
  set("heading_amplitude_slider", 1);
  const auto heading = random_walk(n, 12);
  for (std::int64_t i = 0; i < n; ++i) at(CH_HEADING_KALMAN, i) = heading[static_cast<std::size_t>(i)] * 40;
  expect_pixels_of_per_event_drawing(0, "as loaded");
  const std::int64_t builds = app->display.kalman_difference.builds(), updates = app->display.kalman_difference.range_updates();
  at(CH_HEADING_KALMAN, 54321) = 179 * 4096;  // a spike
  for (auto& v : app->store.channel_range(CH_ACC_X, 100, 20000)) v += 3000;  // not a source of the difference
  expect_pixels_of_per_event_drawing(0, "one heading written");
  EXPECT_EQ(app->display.kalman_difference.builds(), builds);
  EXPECT_EQ(app->display.kalman_difference.range_updates(), updates + 1);
}

// A rotation or an offset of a range of events, written through the store's range writes, is
// drawn from envelopes brought up to date over that range only, at every zoom.
TEST_F(EnvelopePainterTest, RangesRewrittenInPlaceAreDrawnWithTheirNewValuesWithoutMakingEnvelopesAgain) {
  const std::int64_t n = 400000;
  two_traces(n);
  struct Case {
    const char* what;
    std::int64_t step, first, last, view_l, view_r;
  };
  for (const Case c : {Case{"rotated", 0, 5000, 205000, 0, n - 1}, Case{"offset", 0, 130000, 130063, 0, n - 1},
                       Case{"rotated, zoomed in", 0, 777, 900, 700, 899},
                       Case{"offset, one event per pixel", 0, 200100, 200300, 200000, 200199},
                       Case{"rotated, undersampled", 3, 0, 150000, 0, n - 1},
                       Case{"offset, undersampled, zoomed", 3, 333333, 333999, 200000, 399999},
                       Case{"offset, undersampled with step 1", 1, 399000, n - 1, 0, n - 1}}) {
    view(c.view_l, c.view_r);
    expect_pixels_of_per_event_drawing(c.step, std::string(c.what) + ", before");
    const std::int64_t builds = app->display.envelopes.builds();
    if (std::string_view(c.what).starts_with("rotated")) {
      rotate(c.first, c.last);
    } else {
      for (auto& v : app->store.channel_range(CH_ACC_X, c.first, c.last)) v += 3000;
      app->store.channel_range(CH_ACC_X, c.first, c.last)[0] = 20000;  // a spike at its first event
    }
    expect_pixels_of_per_event_drawing(c.step, c.what);
    EXPECT_EQ(app->display.envelopes.builds(), builds) << c.what;
  }
}

}  // namespace
}  // namespace trevant
