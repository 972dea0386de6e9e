#include "gps/gps_export.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <charconv>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "app/app.h"
#include "app/mainloop_state.h"
#include "export/export_state.h"
#include "input/output_file.h"
#include "export/save_ops.h"
#include "gps/gps_state.h"
#include "gps/gps_sync_ops.h"
#include "gps/gps_sync_state.h"
#include "input/input_state.h"
#include "platform/parallel.h"
#include "platform/text.h"
#include "app/display_state.h"

namespace trevant {
namespace {

// Fixes formatted per part. Parts are taken in turn by every thread and written in order by
// whichever thread finds the next one done; a part's text waits in one of a ring of buffers, so
// at most a few parts per thread are held at once. A part's text (some 200 KB of KML) goes to
// the file in one write: pieces much smaller cost several times the bytes' own write.
constexpr std::int64_t kFixesPerPart = 8192;
constexpr std::int64_t kBuffersPerThread = 8;

// Formats fixes [0, count) and hands the text to `out` in order. `line(i, p)` writes fix i's line
// at p (room for `line_max` bytes, which its stores may use beyond the line) and returns its end.
// There is no step at which every thread waits for the others: while a thread that a busy
// machine has put aside holds the next part to write, the others format the parts after it
// until the ring is full.
template <class Line>
void format_lines(std::int64_t count, std::size_t line_max, const Line& line, const GpsTextSink& out) {
  const std::int64_t parts = (count + kFixesPerPart - 1) / kFixesPerPart;
  if (parts <= 0) return;
  const int threads = platform::max_worker_threads();
  const std::int64_t ring = std::min<std::int64_t>(parts, kBuffersPerThread * threads);
  struct Buffer {
    std::unique_ptr<char[]> bytes;  // grown by the parts that use it, never zero-filled
    std::size_t size = 0, capacity = 0;
    bool done = false;  // formatted, not yet written
    void grow(std::size_t room) {
      const std::size_t want = std::max(2 * capacity, size + std::max<std::size_t>(room, 64 * 1024));
      std::unique_ptr<char[]> more(new char[want]);
      if (size > 0) std::memcpy(more.get(), bytes.get(), size);
      bytes = std::move(more);
      capacity = want;
    }
  };
  std::vector<Buffer> buffers(static_cast<std::size_t>(ring));
  std::atomic<std::int64_t> next_part{0};
  std::mutex mutex;
  std::condition_variable freed;
  std::int64_t written = 0;  // parts handed to `out` (under the mutex, as are `done` and below)
  bool writing = false;
  bool failed = false;
  const auto buffer = [&](std::int64_t p) -> Buffer& { return buffers[static_cast<std::size_t>(p % ring)]; };
  const auto worker = [&] {
    try {
      for (std::int64_t p = next_part.fetch_add(1); p < parts; p = next_part.fetch_add(1)) {
        {
          std::unique_lock lock(mutex);
          freed.wait(lock, [&] { return failed || written > p - ring; });
          if (failed) return;
        }
        Buffer& b = buffer(p);
        // The part's lines, with the buffer's fields in registers (parts of other threads share
        // their cache lines).
        b.size = 0;
        char* at = b.bytes.get();
        char* room_end = at + b.capacity;
        for (std::int64_t i = p * kFixesPerPart, e = std::min(count, i + kFixesPerPart); i < e; ++i) {
          if (static_cast<std::size_t>(room_end - at) < line_max) {
            b.size = static_cast<std::size_t>(at - b.bytes.get());
            b.grow(line_max);
            at = b.bytes.get() + b.size;
            room_end = b.bytes.get() + b.capacity;
          }
          at = line(i, at);
        }
        b.size = static_cast<std::size_t>(at - b.bytes.get());
        std::unique_lock lock(mutex);
        b.done = true;
        if (writing) continue;  // the thread writing takes this part in its turn
        writing = true;
        while (!failed && written < parts && buffer(written).done) {
          Buffer& w = buffer(written);
          lock.unlock();
          out(std::string_view(w.bytes.get(), w.size));
          lock.lock();
          w.done = false;
          ++written;
          freed.notify_all();
        }
        writing = false;
      }
    } catch (...) {
      {
        std::lock_guard lock(mutex);
        failed = true;
      }
      freed.notify_all();
      throw;
    }
  };
  // One call per thread; each takes parts until none is left.
  platform::parallel_ranges(0, threads, 1, [&](std::int64_t b, std::int64_t e) {
    for (std::int64_t k = b; k < e; ++k) worker();
  });
}

std::string collect(const std::function<void(const GpsTextSink&)>& write) {
  std::string all;
  write([&all](std::string_view s) { all += s; });
  return all;
}

// The eight decimal digits of n < 10^8 as the bytes of a word, the first digit in the lowest
// byte (four-digit halves, then pairs, then single digits, all lanes at once).
std::uint64_t eight_digits(std::uint32_t n) {
  const std::uint64_t x = n / 10000 | static_cast<std::uint64_t>(n % 10000) << 32;
  const std::uint64_t hundreds = ((x * 10486) >> 20) & 0x0000007F0000007Full;
  const std::uint64_t y = hundreds | ((x - hundreds * 100) << 16);
  const std::uint64_t tens = ((y * 103) >> 10) & 0x000F000F000F000Full;
  return tens | ((y - tens * 10) << 8);
}

constexpr std::uint64_t kAsciiZeros = 0x3030303030303030ull;
static_assert(std::endian::native == std::endian::little);

// One CSV or KML line: three numbers of at most kSignificantChars and five integers of at most
// 12 characters with their separators.
constexpr std::size_t kLineChars = 3 * kSignificantChars + 5 * 12 + 16;
// One text-table line: the day (at most 20 characters), the record's 36 bytes, three numbers and
// the separators.
constexpr std::size_t kTextLineChars = 20 + 36 + 3 * kSignificantChars + 24;

char* int_chars(char* p, long long v) { return std::to_chars(p, p + 20, v).ptr; }

// At least two digits (0 to 99 with a leading zero).
char* two_digits(char* p, int v) {
  if (v < 0 || v > 99) return int_chars(p, v);
  *p++ = static_cast<char>('0' + v / 10);
  *p++ = static_cast<char>('0' + v % 10);
  return p;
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

namespace {

[[gnu::noinline]] char* general_chars(char* p, double v, int digits) {
  return std::to_chars(p, p + kSignificantChars, v, std::chars_format::general, std::clamp(digits, 1, 17)).ptr;
}

// significant_chars, inlined into the line formatters, where `digits` is a constant.
[[gnu::always_inline]] inline char* significant(char* p, double v, int digits) {
  // Powers of ten from 1e-5 to 1e9 (index k + 5): picks the decimal exponent of |v| in two steps.
  static constexpr double kPowers[] = {1e-5, 1e-4, 1e-3, 1e-2, 1e-1, 1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9};
  static constexpr double kPow10[] = {1e-1, 1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13};
  static constexpr std::uint64_t kIntPow10[] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000,
                                                1000000000, 10000000000ull};
  const auto general = [&] { return general_chars(p, v, digits); };
  const double a = std::fabs(v);
  // Fixed notation between 1e-4 and 10^digits; at most 9 digits, so that a * 10^d stays below
  // 1e9, where a double resolves far finer than the rounding margin below. NaN fails the test.
  if (!(digits >= 1 && digits <= 9 && a >= 1e-4 && a < 1e9)) return general();
  // The binary exponent gives the decimal one or one less (log10(2) ~ 78913 / 2^18); a is normal.
  const int e2 = static_cast<int>(std::bit_cast<std::uint64_t>(a) >> 52) - 1023;
  const int e_low = (e2 * 78913) >> 18;
  const int d_low = digits - 1 - e_low;  // decimals if the exponent is e_low
  if (d_low < 0 || d_low > 13) return general();
  // a scaled for either exponent (kPow10[k] = 10^(k - 1)) while the comparison picks one: it
  // stays off the path to the digits.
  const double x_if_low = a * kPow10[d_low + 1], x_if_up = a * kPow10[d_low];
  const bool up = a >= kPowers[e_low + 6];
  const int d = d_low - up;  // decimals
  if (d < 0) return general();
  const double x = up ? x_if_up : x_if_low;
  // x rounded to the nearest whole number: adding and taking away 2^52 leaves no fraction bits
  // (x < 2^52), in fewer steps than a conversion to an integer and back.
  const double r = (x + 0x1p52) - 0x1p52;
  const std::uint64_t m = static_cast<std::uint64_t>(static_cast<std::int64_t>(r));
  // Near a tie (x within 1e-6 of a half, where the two roundings may differ; |x - r| <= 0.5), or
  // an exponent one off (a power of ten that is not exact), or a carry into another digit (m not
  // of `digits` digits): the exact path.
  if (std::fabs(x - r) > 0.5 - 1e-6 || m - kIntPow10[digits - 1] >= kIntPow10[digits] - kIntPow10[digits - 1])
    return general();
  // The digits as the bytes of a word (the first in the lowest byte), a ninth one apart. They go
  // straight from registers to p in 8-byte stores that the caller's room covers; p moves on by
  // what counts, and zero bytes at the top of a word are trailing zeros.
  const auto m32 = static_cast<std::uint32_t>(m);
  const bool ninth = digits == 9;
  const char lead = static_cast<char>('0' + m32 / 100000000);
  const std::uint64_t w = ninth ? eight_digits(m32 % 100000000) : eight_digits(m32) >> (8 * (8 - digits));
  const auto put = [&p](std::uint64_t word, int count) {
    const std::uint64_t text = word + kAsciiZeros;
    std::memcpy(p, &text, 8);
    p += count;
  };
  // (The zero bytes counted without a sign: a signed count divided by 8 may become a division.)
  const auto put_trimmed = [&put](std::uint64_t word) {
    put(word, 8 - static_cast<int>(static_cast<unsigned>(std::countl_zero(word)) >> 3));
  };
  if (v < 0) *p++ = '-';
  int whole = digits - d;  // digits before the point (<= 0 for |v| < 1)
  if (whole > 0) {
    if (ninth) {
      *p++ = lead;
      --whole;
    }
    put(w, whole);
    const std::uint64_t decimals = whole == 8 ? 0 : w >> (8 * whole);
    if (decimals == 0) return p;
    *p++ = '.';
    put_trimmed(decimals);
    return p;
  }
  std::memcpy(p, "0.000", 5);  // |v| >= 1e-4: at most three zeros after the point
  p += 2 - whole;
  if (ninth) *p++ = lead;
  if (w != 0) put_trimmed(w);
  return p;
}

}  // namespace

char* significant_chars(char* p, double v, int digits) { return significant(p, v, digits); }

void append_significant(std::string& s, double v, int digits) {
  char b[kSignificantChars];
  s.append(b, significant_chars(b, v, digits));
}

std::string gps_text_table(const FixTable& t, std::int64_t count) {
  const std::int64_t n = std::min<std::int64_t>(held(t, count), static_cast<std::int64_t>(t.gps_array.size()));
  std::string all = kGpsTextHeader;
  format_lines(n, kTextLineChars, [&t](std::int64_t i, char* p) {
    const GpsRecord& r = t.gps_array[static_cast<std::size_t>(i)];
    const auto bytes = [&](int from, int to) {
      for (int b = from; b <= to; ++b) *p++ = static_cast<char>(r[static_cast<std::size_t>(b)]);
    };
    const auto general = [&p](double v) {
      const std::string g = platform::format_general(v, 15);
      const std::size_t k = std::min<std::size_t>(g.size(), kSignificantChars);
      std::memcpy(p, g.data(), k);
      p += k;
    };
    p = int_chars(p, static_cast<long long>(t.gps_long_lat_height[static_cast<std::size_t>(6 * i + 3)]));
    *p++ = ':';
    bytes(0, 1);
    *p++ = ':';
    bytes(2, 3);
    *p++ = ':';
    bytes(4, 5);
    *p++ = '\t';
    bytes(6, 7);
    *p++ = '.';
    bytes(8, 8);
    *p++ = '\t';
    bytes(9, 10);
    *p++ = '\t';
    bytes(11, 12);
    *p++ = '.';
    bytes(13, 16);
    *p++ = '\t';
    bytes(17, 17);
    *p++ = '\t';
    bytes(18, 20);
    *p++ = '\t';
    bytes(21, 22);
    *p++ = '.';
    bytes(23, 26);
    *p++ = '\t';
    bytes(27, 27);
    *p++ = '\t';
    bytes(28, 28);
    *p++ = '\t';
    bytes(29, 29);
    *p++ = '\t';
    bytes(30, 33);
    *p++ = '.';
    bytes(34, 34);
    *p++ = '\t';
    bytes(35, 35);
    *p++ = '\t';
    const double v = speed_km_s(t, i);
    general(t.gps_dist[static_cast<std::size_t>(i)] * 1000);
    *p++ = '\t';
    general(v * 1000);
    *p++ = '\t';
    general(v * 3600 / 1.607);
    *p++ = '\n';
    return p;
  }, [&all](std::string_view part) { all += part; });
  return all;
}

std::string gps_csv(const FixTable& t, std::int64_t count) {
  return collect([&](const GpsTextSink& out) { write_gps_csv(t, count, out); });
}

void write_gps_csv(const FixTable& t, std::int64_t count, const GpsTextSink& out) {
  out(kGpsCsvHeader);
  format_lines(held(t, count), kLineChars, [&t](std::int64_t i, char* p) {
    const double* f = &t.gps_long_lat_height[static_cast<std::size_t>(6 * i)];
    const std::int32_t sod = t.gps_accum_time[static_cast<std::size_t>(i)];
    // dd/mm/yyyy: day and month alike zero-filled to two digits.
    p = two_digits(p, static_cast<int>(f[3]));
    *p++ = '/';
    p = two_digits(p, static_cast<int>(f[4]));
    *p++ = '/';
    const int year = static_cast<int>(f[5]);
    if (year >= 0 && year < 1000)
      for (int z = year < 10 ? 3 : year < 100 ? 2 : 1; z > 0; --z) *p++ = '0';
    p = int_chars(p, year);
    *p++ = ',';
    p = two_digits(p, sod / 3600);
    *p++ = ':';
    p = two_digits(p, sod / 60 % 60);
    *p++ = ':';
    p = two_digits(p, sod % 60);
    *p++ = ',';
    p = significant(p, f[1], 8);
    *p++ = ',';
    p = significant(p, f[0], 8);
    *p++ = ',';
    p = significant(p, f[2], 8);
    *p++ = '\n';
    return p;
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
      n, kLineChars,
      [&t, raw](std::int64_t i, char* p) {
        double lon = t.longitude(i), lat = t.latitude(i), h = t.height(i);
        if (raw) {
          const GpsRecord& r = t.gps_array[static_cast<std::size_t>(i)];
          if ((r[17] != 'N' && r[17] != 'S') || (r[27] != 'E' && r[27] != 'W')) return p;
          const DecodedFix d = decode_gps_record(r);
          lon = d.longitude;
          lat = d.latitude;
          h = d.height;
        }
        p = significant(p, lon, 9);
        *p++ = ',';
        p = significant(p, lat, 9);
        *p++ = ',';
        p = significant(p, h, 9);
        *p++ = '\n';
        return p;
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
  const std::int64_t count = gps_export_count(t, app.io.number_GPS.text());
  if (count == 0) {
    app.dialogs.message(kGpsNothingToSave, "Save GPS");
    return;
  }
  if (t.source == GpsSource::Dr) {
    app.dialogs.message(kGpsDrNothingToSave, "Save GPS");
    return;
  }
  // The folder and the name: the outputs' while a card is loaded or a working directory is set
  // (a folder that does not exist then fails with its cause); before either, the box holds only
  // its first text, and the files go beside the GPS file, named after it.
  std::filesystem::path folder = output_folder(app);
  std::string name = app.display.split_filename.text();
  const std::string& box = app.io.textBox3.text();
  const bool folder_chosen = (!box.empty() && box != kFirstFolderText) ||
                             std::filesystem::path(app.io.textBox2.text()).parent_path().is_absolute();
  const std::filesystem::path source(app.gps.loaded_file);
  if (!folder_chosen) {
    if (!source.parent_path().is_absolute()) {
      app.dialogs.message(kGpsNoFolder, "Save GPS");
      return;
    }
    folder = source.parent_path();
  }
  if (name.empty() && source.has_stem()) name = source.stem().string();
  // The files are named by the shared rule with "GPS_" before the split's name.
  auto named = [&](const char* tag, const char* ext) {
    return output_file_name(folder.string(), "GPS_" + name, tag, app.display.split_counter.text(), ext);
  };
  const std::filesystem::path txt = named("_data_", ".txt"), csv = named("_data_", ".csv"),
                              kml = named("_data_", ".kml"), raw = named("_raw_", ".raw");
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
  // The files are one export: one question for any of them that exists, and on a failure every
  // file stays as it was.
  std::vector<std::filesystem::path> paths;
  for (const Out& o : outs) paths.push_back(o.path);
  if (!ask_overwrite_set(app, "Overwrite existing gps files? (" + txt.string() + ", txt, kml, raw)", paths)) return;
  OutputSet files;
  for (const Out& o : outs) {
    const bool binary = o.path == raw;
    if (binary) app.io.save_data_button.set_back_colour(kColourRed);
    OutputFile& file = files.add(o.path);
    if (file.ok()) o.write([&file](std::string_view part) { file.write(part); });
    if (binary) app.io.save_data_button.set_back_colour(platform::Colour{220, 220, 220});
  }
  if (!files.commit()) {
    report_output_failure(app, files.failed(), files.error(), true);
    return;
  }
  if (auto* confirms = app.controls.find_as<platform::CheckBox>("confirms"); confirms && confirms->checked())
    app.dialogs.message(kGpsFilesSaved);
  if (app.gps.gps_save_increment_suffix)
    app.display.split_counter.set_text(next_counter(app.display.split_counter.text()));
  app.dialogs.tray_balloon("", kFilesCreated);
  app.dialogs.tray_balloon("", kTrayRestoreText);
  // Where the files went, whichever button saved them.
  std::string saved = kFileSaved;
  for (std::size_t k = 0; k < paths.size(); ++k) saved += (k ? ", " : "") + paths[k].string();
  app.dialogs.status(saved);
  app.io.save_data_button.set_back_colour(platform::Colour{220, 220, 220});
}

void export_GPS_Click(App& app) {
  app.trace("export_GPS_Click");
  app.gps.gps_save_increment_suffix = true;
  export_gps_datafiles(app);
}

GpsFixRange gps_window_export_range(const GpsFixRange& loaded, const std::string& first, const std::string& last) {
  if (loaded.start <= 0 || loaded.stop < loaded.start) return {};
  const std::int64_t a = std::max<std::int64_t>(platform::parse_int64(first).value_or(loaded.start), loaded.start);
  const std::int64_t b = std::min<std::int64_t>(platform::parse_int64(last).value_or(loaded.stop), loaded.stop);
  if (b < a) return {};
  return {static_cast<std::int32_t>(a), static_cast<std::int32_t>(b)};
}

int gps_export_windows_Click(App& app) {
  app.trace("gps_export_windows_Click");
  GpsSyncState& s = app.gps.sync;
  if (!app.store.split_ready()) {
    app.dialogs.message(kGpsWindowsNoSplit);
    return 0;
  }
  const GpsFixRange r = gps_window_export_range(s.loaded, s.gps_window_range_start.text(), s.gps_window_range_stop.text());
  if (r.start <= 0) {
    app.dialogs.message(kGpsWindowsNoFixes);
    return 0;
  }
  // Each window is saved as the view; the range boxes of the save page are put back afterwards.
  ExportState& e = app.exporting;
  const bool split = e.save_split_cb.checked(), between = e.save_between_white_lines_cb.checked(),
             view = e.extremes_cb.checked();
  e.save_split_cb.set_checked(false);
  e.save_between_white_lines_cb.set_checked(false);
  e.extremes_cb.set_checked(true);
  int saved = 0;
  for (std::int32_t n = r.start; n <= r.stop; ++n) {
    s.gps_ptp_current.set_text(std::to_string(n));
    gps_ptp_display_data(app);
    // The view takes the window's ends from the sliders before the save reads it.
    app.display.Centre_bar_value = app.display.Centre_bar.value();
    run_step(app, app.mainloop.redraw_sequence, "update_slider_bar_checkboxes");
    if (save(app) != OutputOutcome::Created) break;
    ++saved;
  }
  e.save_split_cb.set_checked(split);
  e.save_between_white_lines_cb.set_checked(between);
  e.extremes_cb.set_checked(view);
  sync_save_params(app);
  app.console.write_line("GPS windows saved: " + std::to_string(saved) + " of " + std::to_string(std::int64_t{r.stop} - r.start + 1));
  return saved;
}

void connect_gps_export_handlers(App& app) {
  if (app.gps.export_handlers_connected) return;
  app.gps.export_handlers_connected = true;
  app.io.export_GPS.clicked.connect([&app] { export_GPS_Click(app); });
  app.gps.sync.gps_export_windows.clicked.connect([&app] { gps_export_windows_Click(app); });
}

}  // namespace trevant
