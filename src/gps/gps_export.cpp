#include "gps/gps_export.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <vector>

#include "app/app.h"
#include "export/output_file.h"
#include "platform/parallel.h"
#include "platform/text.h"

namespace trevant {
namespace {

// Fixes formatted per part; parts run on several threads, a batch at a time, and go out in order.
constexpr std::int64_t kFixesPerPart = 4096;

using LineFormat = std::function<void(std::int64_t, std::string&)>;

// Formats fixes [0, count) and hands the text to `out` in order. While the parts of one batch
// are formatted, the batch before goes out on one of the threads (two sets of part buffers take
// turns), so the writing overlaps the formatting.
void format_lines(std::int64_t count, const LineFormat& line, const GpsTextSink& out) {
  const std::int64_t parts = (count + kFixesPerPart - 1) / kFixesPerPart;
  if (parts <= 0) return;
  const std::int64_t batch = std::min<std::int64_t>(parts, 2 * platform::max_worker_threads());
  std::vector<std::string> buffers(static_cast<std::size_t>(2 * batch));
  const auto buffer = [&](std::int64_t p) -> std::string& {
    return buffers[static_cast<std::size_t>(p / batch % 2 * batch + p % batch)];
  };
  const auto format_part = [&](std::int64_t p) {
    std::string& s = buffer(p);
    s.clear();
    const std::int64_t end = std::min(count, (p + 1) * kFixesPerPart);
    for (std::int64_t i = p * kFixesPerPart; i < end; ++i) line(i, s);
  };
  const auto write_batch = [&](std::int64_t b0) {
    for (std::int64_t p = b0; p < std::min(parts, b0 + batch); ++p) out(buffer(p));
  };
  for (std::int64_t b0 = 0; b0 < parts; b0 += batch) {
    const std::int64_t b1 = std::min(parts, b0 + batch);
    // Index b1 stands for writing the previous batch.
    const std::int64_t last = b0 > 0 ? b1 + 1 : b1;
    platform::parallel_ranges(b0, last, 1, [&](std::int64_t b, std::int64_t e) {
      for (std::int64_t p = b; p < e; ++p) {
        if (p < b1) format_part(p);
        else write_batch(b0 - batch);
      }
    });
  }
  write_batch((parts - 1) / batch * batch);
}

std::string collect(const std::function<void(const GpsTextSink&)>& write) {
  std::string all;
  write([&all](std::string_view s) { all += s; });
  return all;
}

void two_digits(std::string& s, int v) {
  if (v < 0 || v > 99) {
    s += std::to_string(v);
    return;
  }
  s.push_back(static_cast<char>('0' + v / 10));
  s.push_back(static_cast<char>('0' + v % 10));
}

void append_int(std::string& s, long long v) {
  char b[24];
  const auto r = std::to_chars(b, b + sizeof b, v);
  s.append(b, r.ptr);
}

std::int64_t held(const FixTable& t, std::int64_t count) {
  std::int64_t n = std::clamp<std::int64_t>(count, 0, t.GPS_coords);
  return std::min<std::int64_t>(n, static_cast<std::int64_t>(t.gps_accum_time.size()));
}

// Speed in km/s from a fix to the next; 0 where the time difference is 0 or undefined.
double speed_km_s(const FixTable& t, std::int64_t i) {
  const std::int32_t dt = t.gps_time_diff[static_cast<std::size_t>(i)];
  if (dt == 0 || dt == kNoTimeDiff) return 0;
  return t.gps_dist[static_cast<std::size_t>(i)] / dt;
}

}  // namespace

void append_significant(std::string& s, double v, int digits) {
  static constexpr double kPow10[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13};
  static constexpr std::uint64_t kIntPow10[] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000,
                                                1000000000, 10000000000ull, 100000000000ull, 1000000000000ull,
                                                10000000000000ull};
  const double a = std::fabs(v);
  // Fixed notation between 1e-4 and 10^digits; at most 9 digits, so that a * 10^d stays below
  // 1e9, where a double resolves far finer than the rounding margin below.
  if (!(digits >= 1 && digits <= 9 && a >= 1e-4 && a < 1e9)) {
    s += platform::format_general(v, digits);
    return;
  }
  const int e = static_cast<int>(std::floor(std::log10(a)));
  const int d = digits - 1 - e;  // decimals
  if (d < 0 || d > 13) {
    s += platform::format_general(v, digits);
    return;
  }
  const double x = a * kPow10[d];
  const double whole = std::floor(x);
  const double frac = x - whole;
  std::uint64_t m = static_cast<std::uint64_t>(whole) + (frac > 0.5 ? 1 : 0);
  // Near a tie, or an exponent estimate one off, or a carry into another digit: the exact path.
  if (std::fabs(frac - 0.5) < 1e-6 || m >= kIntPow10[digits] || m < kIntPow10[digits - 1]) {
    s += platform::format_general(v, digits);
    return;
  }
  if (v < 0) s += '-';
  const std::uint64_t scale = kIntPow10[d];
  append_int(s, static_cast<long long>(m / scale));
  std::uint64_t f = m % scale;
  if (f == 0) return;
  int n = d;
  while (f % 10 == 0) {
    f /= 10;
    --n;
  }
  char b[16];
  for (int i = n - 1; i >= 0; --i) {
    b[i] = static_cast<char>('0' + f % 10);
    f /= 10;
  }
  s += '.';
  s.append(b, static_cast<std::size_t>(n));
}

std::string gps_text_table(const FixTable& t, std::int64_t count) {
  const std::int64_t n = std::min<std::int64_t>(held(t, count), static_cast<std::int64_t>(t.gps_array.size()));
  std::string all = kGpsTextHeader;
  format_lines(n, [&t](std::int64_t i, std::string& s) {
    const GpsRecord& r = t.gps_array[static_cast<std::size_t>(i)];
    auto bytes = [&](int from, int to) {
      for (int b = from; b <= to; ++b) s.push_back(static_cast<char>(r[static_cast<std::size_t>(b)]));
    };
    s += std::to_string(static_cast<long long>(t.gps_long_lat_height[static_cast<std::size_t>(6 * i + 3)]));
    s += ':';
    bytes(0, 1);
    s += ':';
    bytes(2, 3);
    s += ':';
    bytes(4, 5);
    s += '\t';
    bytes(6, 7);
    s += '.';
    bytes(8, 8);
    s += '\t';
    bytes(9, 10);
    s += '\t';
    bytes(11, 12);
    s += '.';
    bytes(13, 16);
    s += '\t';
    bytes(17, 17);
    s += '\t';
    bytes(18, 20);
    s += '\t';
    bytes(21, 22);
    s += '.';
    bytes(23, 26);
    s += '\t';
    bytes(27, 27);
    s += '\t';
    bytes(28, 28);
    s += '\t';
    bytes(29, 29);
    s += '\t';
    bytes(30, 33);
    s += '.';
    bytes(34, 34);
    s += '\t';
    bytes(35, 35);
    s += '\t';
    const double v = speed_km_s(t, i);
    s += platform::format_general(t.gps_dist[static_cast<std::size_t>(i)] * 1000, 15);
    s += '\t';
    s += platform::format_general(v * 1000, 15);
    s += '\t';
    s += platform::format_general(v * 3600 / 1.607, 15);
    s += '\n';
  }, [&all](std::string_view part) { all += part; });
  return all;
}

std::string gps_csv(const FixTable& t, std::int64_t count) {
  return collect([&](const GpsTextSink& out) { write_gps_csv(t, count, out); });
}

void write_gps_csv(const FixTable& t, std::int64_t count, const GpsTextSink& out) {
  out(kGpsCsvHeader);
  format_lines(held(t, count), [&t](std::int64_t i, std::string& s) {
    const double* f = &t.gps_long_lat_height[static_cast<std::size_t>(6 * i)];
    const std::int32_t sod = t.gps_accum_time[static_cast<std::size_t>(i)];
    two_digits(s, static_cast<int>(f[3]));
    s += '/';
    append_int(s, static_cast<int>(f[4]));
    s += '/';
    const int year = static_cast<int>(f[5]);
    if (year >= 0 && year < 1000) s.append(year < 10 ? "000" : year < 100 ? "00" : "0");
    append_int(s, year);
    s += ',';
    two_digits(s, sod / 3600);
    s += ':';
    two_digits(s, sod / 60 % 60);
    s += ':';
    two_digits(s, sod % 60);
    s += ',';
    append_significant(s, f[1], 8);
    s += ',';
    append_significant(s, f[0], 8);
    s += ',';
    append_significant(s, f[2], 8);
    s += '\n';
  }, out);
}

std::string gps_kml(const FixTable& t, std::int64_t count) {
  return collect([&](const GpsTextSink& out) { write_gps_kml(t, count, out); });
}

void write_gps_kml(const FixTable& t, std::int64_t count, const GpsTextSink& out) {
  static constexpr const char* kHead =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<kml xmlns=\"http://earth.google.com/kml/2.1\">\n<Document>\n<name>\n"
      "xxxxxxxxxxxxx\n</name>\n<Placemark id=\"plot\">\n<name>\nge_plot\n</name>\n<visibility>\n1\n</visibility>\n"
      "<description>\n<![CDATA[]]>\n</description>\n<Style>\n<LineStyle>\n<color>\nffffffff\n</color>\n<width>\n1.00\n"
      "</width>\n</LineStyle>\n</Style>\n<LineString id=\"poly_plot\">\n<extrude>0</extrude>\n<tessellate>1</tessellate>\n"
      "<altitudeMode>absolute</altitudeMode>\n<coordinates>\n";
  static constexpr const char* kTail = "</coordinates>\n</LineString>\n</Placemark>\n</Document>\n</kml>\n";
  const bool raw = t.source == GpsSource::Raw;
  std::int64_t n = held(t, count);
  if (raw) n = std::min<std::int64_t>(n, static_cast<std::int64_t>(t.gps_array.size()));
  out(kHead);
  format_lines(
      n,
      [&t, raw](std::int64_t i, std::string& s) {
        double lon = t.longitude(i), lat = t.latitude(i), h = t.height(i);
        if (raw) {
          const GpsRecord& r = t.gps_array[static_cast<std::size_t>(i)];
          if ((r[17] != 'N' && r[17] != 'S') || (r[27] != 'E' && r[27] != 'W')) return;
          const DecodedFix d = decode_gps_record(r);
          lon = d.longitude;
          lat = d.latitude;
          h = d.height;
        }
        append_significant(s, lon, 9);
        s += ',';
        append_significant(s, lat, 9);
        s += ',';
        append_significant(s, h, 9);
        s += '\n';
      },
      out);
  out(kTail);
}

std::string gps_raw_bytes(const FixTable& t, std::int64_t count) {
  const std::int64_t n = std::clamp<std::int64_t>(count, 0, static_cast<std::int64_t>(t.gps_array.size()));
  std::string s = "GS";
  const std::uint32_t c = static_cast<std::uint32_t>(n);
  for (int k = 0; k < 4; ++k) s.push_back(static_cast<char>((c >> (8 * k)) & 0xFF));
  s.reserve(6 + static_cast<std::size_t>(n) * kGpsRecordBytes);
  for (std::int64_t i = 0; i < n; ++i) {
    const GpsRecord& r = t.gps_array[static_cast<std::size_t>(i)];
    s.append(reinterpret_cast<const char*>(r.data()), r.size());
  }
  return s;
}

std::int64_t gps_export_count(const FixTable& t, const std::string& number_GPS) {
  const auto v = platform::parse_int64(number_GPS);
  return std::clamp<std::int64_t>(v.value_or(0), 0, t.GPS_coords);
}

void export_gps_datafiles(App& app) {
  app.trace("export_gps_datafiles");
  const FixTable& t = app.gps.table;
  // The files are named by the shared rule with "GPS_" before the split's name.
  auto named = [&app](const char* tag, const char* ext) {
    const std::filesystem::path p = output_path(app, OutputRequest{tag, ext});
    return p.parent_path() / ("GPS_" + p.filename().string());
  };
  const std::filesystem::path txt = named("_data_", ".txt"), csv = named("_data_", ".csv"),
                              kml = named("_data_", ".kml"), raw = named("_raw_", ".raw");
  std::error_code ec;
  if (std::filesystem::exists(txt, ec) &&
      !app.dialogs.yes_no("Overwrite existing gps files? (" + txt.string() + ", txt, kml, raw)", kOverwriteCaption))
    return;
  const std::int64_t count = gps_export_count(t, app.io.number_GPS.text());
  if (count == 0) return;
  const bool from_records = t.source == GpsSource::Raw;
  struct Out {
    std::filesystem::path path;
    std::function<void(const GpsTextSink&)> write;
  };
  std::vector<Out> outs;
  if (from_records) outs.push_back({txt, [&](const GpsTextSink& out) { out(gps_text_table(t, count)); }});
  outs.push_back({csv, [&](const GpsTextSink& out) { write_gps_csv(t, count, out); }});
  if (from_records) outs.push_back({raw, [&](const GpsTextSink& out) { out(gps_raw_bytes(t, count)); }});
  outs.push_back({kml, [&](const GpsTextSink& out) { write_gps_kml(t, count, out); }});
  for (const Out& o : outs) {
    const bool binary = o.path == raw;
    if (binary) app.io.save_data_button.set_back_colour(kColourRed);
    OutputFile file(o.path);
    if (file.ok()) o.write([&file](std::string_view part) { file.write(part); });
    const bool wrote = file.ok() && file.commit();
    if (binary) app.io.save_data_button.set_back_colour(platform::Colour{220, 220, 220});
    if (!wrote) {
      app.console.write_line("Cannot write " + o.path.string() + (file.error().empty() ? "" : ": " + file.error()));
      app.dialogs.message(std::string(kFileCreationError) + " " + o.path.string(), o.path.string(),
                          platform::MessageIcon::Error);
      return;
    }
  }
  if (auto* confirms = app.controls.find_as<platform::CheckBox>("confirms"); confirms && confirms->checked())
    app.dialogs.message(kGpsFilesSaved);
  if (app.gps.gps_save_increment_suffix)
    app.display.split_counter.set_text(next_counter(app.display.split_counter.text()));
  app.dialogs.tray_balloon("", kFilesCreated);
  app.dialogs.tray_balloon("", kTrayRestoreText);
  app.io.save_data_button.set_back_colour(platform::Colour{220, 220, 220});
}

void export_GPS_Click(App& app) {
  app.trace("export_GPS_Click");
  app.gps.gps_save_increment_suffix = true;
  export_gps_datafiles(app);
}

void connect_gps_export_handlers(App& app) {
  if (app.gps.export_handlers_connected) return;
  app.gps.export_handlers_connected = true;
  app.io.export_GPS.clicked.connect([&app] { export_GPS_Click(app); });
}

}  // namespace trevant
