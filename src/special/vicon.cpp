#include "special/vicon.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <fstream>
#include <new>
#include <utility>
#include <vector>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include "platform/big_arrays.h"
#include "platform/decimal.h"
#include "platform/line_parts.h"
#include "platform/parallel.h"

namespace trevant {
namespace {

const cv::Scalar kRed(0, 0, 255), kGreen(0, 255, 0), kBlue(255, 0, 0);
const cv::Scalar& axis_colour(int a) { return a == 0 ? kRed : a == 1 ? kGreen : kBlue; }

bool skip_header(std::istream& in) {
  std::string line;
  for (int i = 0; i < kViconHeaderLines; ++i)
    if (!std::getline(in, line)) return false;
  return true;
}

// A frame line read into `out` (111 values): fields 0 and 1 skipped, the next 111 fields divided
// by 1000; a field that does not parse ends the line. The number of values read.
int parse_frame(std::string_view line, float* out) {
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  int field = 0, stored = 0;
  std::size_t at = 0;
  while (at <= line.size() && field < kViconValuesPerFrame + 2) {
    std::size_t end = line.find(',', at);
    if (end == std::string_view::npos) end = line.size();
    if (field >= 2) {
      std::string_view f = line.substr(at, end - at);
      while (!f.empty() && f.front() == ' ') f.remove_prefix(1);
      while (!f.empty() && f.back() == ' ') f.remove_suffix(1);
      double v = 0;
      if (!platform::plain_decimal(f.data(), f.data() + f.size(), v)) {
        const auto r = std::from_chars(f.data(), f.data() + f.size(), v);
        if (f.empty() || r.ec != std::errc() || r.ptr != f.data() + f.size() || !std::isfinite(v)) break;
      }
      out[stored++] = static_cast<float>(v / 1000.0);
    }
    ++field;
    at = end + 1;
  }
  return stored;
}

bool has_value(std::string_view line) {
  return line.find_first_not_of(" \t\r,") != std::string_view::npos;
}

// The frame lines of `text` (whole lines, the last one without its line end at the file's end),
// as getline gives them, into t from frame `from` on; lines without a value are no frame, and
// frames past t.frames are not read. Returns the next frame. The text is cut at line ends into
// parts (platform::line_parts): each part counts its frames on its thread, then reads them into
// their places.
std::int64_t read_frame_lines(std::string_view text, ViconTable& t, std::int64_t from) {
  const std::vector<std::size_t> cut = platform::line_parts(text);
  const std::size_t parts = cut.size() - 1;
  const auto for_each_line = [&text](std::size_t b, std::size_t e, auto&& fn) {
    while (b < e) {
      const std::size_t nl = text.find('\n', b);
      const std::size_t line_end = nl == std::string_view::npos || nl >= e ? e : nl;
      fn(text.substr(b, line_end - b));
      b = line_end + 1;
    }
  };
  std::vector<std::int64_t> first(parts + 1, 0);
  platform::run_parts(parts, [&](std::size_t p) {
    std::int64_t n = 0;
    for_each_line(cut[p], cut[p + 1], [&n](std::string_view line) { n += has_value(line) ? 1 : 0; });
    first[p + 1] = n;
  });
  first[0] = from;
  for (std::size_t p = 0; p < parts; ++p) first[p + 1] += first[p];
  platform::run_parts(parts, [&](std::size_t p) {
    std::int64_t f = first[p];
    if (f >= t.frames) return;
    for_each_line(cut[p], cut[p + 1], [&](std::string_view line) {
      if (f >= t.frames || !has_value(line)) return;
      parse_frame(line, t.data.data() + static_cast<std::size_t>(f) * kViconValuesPerFrame);
      ++f;
    });
  });
  return std::min(first[parts], t.frames);
}

int y_full(float v, const ViconRanges& r, int a, int h, int offset) {
  return h - static_cast<int>(v / r.span(a) * 100.0f + static_cast<float>(offset));
}

}  // namespace

const std::array<std::string_view, kViconMarkers>& vicon_marker_names() {
  static const std::array<std::string_view, kViconMarkers> names{
      "LFHD", "RFHD", "LBHD", "RBHD", "C7",   "T10",  "CLAV", "STRN", "RBAK", "LSHO", "LELB", "LWRA", "LWRB",
      "LFIN", "RSHO", "RELB", "RWRA", "RWRB", "RFIN", "LASI", "RASI", "LPSI", "RPSI", "LTHI", "LKNE", "LTIB",
      "LANK", "LHEE", "LTOE", "RTHI", "RKNE", "RTIB", "RANK", "RHEE", "RTOE", "COM",  "COMfloor"};
  return names;
}

std::optional<std::int64_t> count_vicon_lines(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  if (!skip_header(in)) return 0;
  std::int64_t n = 0;
  std::string line;
  while (n < kViconMaxCountedLines && std::getline(in, line))
    if (has_value(line)) ++n;
  return n;
}

std::optional<ViconTable> read_vicon_table(const std::filesystem::path& file, std::int64_t frames, std::string* error,
                                           std::size_t chunk_bytes) {
  auto fail = [error](std::string why) -> std::optional<ViconTable> {
    if (error) *error = std::move(why);
    return std::nullopt;
  };
  if (frames < 0 || frames > kViconMaxFrames)
    return fail("The motion-capture file holds " + std::to_string(frames) + " frames; at most " +
                std::to_string(kViconMaxFrames) + " can be read.");
  std::ifstream in(file, std::ios::binary);
  if (!in) return fail("Unable to open the motion-capture file " + file.string());
  ViconTable t;
  try {
    platform::assign_for_fill(t.data, static_cast<std::size_t>(frames) * kViconValuesPerFrame, 0.0f);
  } catch (const std::bad_alloc&) {
    return fail("Not enough memory for vicon_data");
  }
  t.frames = frames;
  if (!skip_header(in)) return t;
  // The rest is read a chunk at a time; each chunk's whole lines are read on several threads and
  // a cut line waits for the next chunk. A line longer than a chunk makes the chunk grow.
  const std::size_t chunk = std::max<std::size_t>(chunk_bytes, 1);
  std::vector<char> buf;
  std::size_t held = 0;  // bytes of a cut line carried over
  std::int64_t f = 0;
  while (f < frames) {
    if (buf.size() < held + chunk) buf.resize(held + chunk);
    in.read(buf.data() + held, static_cast<std::streamsize>(chunk));
    const std::size_t got = static_cast<std::size_t>(in.gcount()), total = held + got;
    const bool at_end = got < chunk;
    std::size_t upto = total;  // at the end, the last line counts without its line end
    if (!at_end) {
      const std::string_view text(buf.data(), total);
      const std::size_t nl = text.rfind('\n');
      if (nl == std::string_view::npos) {
        held = total;
        continue;
      }
      upto = nl + 1;
    }
    f = read_frame_lines(std::string_view(buf.data(), upto), t, f);
    std::memmove(buf.data(), buf.data() + upto, total - upto);
    held = total - upto;
    if (at_end) break;
  }
  return t;
}

ViconRanges vicon_scale_ranges(const ViconTable& t) {
  ViconRanges r;
  if (t.frames <= 0 || t.data.empty()) return r;
  for (int a = 0; a < 3; ++a) r.min[a] = r.max[a] = t.data[static_cast<std::size_t>(a)];
  const std::size_t n = t.data.size() / 3 * 3;
  for (std::size_t i = 0; i < n; i += 3)
    for (int a = 0; a < 3; ++a) {
      const float v = t.data[i + static_cast<std::size_t>(a)];
      r.min[a] = std::min(r.min[a], v);
      r.max[a] = std::max(r.max[a], v);
    }
  return r;
}

void draw_vicon_strip_every_segment(cv::Mat& image, const ViconTable& t, const ViconRanges& r,
                                    const ViconDrawSettings& s) {
  const int w = image.cols, h = image.rows;
  const int k = std::clamp(s.marker, 1, kViconMarkers) - 1;
  const double n = static_cast<double>(t.frames);
  for (std::int64_t j = 0; j + 1 < t.frames; ++j)
    for (int a = 0; a < 3; ++a) {
      if (!s.axes[a]) continue;
      const cv::Point p0(static_cast<int>(static_cast<double>(j) / n * w), y_full(t.at(j, k, a), r, a, h, s.full_offset));
      const cv::Point p1(static_cast<int>(static_cast<double>(j + 1) / n * w),
                         y_full(t.at(j + 1, k, a), r, a, h, s.full_offset));
      cv::line(image, p0, p1, axis_colour(a));
    }
}

void draw_vicon_trace(cv::Mat& image, const ViconTable& t, const ViconRanges& r, const ViconDrawSettings& s) {
  const int w = image.cols, h = image.rows;
  if (w <= 0 || h <= 0) return;
  const int k = std::clamp(s.marker, 1, kViconMarkers) - 1;
  // 1. The whole recording. With many more frames than columns, one vertical run per column
  // and one joining segment per pair of columns colour the very pixels of the every-segment
  // form (for one axis; where axes overlap the colour drawn last may differ).
  if (t.frames > 2 * static_cast<std::int64_t>(w)) {
    const double n = static_cast<double>(t.frames);
    const auto column_of = [n, w](std::int64_t j) { return static_cast<int>(static_cast<double>(j) / n * w); };
    // Column c holds frames [start[c], start[c + 1]): the first frame whose column reaches c,
    // found from an estimate by the same arithmetic the every-segment form uses.
    std::vector<std::int64_t> start(static_cast<std::size_t>(w) + 1, t.frames);
    for (int c = 0; c < w; ++c) {
      std::int64_t j = std::clamp<std::int64_t>(static_cast<std::int64_t>(std::ceil(c * n / w)), 0, t.frames);
      while (j > 0 && column_of(j - 1) >= c) --j;
      while (j < t.frames && column_of(j) < c) ++j;
      start[static_cast<std::size_t>(c)] = j;
    }
    struct Column {
      int first = 0, last = 0, lo = 0, hi = 0;
    };
    // Each column's first, last, lowest and highest y per axis, columns on several threads (a
    // frame's three values share a cache line, so the axes are read together).
    std::array<std::vector<Column>, 3> cols;
    for (auto& c : cols) c.resize(static_cast<std::size_t>(w));
    platform::parallel_ranges(0, w, 16, [&](std::int64_t c0, std::int64_t c1) {
      for (std::int64_t c = c0; c < c1; ++c) {
        const std::int64_t j0 = start[static_cast<std::size_t>(c)], j1 = start[static_cast<std::size_t>(c) + 1];
        for (std::int64_t j = j0; j < j1; ++j) {
          const float* frame = t.data.data() + static_cast<std::size_t>(j * kViconValuesPerFrame + 3 * k);
          for (int a = 0; a < 3; ++a) {
            if (!s.axes[a]) continue;
            const int y = y_full(frame[a], r, a, h, s.full_offset);
            Column& col = cols[static_cast<std::size_t>(a)][static_cast<std::size_t>(c)];
            if (j == j0) {
              col = Column{y, y, y, y};
            } else {
              col.last = y;
              col.lo = std::min(col.lo, y);
              col.hi = std::max(col.hi, y);
            }
          }
        }
      }
    });
    // Per axis, as the every-segment form draws them: each column's vertical run, and a segment
    // from its last value to the next column's first (empty columns have no frame and are passed).
    for (int a = 0; a < 3; ++a) {
      if (!s.axes[a]) continue;
      const auto& col = cols[static_cast<std::size_t>(a)];
      int prev = -1;
      for (int c = 0; c <= w; ++c) {
        if (c < w && start[static_cast<std::size_t>(c)] == start[static_cast<std::size_t>(c) + 1]) continue;
        if (prev >= 0) {
          const Column& p = col[static_cast<std::size_t>(prev)];
          cv::line(image, cv::Point(prev, p.lo), cv::Point(prev, p.hi), axis_colour(a));
          if (c < w)
            cv::line(image, cv::Point(prev, p.last), cv::Point(c, col[static_cast<std::size_t>(c)].first),
                     axis_colour(a));
        }
        prev = c;
      }
    }
  } else {
    draw_vicon_strip_every_segment(image, t, r, s);
  }

  // 2. The tag's traces over the matching events.
  if (s.linked && s.tag_span) {
    const auto [first, last] = *s.tag_span;
    const std::int64_t step = std::max<std::int64_t>(s.tag_step, 1);
    const double span = static_cast<double>(last - first + 1);
    const cv::Scalar colour(s.tag_colour[0], s.tag_colour[1], s.tag_colour[2]);
    for (int a = 0; a < 3; ++a) {
      const auto ch = s.tag_axes[a];
      if (!s.tag_axes_on[a] || ch.empty()) continue;
      const std::int64_t end = std::min<std::int64_t>(last, static_cast<std::int64_t>(ch.size()) - 1);
      auto y = [&](std::int64_t e) {
        return h - static_cast<int>(ch[static_cast<std::size_t>(e)] * s.tag_scale / 4096.0) - s.tag_offset;
      };
      for (std::int64_t e = first; e + step <= end; e += step) {
        const int x0 = static_cast<int>(static_cast<double>(e - first) / span * (w - 1));
        const int x1 = static_cast<int>(static_cast<double>(e + 1 - first) / span * (w - 1));
        cv::line(image, cv::Point(x0, y(e)), cv::Point(x1, y(e + step)), colour);
      }
    }
  }

  // 3. The zoomed frames of the marker.
  const std::int64_t left = std::clamp<std::int64_t>(s.left, 0, std::max<std::int64_t>(t.frames - 1, 0));
  const std::int64_t right = std::clamp<std::int64_t>(s.right, left, std::max<std::int64_t>(t.frames - 1, 0));
  const double divisor = (100.0 - std::clamp(s.trace_scale, 0, 99)) / 100.0;
  auto y_zoom = [&](std::int64_t f, int a) {
    return h - static_cast<int>(t.at(f, k, a) / divisor * 100.0 + s.sub_offset);
  };
  if (right > left)
    for (std::int64_t f = left; f < right; ++f)
      for (int a = 0; a < 3; ++a) {
        if (!s.axes[a]) continue;
        const double span = static_cast<double>(right - left);
        cv::line(image, cv::Point(static_cast<int>(static_cast<double>(f - left) / span * w), y_zoom(f, a)),
                 cv::Point(static_cast<int>(static_cast<double>(f + 1 - left) / span * w), y_zoom(f + 1, a)),
                 axis_colour(a));
      }

  // 4. The zoom marker on the strip.
  if (t.frames > 0) {
    double x0 = static_cast<double>(left) / static_cast<double>(t.frames) * w;
    double x1 = static_cast<double>(right) / static_cast<double>(t.frames) * w;
    bool draw = true;
    if (s.linked) {
      draw = s.frame_diff != 0;
      if (draw) {
        x0 = static_cast<double>(left - s.frame_start) / static_cast<double>(s.frame_diff) * w;
        x1 = static_cast<double>(right - s.frame_start) / static_cast<double>(s.frame_diff) * w;
      }
    }
    if (draw)
      cv::rectangle(image, cv::Point(static_cast<int>(x0), h), cv::Point(static_cast<int>(x1), h - 20), kGreen);
  }
  // The two white lines.
  for (const int x : {s.whiteline_left, s.whiteline_right})
    if (x >= 0 && x < w) cv::line(image, cv::Point(x, 0), cv::Point(x, h - 1), cv::Scalar(255, 255, 255));
}

std::optional<int> vicon_mouse_code(int flags) {
  constexpr int L = 1, R = 2, M = 4, C = 8, S = 16, A = 32;
  switch (flags & (L | R | M | C | S | A)) {
    case L: return 700;
    case R: return 701;
    case S | C | L: return 702;
    case S | C | R: return 703;
    case S | L: return 704;
    case S | R: return 705;
    case A | S | C | L: return 706;
    case A | L: return 707;
    default: return std::nullopt;
  }
}

ViconZoom vicon_zoom_centre(ViconZoom z, int x, int width, std::int64_t frames) {
  if (frames <= 0 || width <= 0) return {};
  const std::int64_t w = std::clamp<std::int64_t>(z.right - z.left + 1, 1, frames);
  const auto c = static_cast<std::int64_t>(static_cast<double>(std::clamp(x, 0, width - 1)) / width * static_cast<double>(frames));
  ViconZoom out{c - w / 2, c - w / 2 + w - 1};
  if (out.left < 0) out = {0, w - 1};
  if (out.right >= frames) out = {frames - w, frames - 1};
  return out;
}

ViconZoom vicon_zoom_between(ViconZoom z, int a, int b, int width) {
  if (width <= 0) return z;
  if (a > b) std::swap(a, b);
  a = std::clamp(a, 0, width);
  b = std::clamp(b, 0, width);
  const std::int64_t span = z.right - z.left;
  ViconZoom out{z.left + span * a / width, z.left + span * b / width};
  if (out.right <= out.left) out.right = std::min(out.left + 1, z.right);
  return out;
}

double vicon_sync_ratio(std::int64_t tag_diff, std::int64_t frame_diff, bool tag_just_set) {
  const bool ok = tag_just_set ? (frame_diff > 3 && tag_diff > 0) : (tag_diff > 3 && frame_diff > 0);
  return ok ? static_cast<double>(tag_diff) / static_cast<double>(frame_diff) : 0.0;
}

std::optional<ViconTagSpan> vicon_tag_events(std::int64_t tag_start, std::int64_t tag_diff, std::int64_t frame_start,
                                             std::int64_t frame_diff, std::int64_t left, std::int64_t right,
                                             std::int64_t events) {
  if (frame_diff == 0 || events <= 0) return std::nullopt;
  auto at = [&](std::int64_t f) {
    const double e = static_cast<double>(tag_start) +
                     static_cast<double>(tag_diff) * static_cast<double>(f - frame_start) / static_cast<double>(frame_diff);
    return static_cast<std::int64_t>(std::clamp(e, 0.0, static_cast<double>(events - 1)));
  };
  ViconTagSpan s{at(left), at(right)};
  if (s.last < s.first) std::swap(s.first, s.last);
  if (s.last == s.first) return std::nullopt;
  return s;
}

}  // namespace trevant
