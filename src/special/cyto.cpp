/*
 * Reads a trace of TAB-separated whole-number columns into spans the caller sizes, then finds
 * cells in a signal column as runs above a start threshold. Each cell becomes a record of width,
 * height, area, turning points and correlation scores against model shapes read from a folder of
 * files. count_cells fills the cell table that cyto_cell_records reads: rows first, last, width,
 * peak, area, with cells numbered from 1. read_cyto_models loads the samples and derives per-model
 * values. The records feed the match CSV, the match map, and graph rows that draw_cyto_graph plots
 * and cyto_graph_csv writes.
 */
#include "special/cyto.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <limits>
#include <memory>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include "platform/text.h"

namespace trevant {
namespace {

// A line longer than this 4 MiB buffer is reported as an error. Progress is reported every 10,000
// events.
constexpr std::size_t kReadBuffer = std::size_t{1} << 22;
constexpr std::int64_t kProgressLines = 10000;

// Spaces and carriage returns around a number are skipped, so lines ending in CR LF parse too.
bool blank(char c) { return c == ' ' || c == '\r'; }

// One line of the trace (without its '\n') into event i of the columns; false when it does not
// hold four whole numbers within the int32 range.
bool parse_trace_line(const char* p, const char* end, std::int64_t i,
                      const std::array<std::span<std::int32_t>, kCytoColumns>& columns) {
  // Columns are written as they parse, so a line that fails part way leaves its earlier columns of
  // event i written. std::from_chars rejects a value outside int32 with an error code, so
  // "2147483648" fails the line.
  for (int k = 0; k < kCytoColumns; ++k) {
    while (p < end && blank(*p)) ++p;
    std::int32_t v = 0;
    const auto [q, ec] = std::from_chars(p, end, v);
    if (ec != std::errc{}) return false;
    p = q;
    while (p < end && blank(*p)) ++p;
    if (k < kCytoColumns - 1) {
      if (p == end || *p != '\t') return false;
      ++p;
    } else if (p != end && *p != '\t') {
      return false;  // "12abc": not a number; further columns after a TAB are not read
    }
    columns[static_cast<std::size_t>(k)][static_cast<std::size_t>(i)] = v;
  }
  return true;
}

// Holds 64-bit counts to the int32 table: an area of 3,000,000,000 is stored as 2147483647.
std::int32_t held_i32(std::int64_t v) {
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, std::numeric_limits<std::int32_t>::min(),
                                                            std::numeric_limits<std::int32_t>::max()));
}

// Samples are stored model after model, kCytoModelSamples each.
double model_sample(const CytoModels& m, int model, int k) {
  return m.data[static_cast<std::size_t>(model * kCytoModelSamples + k)];
}

// The correlation of two shapes of equal length held to 0 .. 1; 0 when either is flat.
double shape_score(std::span<const double> a, std::span<const double> b) {
  // This is Pearson's correlation over the shorter length, with negative correlation held to 0.
  // For {1,2,3} against {2,4,6} it gives 1; against {3,2,1} it gives -1, stored as 0.
  const std::size_t n = std::min(a.size(), b.size());
  if (n < 2) return 0;
  double ma = 0, mb = 0;
  for (std::size_t i = 0; i < n; ++i) {
    ma += a[i];
    mb += b[i];
  }
  ma /= static_cast<double>(n);
  mb /= static_cast<double>(n);
  double sab = 0, saa = 0, sbb = 0;
  for (std::size_t i = 0; i < n; ++i) {
    sab += (a[i] - ma) * (b[i] - mb);
    saa += (a[i] - ma) * (a[i] - ma);
    sbb += (b[i] - mb) * (b[i] - mb);
  }
  // The negated tests also catch NaN sums, not only zero spread.
  if (!(saa > 0) || !(sbb > 0)) return 0;
  const double r = sab / std::sqrt(saa * sbb);
  return std::isfinite(r) ? std::clamp(r, 0.0, 1.0) : 0.0;
}

std::string csv_value(double v) { return platform::format_general(v, 10); }

}  // namespace

// ---- the trace ----

CytoReadResult read_cyto_trace(const std::filesystem::path& path, std::uint64_t title_end, std::int64_t max_events,
                               const std::array<std::span<std::int32_t>, kCytoColumns>& columns,
                               const std::function<void(std::int64_t)>& progress) {
  CytoReadResult r;
  // The count is held to max_events and to every column's size, so writes never pass a span's end;
  // a negative max_events reads nothing.
  std::int64_t limit = std::max<std::int64_t>(max_events, 0);
  for (const auto& c : columns) limit = std::min<std::int64_t>(limit, static_cast<std::int64_t>(c.size()));
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> f(std::fopen(path.c_str(), "rb"), &std::fclose);
  if (!f) {
    r.error = std::string("Unable to read ") + path.string();
    return r;
  }
  // std::fseek takes a long, so an offset beyond long's range is refused before the cast.
  if (title_end > static_cast<std::uint64_t>(std::numeric_limits<long>::max()) ||
      std::fseek(f.get(), static_cast<long>(title_end), SEEK_SET) != 0) {
    r.error = std::string("The trace's column titles lie beyond the end of ") + path.string();
    return r;
  }
  std::vector<char> buf(kReadBuffer);
  std::size_t have = 0;
  bool eof = false, in_title = true;
  std::int64_t n = 0;
  while (n < limit) {
    if (!eof) {
      // Each read appends after the kept partial line (have bytes); a read of nothing marks the
      // end of the file.
      const std::size_t got = std::fread(buf.data() + have, 1, buf.size() - have, f.get());
      if (got == 0) eof = true;
      have += got;
    }
    const char* p = buf.data();
    const char* const end = p + have;
    // The data begin after the first newline at or after title_end. If a full buffer holds none,
    // it is dropped and reading goes on; a file ending inside the title line gives zero events.
    if (in_title) {
      const auto* nl = static_cast<const char*>(std::memchr(p, '\n', have));
      if (!nl) {
        if (eof) break;
        have = 0;  // the rest of the title line
        continue;
      }
      p = nl + 1;
      in_title = false;
    }
    while (n < limit && p < end) {
      const auto* nl = static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(end - p)));
      // At the end of the file a last line without '\n' is parsed up to the end rather than
      // waiting for more.
      if (!nl && !eof) break;  // the line goes on in the next read
      const char* le = nl ? nl : end;
      if (!parse_trace_line(p, le, n, columns)) {
        // The message gives the 1-based line number and at most 60 characters of the line. events
        // keeps the count of whole lines read before it.
        r.error = std::string("Line ") + std::to_string(n + 1) +
                  " of the trace does not hold four whole numbers separated by TABs (each between -2147483648 and "
                  "2147483647): " +
                  std::string(p, static_cast<std::size_t>(std::min<std::ptrdiff_t>(le - p, 60)));
        r.events = n;
        return r;
      }
      ++n;
      if (progress && n % kProgressLines == 0) progress(n);
      p = nl ? nl + 1 : end;
    }
    // tail is the unfinished line. If it fills the whole buffer, no newline came within
    // kReadBuffer bytes; otherwise it is moved to the front for the next read.
    const std::size_t tail = static_cast<std::size_t>(end - p);
    if (eof && (tail == 0 || n >= limit)) break;
    if (tail == buf.size()) {
      r.error = std::string("Line ") + std::to_string(n + 1) + " of the trace is too long to be a line of four numbers";
      r.events = n;
      return r;
    }
    std::memmove(buf.data(), p, tail);
    have = tail;
  }
  r.events = n;
  return r;
}

// ---- the cell count ----

CellCountResult count_cells(std::span<const std::int32_t> signal, const CellCountSettings& s,
                            std::span<std::int32_t> hits, const CellTable& table) {
  CellCountResult r;
  // Events are counted over the shorter of signal and hits; rows is the smallest table row, which
  // bounds the cell count.
  const auto n = static_cast<std::int64_t>(std::min(signal.size(), hits.size()));
  std::int64_t rows = n;
  for (const auto& row : table) rows = std::min<std::int64_t>(rows, static_cast<std::int64_t>(row.size()));
  bool in = false;
  std::int64_t first = 0, last = 0, peak = 0, area = 0;
  // Writes cell r.cells's table entries; index 0 is never written since numbering starts at 1. All
  // events first..last become hits, including gap events below start. For first = 100 and last =
  // 104 the width is 5.
  const auto close = [&] {
    const auto c = static_cast<std::size_t>(r.cells);
    table[0][c] = held_i32(first);
    table[1][c] = held_i32(last);
    table[2][c] = held_i32(last - first + 1);
    table[3][c] = held_i32(peak);
    table[4][c] = held_i32(area);
    std::fill(hits.begin() + first, hits.begin() + last + 1, 1);
    in = false;
  };
  // A stretch where nothing can happen but a value above start (outside a cell: opening one;
  // inside, within the gap after its last event above start: extending it) is passed over at
  // vector speed when it holds no such value (the flag cleared); the rest goes event by event.
  constexpr std::int64_t kBlock = 64;
  // v div 4096 > S (division toward zero) holds exactly for raw values >= above_start; held to the
  // int32 range, a value the bound lets through is still judged event by event.
  const std::int64_t t = static_cast<std::int64_t>(s.start_threshold) + 1;
  // The raw bound makes x >= above_start match v / kCytoSignalScale > S under truncation toward
  // zero. For S = 2, t = 3 and raw = 3 x scale. For S = -2, raw = -2 x scale + 1: that value
  // divides to -1 > -2, while -2 x scale divides to -2.
  const std::int64_t raw = t > 0 ? t * kCytoSignalScale : (t - 1) * kCytoSignalScale + 1;
  const auto above_start = static_cast<std::int32_t>(
      std::clamp<std::int64_t>(raw, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
  std::int64_t i = 0;
  bool stop = false;
  while (i < n && !stop) {
    const std::int64_t e = std::min(n, i + kBlock);
    // Inside a cell, events up to last + max_gap cannot close it, so only one above start matters
    // there. Outside a cell, the whole block is checked.
    const std::int64_t quiet = in ? std::clamp<std::int64_t>(last + s.max_gap + 1, i, e) : e;
    if (quiet > i) {
      int any = 0;
      const std::int32_t* x = signal.data() + i;
      if (quiet - i == kBlock) {  // a fixed count: the compiler vectorises it
        for (std::int64_t k = 0; k < kBlock; ++k) any |= static_cast<int>(x[k] >= above_start);
      } else {
        for (std::int64_t k = 0; k < quiet - i; ++k) any |= static_cast<int>(x[k] >= above_start);
      }
      if (any == 0) {
        // Skipped events get hit 0; close() later marks those that fall inside a cell.
        std::fill(hits.begin() + i, hits.begin() + quiet, 0);
        i = quiet;
        continue;
      }
    }
    for (; i < e; ++i) {
      // Each event is cleared first; only close() sets hits to 1.
      hits[static_cast<std::size_t>(i)] = 0;
      const std::int32_t v = signal[static_cast<std::size_t>(i)] / kCytoSignalScale;
      bool opened = false;
      if (!in && v > s.start_threshold) {
        // Cells are numbered from 1 and the table has one entry per event.
        if (r.cells >= std::min(n, rows) - 2) {
          r.too_many = true;
          stop = true;
          break;
        }
        in = true;
        ++r.cells;
        first = last = i;
        // The peak starts at no less than 0; the area starts with the opening value, which the
        // extension branch then skips.
        peak = std::max<std::int64_t>(v, 0);
        area = v;
        opened = true;
      }
      // A cell closes at the first event past the gap that is below stop. Events past the gap at
      // or above stop but not above start neither close nor extend it. The closing event is not
      // looked at again, so it cannot open a cell.
      if (in && i - last > s.max_gap && v < s.stop_threshold) {
        close();
        continue;
      }
      if (in && !opened && v > s.start_threshold) {
        last = i;
        peak = std::max<std::int64_t>(peak, v);
        area += v;
      }
    }
  }
  // After too_many, the events never scanned get hit 0.
  if (r.too_many) std::fill(hits.begin() + i, hits.begin() + n, 0);
  // A cell still open at the end closes at its last event above start.
  if (in) close();
  return r;
}

// ---- the models ----

std::optional<CytoModels> read_cyto_models(const std::filesystem::path& folder, std::string* error) {
  CytoModels m;
  m.data.assign(static_cast<std::size_t>(kCytoModels * kCytoModelSamples), 0.0);
  const auto fail = [&](const std::string& what) -> std::optional<CytoModels> {
    if (error) *error = what;
    return std::nullopt;
  };
  // Model z x kCytoModelPositions + p comes from folder/z_<z>/<p>.dat, one number per line. Lines
  // past kCytoModelSamples are ignored. A missing file, a short file or a bad line ends the whole
  // read with no models, and the message goes to *error when given.
  for (int z = 0; z < kCytoModelRows; ++z) {
    for (int p = 0; p < kCytoModelPositions; ++p) {
      const std::filesystem::path file = folder / (std::string("z_") + std::to_string(z)) / (std::to_string(p) + ".dat");
      std::ifstream in(file, std::ios::binary);
      if (!in) return fail(std::string("The model file ") + file.string() + " is missing or cannot be read");
      std::string line;
      const int model = z * kCytoModelPositions + p;
      for (int k = 0; k < kCytoModelSamples; ++k) {
        if (!std::getline(in, line))
          return fail(std::string("The model file ") + file.string() + std::string(" holds ") + std::to_string(k) + " of its " +
                      std::to_string(kCytoModelSamples) + " numbers");
        const std::optional<double> v = platform::parse_double(line);
        if (!v)
          return fail(std::string("Line ") + std::to_string(k + 1) + std::string(" of the model file ") + file.string() + " is not a number");
        m.data[static_cast<std::size_t>(model * kCytoModelSamples + k)] = *v;
      }
    }
  }
  // data_3d is only zeroed here; the derived values need the samples filled first.
  m.data_3d.assign(m.data.size(), 0.0);
  derive_cyto_model_values(m);
  return m;
}

void derive_cyto_model_values(CytoModels& m) {
  m.dip_peak.assign(static_cast<std::size_t>(kCytoModels * kCytoDerivedValues), 0.0);
  const auto d = [&m](int model, int j) -> double& {
    return m.dip_peak[static_cast<std::size_t>(model * kCytoDerivedValues + j)];
  };
  const auto smallest = [&m](int model) {
    double lo = model_sample(m, model, 0);
    for (int k = 1; k < kCytoModelSamples; ++k) lo = std::min(lo, model_sample(m, model, k));
    return lo;
  };
  const auto ratio = [](double a, double b) { return b != 0 ? a / b : 0.0; };
  m.max_triple_ratio = 0;
  double peak_minus_base = 0;
  // For each triple model, with f the first sample, c sample 15 and lo the smallest sample: 0 =
  // lo, 1 = f, 2 = c, 3 = |c - f| / |f - lo| and 5 = |c - lo| / |f - lo|. Value 4 is |c - lo|,
  // later divided by the largest such value. For f = 10, lo = 4 and c = 22, value 3 = 2 and value
  // 5 = 3. A zero divisor gives 0.
  for (int model = 0; model < kCytoTripleModels; ++model) {
    const double f = model_sample(m, model, 0), c = model_sample(m, model, 15), lo = smallest(model);
    const double fm = std::abs(f - lo);
    d(model, 0) = lo;
    d(model, 1) = f;
    d(model, 2) = c;
    d(model, 3) = ratio(std::abs(c - f), fm);
    d(model, 4) = std::abs(c - lo);
    d(model, 5) = ratio(std::abs(c - lo), fm);
    m.max_triple_ratio = std::max(m.max_triple_ratio, d(model, 4));
    peak_minus_base = std::max(peak_minus_base, c - f);
  }
  // The largest c - f over triple models, never below 0, capped at the int32 maximum.
  m.max_peak_minus_base = static_cast<std::int32_t>(std::min(peak_minus_base, 2147483647.0));
  for (int model = 0; model < kCytoTripleModels; ++model) d(model, 4) = ratio(d(model, 4), m.max_triple_ratio);
  // Single-dip models keep the dip depth |lo - f| and f; their values 2 to 4 stay 0, as do all
  // values of models from kCytoSingleDipEnd on.
  for (int model = kCytoTripleModels; model < kCytoSingleDipEnd; ++model) {
    const double f = model_sample(m, model, 0), lo = smallest(model);
    d(model, 0) = std::abs(lo - f);
    d(model, 1) = f;
  }
  // single_dip_max is the absolute value of the largest of triple model 0's value 0 - value 1 and
  // each single-dip model's |value 0 - value 1|; each single-dip model's value 5 is its depth over
  // it.
  double single = d(0, 0) - d(0, 1);
  for (int model = kCytoTripleModels; model < kCytoSingleDipEnd; ++model)
    single = std::max(single, std::abs(d(model, 0) - d(model, 1)));
  m.single_dip_max = std::abs(single);
  for (int model = kCytoTripleModels; model < kCytoSingleDipEnd; ++model)
    d(model, 5) = ratio(d(model, 0), m.single_dip_max);
}

std::string cyto_model_csv(const CytoModels& m) {
  std::string s =
      "Row,Lateral position,first peak or dip,baseline,central peak,ratio of central to side dip or dip to central "
      "max,(peak-dip) / max triple,triple peak or dip / max peak_minus_base\n";
  // One row per model, from z<row> and the position to the derived values. Models that derive
  // nothing print zeros.
  for (int model = 0; model < kCytoModels; ++model) {
    s += 'z';
    s += std::to_string(model / kCytoModelPositions);
    s += ',';
    s += std::to_string(model % kCytoModelPositions);
    for (int j = 0; j < kCytoDerivedValues; ++j) {
      s += ',';
      s += platform::format_general(m.dip_peak[static_cast<std::size_t>(model * kCytoDerivedValues + j)], 8);
    }
    s += '\n';
  }
  return s;
}

// ---- per-cell records ----

std::vector<double> cyto_cell_records(std::span<const std::int32_t> signal, const CellTable& table,
                                      std::int64_t cells, double max_triple, const CytoModels& models) {
  std::vector<double> out;
  const auto n = static_cast<std::int64_t>(signal.size());
  std::int64_t rows = n;
  for (const auto& row : table) rows = std::min<std::int64_t>(rows, static_cast<std::int64_t>(row.size()));
  // Cells are held to rows - 1 because the table is indexed from 1. Without a full model set, the
  // scores stay 0.
  cells = std::clamp<std::int64_t>(cells, 0, std::max<std::int64_t>(rows - 1, 0));
  const bool have_models = models.data.size() >= static_cast<std::size_t>(kCytoModels * kCytoModelSamples);
  out.reserve(static_cast<std::size_t>(cells) * kCytoRecordValues);
  std::vector<double> shape(kCytoModelSamples);
  std::vector<std::pair<std::int64_t, bool>> tps;  // turning points of a cell: event, is a minimum
  for (std::int64_t c = 1; c <= cells; ++c) {
    const auto cu = static_cast<std::size_t>(c);
    std::array<double, kCytoRecordValues> rec{};
    // The table's first and last are held inside the signal, with last never before first.
    const std::int64_t first = std::clamp<std::int64_t>(table[0][cu], 0, std::max<std::int64_t>(n - 1, 0));
    const std::int64_t last = std::clamp<std::int64_t>(table[1][cu], first, std::max<std::int64_t>(n - 1, 0));
    rec[kCfWidth] = table[2][cu];
    // The height is the table's peak over the caller's max_triple, or 0 when that is not positive.
    rec[kCfHeight] = max_triple > 0 ? table[3][cu] / max_triple : 0.0;
    rec[kCfArea] = table[4][cu];
    rec[kCfStart] = static_cast<double>(first);
    rec[kCfStop] = static_cast<double>(last);
    if (n > 0) {
      const auto at = [&](std::int64_t e) { return static_cast<double>(signal[static_cast<std::size_t>(e)]); };
      // Turning points: where the signal changes direction (flat stretches carry the direction on).
      tps.clear();
      int dir = 0;
      // For 5,3,3,6,4,7 the turning points are event 2 (minimum, the end of the flat pair), 3
      // (maximum) and 4 (minimum). That makes a triple with TP1..TP3 = (2,3), (3,6), (4,4).
      for (std::int64_t e = first + 1; e <= last; ++e) {
        const double step = at(e) - at(e - 1);
        const int now = step > 0 ? 1 : step < 0 ? -1 : 0;
        if (now == 0) continue;
        if (dir != 0 && now != dir) tps.emplace_back(e - 1, dir < 0);
        dir = now;
      }
      std::size_t k = 0;
      while (k < tps.size() && !tps[k].second) ++k;  // a triple starts with a dip
      if (tps.size() >= k + 3) {
        rec[kCfKind] = kCytoTriple;
        for (std::size_t j = 0; j < 3; ++j) {
          rec[kCfTp1x + 2 * j] = static_cast<double>(tps[k + j].first);
          rec[kCfTp1x + 2 * j + 1] = at(tps[k + j].first);
        }
      } else {
        rec[kCfKind] = kCytoSingleDip;
        std::int64_t lo = first;
        for (std::int64_t e = first; e <= last; ++e)
          if (at(e) < at(lo)) lo = e;
        rec[kCfTp1x] = static_cast<double>(lo);
        rec[kCfTp1x + 1] = at(lo);
      }
      // The cell's shape on 31 samples (linear between events) against each model.
      for (int j = 0; j < kCytoModelSamples; ++j) {
        // Samples are spaced evenly from first to last with linear interpolation; e1 is capped at
        // last, so the last sample is the last event's value. A one-event cell gives a flat shape
        // and all scores 0.
        const double x = static_cast<double>(first) +
                         static_cast<double>(last - first) * j / static_cast<double>(kCytoModelSamples - 1);
        const auto e0 = static_cast<std::int64_t>(std::floor(x));
        const std::int64_t e1 = std::min(e0 + 1, last);
        shape[static_cast<std::size_t>(j)] = at(e0) + (at(e1) - at(e0)) * (x - static_cast<double>(e0));
      }
      // Score of model m goes to kCytoScoreStart + m; when n is 0 the record keeps kind 0 and zero
      // scores.
      if (have_models)
        for (int model = 0; model < kCytoMatchedModels; ++model)
          rec[static_cast<std::size_t>(kCytoScoreStart + model)] = shape_score(
              shape, std::span<const double>(models.data).subspan(static_cast<std::size_t>(model * kCytoModelSamples),
                                                                  kCytoModelSamples));
    }
    out.insert(out.end(), rec.begin(), rec.end());
  }
  return out;
}

std::string cyto_match_csv(std::span<const double> records) {
  std::string s;
  for (const char* t : {"Cell number", "Negative?", "XCORR", "Width", "Height_n", "Area", "Turning points",
                        "Cell start", "Cell stop", "TP1x", "TP1y", "TP2x", "TP2y", "TP3x", "TP3y", "FWHM1", "FWHM2",
                        "FWHM3", "FWHM4"})
    s += std::string(t) + ",";
  s += "\n";
  // Record r is cell r + 1, and records of kind 0 are left out. Each line carries the first
  // kCytoMatchFileValues values, every value, like every title, followed by a comma.
  const std::size_t count = records.size() / kCytoRecordValues;
  for (std::size_t r = 0; r < count; ++r) {
    const auto rec = records.subspan(r * kCytoRecordValues, kCytoRecordValues);
    if (rec[kCfKind] == 0) continue;
    s += std::to_string(r + 1) + ",";
    for (int j = 0; j < kCytoMatchFileValues; ++j) s += csv_value(rec[static_cast<std::size_t>(j)]) + ",";
    s += "\n";
  }
  return s;
}

// ---- the match map ----

MatchMapRange draw_cyto_match_map(cv::Mat& overlay, std::span<const double> record, const MatchMapSettings& s) {
  MatchMapRange range;
  // The rows reach from y = 91 to 210: the whole band from y = 90 is cleared.
  cv::rectangle(overlay, cv::Point(0, 90), cv::Point(621, 211), cv::Scalar(0, 0, 0), cv::FILLED);
  cv::rectangle(overlay, cv::Point(0, 90), cv::Point(621, 211), cv::Scalar(50, 0, 0), 1);
  if (record.size() < static_cast<std::size_t>(kCytoRecordValues)) return range;
  constexpr int kSingleFirst = kCytoScoreStart + kCytoTripleModels, kSingleEnd = kCytoScoreStart + kCytoSingleDipEnd;
  // The returned range covers only the single-dip models' scores, even when the map is not
  // normalised.
  range.min = range.max = record[kSingleFirst];
  for (int k = kSingleFirst; k < kSingleEnd; ++k) {
    range.min = std::min(range.min, record[static_cast<std::size_t>(k)]);
    range.max = std::max(range.max, record[static_cast<std::size_t>(k)]);
  }
  const bool normalise = s.normalise_single_dips && record[kCfKind] == kCytoSingleDip;
  const double spread = range.max - range.min;
  for (int r = 0; r < 6; ++r) {
    for (int p = 0; p < kCytoModelPositions; ++p) {
      const double v = record[static_cast<std::size_t>(kCytoScoreStart + kCytoModelPositions * r + p)];
      // Normalised, a score at the range's minimum is black and one at its maximum full level;
      // otherwise a score of 1 gives level 255. NaN and out-of-range levels are held to 0 ... 255.
      double level = normalise ? (spread > 0 ? (v - range.min) / spread : 0.0) * 255.0 : v * 255.0;
      level = std::isfinite(level) ? std::clamp(level, 0.0, 255.0) : 0.0;
      // Row 0 is drawn lowest, at y 191 to 210; row 5 at 91 to 110. Positions run in 20-pixel
      // cells from x = 1.
      const int x = 1 + 20 * p, y = 191 - 20 * r;
      cv::rectangle(overlay, cv::Rect(x, y, 20, 20), cv::Scalar(level, 0, 0), cv::FILLED);
    }
  }
  const int g = std::clamp(s.grid_level, 0, 255);
  for (int y = 90; y <= 210; y += 20) cv::line(overlay, cv::Point(1, y), cv::Point(620, y), cv::Scalar(g, g, g));
  for (int x = 1; x <= 621; x += 20) cv::line(overlay, cv::Point(x, 90), cv::Point(x, 210), cv::Scalar(g, g, g));
  return range;
}

// ---- final graphs ----

int cyto_best_model(std::span<const double> record) {
  int best = 0;
  // The strict > keeps the lowest-numbered model on ties, so equal scores give model 0.
  for (int k = 1; k < kCytoMatchedModels; ++k)
    if (record[static_cast<std::size_t>(kCytoScoreStart + k)] > record[static_cast<std::size_t>(kCytoScoreStart + best)])
      best = k;
  return best;
}

std::optional<std::array<double, kCytoGraphValues>> cyto_graph_row(std::span<const double> record,
                                                                   const CytoGraphSettings& s) {
  if (record.size() < static_cast<std::size_t>(kCytoRecordValues)) return std::nullopt;
  const double lag = record[kCfLag];
  // A record whose lag is 0 or not finite gives no graph row.
  if (lag == 0 || !std::isfinite(lag)) return std::nullopt;
  // For laser_gap 200 and lag 20: 0.2 / 0.002 gives a velocity of 100. A width of 50 events with
  // beam_m 0 then gives 50 x 0.1 x 0.0001 x 1,000,000 = 500.
  const double velocity = (s.laser_gap / 1000.0) / (lag * 100.0 / 1000000.0);
  const double width = (record[kCfWidth] * (velocity / 1000.0) * 100.0 / 1000000.0 - s.beam_m) * 1000000.0;
  std::array<double, kCytoGraphValues> row{record[kCfStart], record[kCfKind], width, velocity, lag, 0.0, 0.0};
  if (record[kCfKind] == kCytoTriple) {
    const int k = cyto_best_model(record);
    // Only triples carry a best model, split into row k / kCytoModelPositions and position k %
    // kCytoModelPositions; single dips keep 0 and 0.
    row[5] = k / kCytoModelPositions;
    row[6] = k - kCytoModelPositions * (k / kCytoModelPositions);
  }
  return row;
}

std::string cyto_graph_axis_label(int column) {
  switch (column) {
    case 2: return "Width, um";
    case 3: return "Velocity, mm/s";
    case 5: return "Row (Z)";
    case 6: return "Position";
    // Columns 0, 1 and 4, and any other column, share the time label.
    default: return "Time, pulse count";
  }
}

std::string cyto_graph_csv(std::span<const CytoGraphRow> rows) {
  std::string s = "Cell count,Time,Turning points,Actual width um,Velocity mm/s,Lag (pulses),Row (Z),Position (X)\n";
  // Each line is the row's number, then every value, each followed by a comma.
  for (const CytoGraphRow& r : rows) {
    s += std::to_string(r.number) + ",";
    for (const double v : r.v) s += csv_value(v) + ",";
    s += "\n";
  }
  return s;
}

void draw_cyto_graph(cv::Mat& image, std::span<const CytoGraphRow> rows, int x_column, int y_column, int dot_size) {
  // The image is replaced by a new 600-by-500 black one, so any earlier content and size are lost.
  image = cv::Mat(500, 600, CV_8UC3, cv::Scalar(0, 0, 0));
  cv::line(image, cv::Point(20, 20), cv::Point(20, 480), cv::Scalar(0, 255, 0));
  cv::line(image, cv::Point(20, 480), cv::Point(590, 480), cv::Scalar(0, 255, 0));
  x_column = std::clamp(x_column, 0, kCytoGraphValues - 1);
  y_column = std::clamp(y_column, 0, kCytoGraphValues - 1);
  const auto extent = [&rows](int col) {
    std::pair<double, double> e{0, 0};
    // With no rows, both extents are 0 to 0.
    if (rows.empty()) return e;
    e = {rows.front().v[static_cast<std::size_t>(col)], rows.front().v[static_cast<std::size_t>(col)]};
    for (const auto& r : rows) {
      e.first = std::min(e.first, r.v[static_cast<std::size_t>(col)]);
      e.second = std::max(e.second, r.v[static_cast<std::size_t>(col)]);
    }
    return e;
  };
  const auto [xmin, xmax] = extent(x_column);
  const auto [ymin, ymax] = extent(y_column);
  const auto label = [](int col, double lo, double hi) {
    return cyto_graph_axis_label(col) + std::string(" (") + platform::format_shortest(lo) + std::string(" to ") + platform::format_shortest(hi) +
           ")";
  };
  const cv::Scalar white(255, 255, 255);
  cv::putText(image, label(x_column, xmin, xmax), cv::Point(200, 495), cv::FONT_HERSHEY_SIMPLEX, 0.4, white);
  cv::putText(image, label(y_column, ymin, ymax), cv::Point(10, 12), cv::FONT_HERSHEY_SIMPLEX, 0.4, white);
  // A column whose values are all equal gives fraction 0, putting every dot on that axis.
  const auto frac = [](double v, double lo, double hi) { return hi > lo ? (v - lo) / (hi - lo) : 0.0; };
  const int radius = std::max(dot_size / 2, 1);
  for (const auto& r : rows) {
    const double fx = frac(r.v[static_cast<std::size_t>(x_column)], xmin, xmax);
    const double fy = frac(r.v[static_cast<std::size_t>(y_column)], ymin, ymax);
    if (!std::isfinite(fx) || !std::isfinite(fy)) continue;
    // Dots fill x 22 to 590 and y 478 up to 20, red in OpenCV's usual BGR order, with radius half
    // the dot size but at least 1.
    cv::circle(image, cv::Point(static_cast<int>(22 + fx * 568), static_cast<int>(478 - fy * 458)), radius,
               cv::Scalar(0, 0, 255), cv::FILLED);
  }
}

}  // namespace trevant
