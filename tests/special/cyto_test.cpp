// Cytometry kernels on small fixtures and plain vectors: reading traces (CR LF and LF, damaged
// lines), the cell count, the models' derived values and damaged model folders, the per-cell
// records, the match file, the match map by pixels and the graph arithmetic.
#include "special/cyto.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <opencv2/core.hpp>
#include <random>

#include "support/cyto_files.h"
#include "support/temp_dir.h"

namespace trevant {
namespace {

using test::CytoRow;

struct Columns {
  explicit Columns(std::size_t n) : c{std::vector<std::int32_t>(n), std::vector<std::int32_t>(n), std::vector<std::int32_t>(n), std::vector<std::int32_t>(n)} {}
  std::array<std::span<std::int32_t>, 4> spans() { return {c[0], c[1], c[2], c[3]}; }
  std::array<std::vector<std::int32_t>, 4> c;
};

std::vector<CytoRow> sample_rows(int n) {
  std::vector<CytoRow> rows;
  for (int i = 0; i < n; ++i) rows.push_back({i, -i * 3, 100000 + i, i % 7 - 3});
  return rows;
}

// ---- reading ----

TEST(CytoTrace, CrLfAndLfTracesReadTheSameColumns) {
  test::TempDir dir;
  for (const bool crlf : {true, false}) {
    const auto p = dir.path() / (crlf ? "a.cyt" : "b.cyt");
    const auto rows = sample_rows(25000);
    const std::uint64_t start = test::write_cyto_trace(p, rows, crlf);
    Columns out(25000);
    std::vector<std::int64_t> progress;
    // The header analysis' start lies two bytes past the title line's end (CR LF) or inside the
    // first data line (LF): the reader starts at the line after the title either way.
    const auto r = read_cyto_trace(p, start - 2, 25000, out.spans(), [&](std::int64_t i) { progress.push_back(i); });
    ASSERT_TRUE(r.error.empty()) << r.error;
    EXPECT_EQ(r.events, 25000);
    for (int i : {0, 1, 9999, 24999})
      for (int k = 0; k < 4; ++k) EXPECT_EQ(out.c[k][i], rows[i][k]) << "line " << i << " column " << k;
    EXPECT_EQ(progress, (std::vector<std::int64_t>{10000, 20000}));
  }
}

TEST(CytoTrace, ReadingStopsAtTheEventsAskedFor) {
  test::TempDir dir;
  const auto p = dir.path() / "a.cyt";
  const std::uint64_t start = test::write_cyto_trace(p, sample_rows(10), true);
  Columns out(10);
  EXPECT_EQ(read_cyto_trace(p, start - 2, 4, out.spans()).events, 4);
  EXPECT_EQ(out.c[0][4], 0);
}

struct BadTrace {
  const char* name;
  const char* line;
};

class BadTraces : public testing::TestWithParam<BadTrace> {};

// A damaged line must end the read with a message naming it, never a crash or a silent 0.
TEST_P(BadTraces, AreRefusedWithTheLineNamed) {
  test::TempDir dir;
  const auto p = dir.path() / "bad.cyt";
  std::string text = test::cyto_trace_text(sample_rows(3), false);
  text += std::string(GetParam().line) + "\n1\t2\t3\t4\n";
  std::ofstream(p, std::ios::binary) << text;
  Columns out(10);
  const auto r = read_cyto_trace(p, text.find("Ch3") + 3, 10, out.spans());
  EXPECT_NE(r.error.find("Line 4"), std::string::npos) << r.error;
  EXPECT_EQ(r.events, 3);
}

INSTANTIATE_TEST_SUITE_P(Cyto, BadTraces,
                         testing::Values(BadTrace{"short_line", "1\t2\t3"}, BadTrace{"empty_line", ""},
                                         BadTrace{"text_field", "1\tabc\t3\t4"},
                                         BadTrace{"number_then_text", "1\t2x\t3\t4"},
                                         BadTrace{"huge_number", "1\t2\t99999999999\t4"},
                                         BadTrace{"real_number", "1\t2.5\t3\t4"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CytoTrace, AMissingFileIsNamed) {
  Columns out(4);
  EXPECT_NE(read_cyto_trace("/nonexistent/x.cyt", 0, 4, out.spans()).error.find("x.cyt"), std::string::npos);
}

// ---- the cell count ----

struct Counted {
  std::vector<std::int32_t> hits;
  std::array<std::vector<std::int32_t>, kCellRows> rows;
  CellCountResult r;
};

// Values are given in units of the threshold (v div 4096).
Counted count(const std::vector<int>& v, CellCountSettings s) {
  std::vector<std::int32_t> signal;
  for (int x : v) signal.push_back(x * 4096);
  Counted c;
  c.hits.assign(v.size(), 7);
  CellTable t;
  for (std::size_t r = 0; r < kCellRows; ++r) {
    c.rows[r].assign(v.size(), -1);
    t[r] = c.rows[r];
  }
  c.r = count_cells(signal, s, c.hits, t);
  return c;
}

TEST(CellCount, KnownPulsesGiveKnownCellRows) {
  CellCountSettings s{2, 2, 1};
  //                   0  1  2  3  4  5  6  7  8  9 10 11 12
  const auto c = count({0, 3, 5, 4, 0, 0, 0, 9, 1, 0, 0, 0, 0}, s);
  ASSERT_EQ(c.r.cells, 2);
  EXPECT_FALSE(c.r.too_many);
  // Cell 1: events 1-3, peak 5, area 12; cell 2: event 7 alone, peak 9, area 9.
  const std::array<std::int32_t, 5> one{1, 3, 3, 5, 12}, two{7, 7, 1, 9, 9};
  for (std::size_t r = 0; r < kCellRows; ++r) {
    EXPECT_EQ(c.rows[r][1], one[r]) << "row " << r;
    EXPECT_EQ(c.rows[r][2], two[r]) << "row " << r;
  }
  EXPECT_EQ(c.hits, (std::vector<std::int32_t>{0, 1, 1, 1, 0, 0, 0, 1, 0, 0, 0, 0, 0}));
}

TEST(CellCount, NoCrossingGivesNoCellsAndAnAllZeroFlag) {
  const auto c = count({0, 1, 2, 2, -5, 1}, {});
  EXPECT_EQ(c.r.cells, 0);
  EXPECT_EQ(c.hits, std::vector<std::int32_t>(6, 0));
}

TEST(CellCount, StopsAtTwoBelowTheEventCount) {
  // Every other event opens a cell: 10 events allow 8 cells.
  const auto c = count({3, 0, 3, 0, 3, 0, 3, 0, 3, 0, 3, 0, 3, 0, 3, 0, 3, 0, 3, 0}, {2, 2, 0});
  EXPECT_EQ(c.r.cells, 10);
  const auto d = count({3, 0, 3, 0, 3, 0, 3, 0, 3, 3}, {2, 2, 0});
  EXPECT_EQ(d.r.cells, 5);
  // Between the thresholds every event opens and closes a cell of its own: 10 events, 8 cells.
  const auto e = count(std::vector<int>(10, 3), {2, 5, -1});
  EXPECT_TRUE(e.r.too_many);
  EXPECT_EQ(e.r.cells, 8);
  EXPECT_EQ(e.hits, (std::vector<std::int32_t>{1, 1, 1, 1, 1, 1, 1, 1, 0, 0}));
}

// The last event above start was kept from the previous cell: a cell opening below the stop
// threshold closed at once with a negative width.
TEST(CellCount, ACellOpeningBelowTheStopThresholdDoesNotTakeTheLastCellsEnd) {
  const auto c = count({3, 0, 0, 0, 0, 0, 3, 3, 0}, {2, 5, 1});
  ASSERT_EQ(c.r.cells, 2);
  EXPECT_EQ(c.rows[0][2], 6);
  EXPECT_EQ(c.rows[1][2], 7);
  EXPECT_EQ(c.rows[2][2], 2);
}

// A cell still open at the end kept stale rows from an earlier count.
TEST(CellCount, ACellOpenAtTheEndIsClosedAtItsLastEventAboveStart) {
  const auto c = count({0, 4, 6, 1, 0}, {2, 2, 100});
  ASSERT_EQ(c.r.cells, 1);
  const std::array<std::int32_t, 5> one{1, 2, 2, 6, 10};
  for (std::size_t r = 0; r < kCellRows; ++r) EXPECT_EQ(c.rows[r][1], one[r]) << "row " << r;
  EXPECT_EQ(c.hits, (std::vector<std::int32_t>{0, 1, 1, 0, 0}));
}

TEST(CellCount, ATraceTooShortForACellCountsNone) {
  const auto c = count({9}, {});
  EXPECT_EQ(c.r.cells, 0);
  EXPECT_TRUE(c.r.too_many);
}

// The rule event by event, as the count states it: the reference for the blocked scan.
CellCountResult count_cells_reference(std::span<const std::int32_t> signal, const CellCountSettings& s,
                                      std::vector<std::int32_t>& hits, std::array<std::vector<std::int32_t>, 5>& rows) {
  CellCountResult r;
  const auto n = static_cast<std::int64_t>(signal.size());
  hits.assign(signal.size(), 0);
  for (auto& row : rows) row.assign(signal.size(), -1);
  bool in = false;
  std::int64_t first = 0, last = 0;
  const auto close = [&] {
    std::int64_t peak = 0, area = 0;
    for (std::int64_t k = first; k <= last; ++k) {
      const std::int32_t v = signal[static_cast<std::size_t>(k)] / 4096;
      peak = std::max<std::int64_t>(peak, v);
      if (v > s.start_threshold) area += v;
      hits[static_cast<std::size_t>(k)] = 1;
    }
    const std::array<std::int64_t, 5> vals{first, last, last - first + 1, peak, area};
    for (std::size_t q = 0; q < 5; ++q) rows[q][static_cast<std::size_t>(r.cells)] = static_cast<std::int32_t>(vals[q]);
    in = false;
  };
  for (std::int64_t i = 0; i < n; ++i) {
    const std::int32_t v = signal[static_cast<std::size_t>(i)] / 4096;
    if (!in && v > s.start_threshold) {
      if (r.cells >= n - 2) {
        r.too_many = true;
        break;
      }
      in = true;
      ++r.cells;
      first = last = i;
    }
    if (in && i - last > s.max_gap && v < s.stop_threshold) {
      close();
      continue;
    }
    if (in && v > s.start_threshold) last = i;
  }
  if (in) close();
  return r;
}

TEST(CellCount, TheBlockedScanEqualsTheRuleEventByEvent) {
  std::mt19937 gen(11);
  for (const CellCountSettings s : {CellCountSettings{2, 2, 150}, CellCountSettings{2, 5, 3}, CellCountSettings{0, 1, 0},
                                    CellCountSettings{-1, 100, -1}, CellCountSettings{3, 1, 40},
                                    CellCountSettings{600000, 2, 5}, CellCountSettings{-600000, -600000, 5}}) {
    // Quiet stretches with bursts, so that both the skipped blocks and the event-by-event parts run.
    std::vector<std::int32_t> signal(5000);
    std::uniform_int_distribution<int> burst(0, 99), level(-3 * 4096, 8 * 4096);
    for (std::size_t i = 0; i < signal.size(); ++i) signal[i] = burst(gen) < 4 ? level(gen) : 4096;
    std::vector<std::int32_t> ref_hits;
    std::array<std::vector<std::int32_t>, 5> ref_rows;
    const auto ref = count_cells_reference(signal, s, ref_hits, ref_rows);
    std::vector<std::int32_t> hits(signal.size(), 7);
    std::array<std::vector<std::int32_t>, 5> rows;
    CellTable t;
    for (std::size_t q = 0; q < 5; ++q) {
      rows[q].assign(signal.size(), -1);
      t[q] = rows[q];
    }
    const auto got = count_cells(signal, s, hits, t);
    EXPECT_EQ(got.cells, ref.cells);
    EXPECT_EQ(got.too_many, ref.too_many);
    EXPECT_EQ(hits, ref_hits);
    EXPECT_EQ(rows, ref_rows);
  }
}

// ---- models ----

// Model m: sample k = m + k, except sample 15 = m + 40 and sample 5 = m - 10 (the smallest).
double model_value(int m, int k) {
  if (k == 15) return m + 40;
  if (k == 5) return m - 10;
  return m + k;
}

TEST(CytoModels, DerivedValuesEqualHandComputedOnes) {
  test::TempDir dir;
  test::write_cyto_models(dir.path(), model_value);
  std::string error;
  const auto m = read_cyto_models(dir.path(), &error);
  ASSERT_TRUE(m) << error;
  // Triple models: m = model - 10, f = model, c = model + 40: |c-f| / |f-m| = 4, |c-m| = 50.
  EXPECT_DOUBLE_EQ(m->max_triple_ratio, 50);
  EXPECT_EQ(m->max_peak_minus_base, 40);
  const double* d = &m->dip_peak[6 * 20];
  EXPECT_DOUBLE_EQ(d[0], 10);
  EXPECT_DOUBLE_EQ(d[1], 20);
  EXPECT_DOUBLE_EQ(d[2], 60);
  EXPECT_DOUBLE_EQ(d[3], 4);
  EXPECT_DOUBLE_EQ(d[4], 1);
  EXPECT_DOUBLE_EQ(d[5], 5);
  // Single dips: [0] = |m - f| = 10, [1] = f; the largest |[0] - [1]| is |10 - 185| = 175.
  EXPECT_DOUBLE_EQ(m->single_dip_max, 175);
  const double* s = &m->dip_peak[6 * 150];
  EXPECT_DOUBLE_EQ(s[0], 10);
  EXPECT_DOUBLE_EQ(s[1], 150);
  EXPECT_DOUBLE_EQ(s[5], 10.0 / 175);
  for (int j = 0; j < 6; ++j) EXPECT_EQ(m->dip_peak[6 * 200 + j], 0);
  const std::string csv = cyto_model_csv(*m);
  EXPECT_EQ(csv.substr(0, csv.find('\n')),
            "Row,Lateral position,first peak or dip,baseline,central peak,ratio of central to side dip or dip to "
            "central max,(peak-dip) / max triple,triple peak or dip / max peak_minus_base");
  EXPECT_NE(csv.find("\nz0,20,10,20,60,4,1,5\n"), std::string::npos);
  EXPECT_NE(csv.find("\nz6,30,0,0,0,0,0,0\n"), std::string::npos);
}

// Flat models divided by |f - m| = 0 and wrote inf and NaN into the model file.
TEST(CytoModels, ZeroDenominatorsGiveZero) {
  CytoModels m;
  m.data.assign(kCytoModels * kCytoModelSamples, 5.0);
  derive_cyto_model_values(m);
  for (const double v : m.dip_peak) EXPECT_TRUE(std::isfinite(v));
  EXPECT_EQ(m.dip_peak[3], 0);
  EXPECT_EQ(m.dip_peak[6 * 150 + 5], 0);
  EXPECT_EQ(cyto_model_csv(m).find("nan"), std::string::npos);
}

struct BadModels {
  const char* name;
  const char* content;  // written over z_3/7.dat; null: the file is removed
};

class BadModelFolders : public testing::TestWithParam<BadModels> {};

TEST_P(BadModelFolders, AreRefusedWithTheFileNamed) {
  test::TempDir dir;
  test::write_cyto_models(dir.path(), model_value);
  const auto bad = dir.path() / "z_3" / "7.dat";
  if (GetParam().content) std::ofstream(bad, std::ios::binary) << GetParam().content;
  else std::filesystem::remove(bad);
  std::string error;
  EXPECT_FALSE(read_cyto_models(dir.path(), &error));
  EXPECT_NE(error.find((std::filesystem::path("z_3") / "7.dat").string()), std::string::npos) << error;
}

INSTANTIATE_TEST_SUITE_P(Cyto, BadModelFolders,
                         testing::Values(BadModels{"missing_file", nullptr}, BadModels{"short_file", "1\n2\n3\n"},
                                         BadModels{"text_in_file", "1\nabc\n3\n"}, BadModels{"empty_file", ""}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- records, match file, map ----

TEST(CytoMatch, NoCellsGiveAHeaderOnlyFile) {
  EXPECT_EQ(cyto_match_csv({}),
            "Cell number,Negative?,XCORR,Width,Height_n,Area,Turning points,Cell start,Cell stop,TP1x,TP1y,TP2x,TP2y,"
            "TP3x,TP3y,FWHM1,FWHM2,FWHM3,FWHM4,\n");
}

TEST(CytoMatch, RecordsCarryTheCellsTurningPointsAndBestModel) {
  // Cell 1 over events 2-8: a dip, a peak, a dip (a triple); cell 2 over 10-12: one dip.
  std::vector<std::int32_t> signal{0, 0, 50, 10, 30, 90, 30, 5, 40, 0, 60, 20, 60, 0};
  std::array<std::vector<std::int32_t>, kCellRows> rows;
  CellTable t;
  for (std::size_t r = 0; r < kCellRows; ++r) {
    rows[r].assign(signal.size(), 0);
    t[r] = rows[r];
  }
  const std::array<std::int32_t, 5> one{2, 8, 7, 90, 300}, two{10, 12, 3, 60, 140};
  for (std::size_t r = 0; r < kCellRows; ++r) {
    rows[r][1] = one[r];
    rows[r][2] = two[r];
  }
  CytoModels m;
  m.data.assign(kCytoModels * kCytoModelSamples, 0.0);
  // Model 40 follows cell 1's shape closely; every other model is flat.
  for (int k = 0; k < kCytoModelSamples; ++k) m.data[40 * 31 + k] = std::abs(k - 15) < 5 ? 10 : 0;
  const auto rec = cyto_cell_records(signal, t, 2, 10, m);
  ASSERT_EQ(rec.size(), 2u * kCytoRecordValues);
  EXPECT_EQ(rec[kCfKind], kCytoTriple);
  EXPECT_EQ(rec[kCfWidth], 7);
  EXPECT_EQ(rec[kCfHeight], 9);
  EXPECT_EQ(rec[kCfStart], 2);
  EXPECT_EQ(rec[kCfStop], 8);
  EXPECT_EQ(rec[kCfTp1x], 3);      // dip at event 3
  EXPECT_EQ(rec[kCfTp1x + 2], 5);  // peak at event 5
  EXPECT_EQ(rec[kCfTp1x + 4], 7);  // dip at event 7
  EXPECT_EQ(cyto_best_model(rec), 40);
  EXPECT_GT(rec[kCytoScoreStart + 40], 0.5);
  EXPECT_EQ(rec[kCytoScoreStart + 41], 0);  // a flat model scores 0
  EXPECT_EQ(rec[kCytoRecordValues + kCfKind], kCytoSingleDip);
  EXPECT_EQ(rec[kCytoRecordValues + kCfTp1x], 11);
  const std::string csv = cyto_match_csv(rec);
  EXPECT_NE(csv.find("\n1,0,0,7,9,300,3,2,8,3,"), std::string::npos);
  EXPECT_NE(csv.find("\n2,0,0,3,"), std::string::npos);
}

TEST(CytoMatchMap, DrawsRowsFromY90AndHoldsColoursTo255) {
  cv::Mat overlay(220, 640, CV_8UC3, cv::Scalar(9, 9, 9));
  std::vector<double> rec(kCytoRecordValues, 0.0);
  rec[kCytoScoreStart + 0] = 1.0;                   // row 0, column 0: full blue
  rec[kCytoScoreStart + 31 * 5 + 30] = 0.4;         // row 5, column 30
  rec[kCytoScoreStart + 31 * 2 + 3] = 7.0;          // beyond 1: held to 255
  rec[kCytoScoreStart + 31 * 3 + 3] = std::nan("");  // NaN: black
  MatchMapSettings s;
  s.grid_level = 77;
  draw_cyto_match_map(overlay, rec, s);
  const auto px = [&](int x, int y) { return overlay.at<cv::Vec3b>(y, x); };
  EXPECT_EQ(px(10, 200), cv::Vec3b(255, 0, 0));    // row 0 at y 191-210
  EXPECT_EQ(px(610, 100), cv::Vec3b(102, 0, 0));   // row 5 at y 91-110
  EXPECT_EQ(px(70, 160), cv::Vec3b(255, 0, 0));    // row 2, column 3
  EXPECT_EQ(px(70, 140), cv::Vec3b(0, 0, 0));      // row 3, column 3
  EXPECT_EQ(px(0, 100), cv::Vec3b(50, 0, 0));     // outlined from y = 90, not from 140
  EXPECT_EQ(px(5, 90), cv::Vec3b(77, 77, 77));     // grid
  EXPECT_EQ(px(630, 100), cv::Vec3b(9, 9, 9));     // outside the map
  EXPECT_EQ(px(10, 80), cv::Vec3b(9, 9, 9));
}

// A single-dip record whose scores are all equal divided by max - min = 0.
TEST(CytoMatchMap, NormalisedSingleDipsOfOneValueDrawBlack) {
  cv::Mat overlay(220, 640, CV_8UC3, cv::Scalar(0, 0, 0));
  std::vector<double> rec(kCytoRecordValues, 0.4);
  rec[kCfKind] = kCytoSingleDip;
  MatchMapSettings s;
  s.normalise_single_dips = true;
  const auto r = draw_cyto_match_map(overlay, rec, s);
  EXPECT_EQ(r.min, r.max);
  EXPECT_EQ(overlay.at<cv::Vec3b>(200, 10), cv::Vec3b(0, 0, 0));
}

// ---- graphs ----

TEST(CytoGraph, RowArithmetic) {
  std::vector<double> rec(kCytoRecordValues, 0.0);
  rec[kCfLag] = 20;    // pulses
  rec[kCfWidth] = 50;  // pulses
  rec[kCfKind] = kCytoTriple;
  rec[kCfStart] = 1234;
  rec[kCytoScoreStart + 70] = 0.9;  // model 70: row 2, position 8
  CytoGraphSettings s{30, 10e-6};
  const auto row = cyto_graph_row(rec, s);
  ASSERT_TRUE(row);
  // velocity = (30 / 1000) / (20 x 100 / 10^6) = 15 mm/s; width = (50 x 0.015 x 10^-4 - 10^-5) x 10^6 = 65 um.
  EXPECT_DOUBLE_EQ((*row)[3], 15);
  EXPECT_NEAR((*row)[2], 65, 1e-9);
  EXPECT_EQ((*row)[0], 1234);
  EXPECT_EQ((*row)[4], 20);
  EXPECT_EQ((*row)[5], 2);
  EXPECT_EQ((*row)[6], 8);
}

// A lag of 0 divided by zero and put inf into the graph file and the dots.
TEST(CytoGraph, ARecordWithoutALagGivesNoRow) {
  std::vector<double> rec(kCytoRecordValues, 0.0);
  EXPECT_FALSE(cyto_graph_row(rec, {}));
}

TEST(CytoGraph, NoRowsDrawOnlyTheAxes) {
  cv::Mat image;
  draw_cyto_graph(image, {}, 0, 2, 4);
  ASSERT_EQ(image.cols, 600);
  ASSERT_EQ(image.rows, 500);
  EXPECT_EQ(image.at<cv::Vec3b>(300, 20), cv::Vec3b(0, 255, 0));
  EXPECT_EQ(image.at<cv::Vec3b>(480, 300), cv::Vec3b(0, 255, 0));
  int red = 0;
  for (int y = 0; y < image.rows; ++y)
    for (int x = 0; x < image.cols; ++x)
      if (image.at<cv::Vec3b>(y, x) == cv::Vec3b(0, 0, 255)) ++red;
  EXPECT_EQ(red, 0);
  std::vector<CytoGraphRow> rows{{1, {0, 3, 10, 5, 1, 0, 0}}, {2, {100, 3, 30, 5, 1, 0, 0}}};
  draw_cyto_graph(image, rows, 0, 2, 4);
  EXPECT_EQ(image.at<cv::Vec3b>(478, 22), cv::Vec3b(0, 0, 255));  // (min, min)
  EXPECT_EQ(image.at<cv::Vec3b>(20, 590), cv::Vec3b(0, 0, 255));  // (max, max)
  EXPECT_EQ(cyto_graph_csv(rows), "Cell count,Time,Turning points,Actual width um,Velocity mm/s,Lag (pulses),Row (Z),"
                                  "Position (X)\n1,0,3,10,5,1,0,0,\n2,100,3,30,5,1,0,0,\n");
}

}  // namespace
}  // namespace trevant
