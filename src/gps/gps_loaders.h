// The GPS loaders: each reads a file (or several) into a new fix table and a report, and
// touches nothing else. The caller puts the table in place only when it holds fixes, so a
// damaged or empty file leaves the loaded table as it was.
//
//   .raw   "GS", a little-endian int32 count N, N records of 36 bytes (gps_record.h)
//   CSV    date (d/m/y), time (h:m:s), latitude, longitude, height [, ground speed x 1000]
//   .bab   the CSV columns, then up to six environment columns (header names from the sixth)
//   DR     latitude, longitude and three more numbers per line; under a header naming X and Y,
//          longitude X and latitude Y by name. The program's own DR export in metres is refused.
//   .rug   minutes:seconds, three unread fields, latitude, longitude, six motion values
//
// Blank lines are skipped, and so is the first line that is not blank when it does not begin with a
// number (a digit or '-', after blanks and a '+'): the header. Every other line gives a fix or is
// counted as giving none, the first named ("line N: <its text>"; in a load of several files, after
// the file's name); lines that begin with text are counted apart too. A line with more fields than
// its format has (CSV 6, .bab 11, rugby 12), or than the header names where it names more, gives
// no fix either (a line written with decimal commas, "51,5,-3,9").
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "gps/fix_table.h"

namespace trevant {

inline constexpr const char* kGpsDateMessage =
    "There is a problem with the date column data; GPS data must be ordered in time. No line is permitted to have "
    "a date before the date of the line that preceeds it. Please verify format:    ";
inline constexpr const char* kGpsRawRefused = "That GPS .raw file cannot be read: ";

struct GpsLoadReport {
  // Set when the file was refused (nothing loaded): the reason, for a message box.
  std::string refused;
  // The first date-order problem of the load: the date message with the line and its number.
  std::string date_message;
  std::int64_t rejected_lines = 0;       // lines that gave no fix (every line but blank ones and the header)
  std::string first_rejected;            // the first of those: "line N: <its text>"
  std::int64_t bad_position_lines = 0;   // of those, lines whose latitude or longitude did not parse
                                         // or lies off the Earth (beyond +-90 or +-180 degrees; in
                                         // a .raw record also minutes of 60 or more)
  std::string first_bad_position;        // the first of those: "line N: <its text>" ("record N: ...")
  std::int64_t extra_field_lines = 0;    // lines split into more fields than the format has or the
                                         // header names (decimal commas): no fix
  std::string first_extra_fields;        // the first of those: "line N: <its text>"
  std::int64_t text_lines = 0;           // lines after the header that begin with text (no fix)
  std::string first_text_line;           // the first of those: "line N: <its text>"
  std::int64_t bad_value_lines = 0;      // DR: fixes with text in an extra column (read as 0)
  std::string first_bad_value;           // the first of those: "line N: <its text>"
  std::int64_t bad_height_lines = 0;     // fixes whose height did not parse (read as 0)
  std::int64_t bad_records = 0;          // .raw records with non-digits in their numeric fields
  std::vector<std::string> environ_names;  // .bab header: the names of the sixth column on
  std::vector<std::string> skipped_files;  // multi-file: files without data lines
  bool records = false;                    // .raw: the counts above are of records, not lines
};

// Called with the fixes (or lines) read so far every 10,000 fixes of a CSV or .bab file, 5,000
// lines of a dead-reckoning file and 2,000 fixes of a rugby file, so the window can show them.
using GpsProgress = std::function<void(std::int64_t)>;

// A latitude within +-90 and a longitude within +-180 degrees.
inline bool on_earth(double latitude, double longitude) {
  return latitude >= -90.0 && latitude <= 90.0 && longitude >= -180.0 && longitude <= 180.0;
}

struct GpsLoad {
  std::optional<FixTable> table;  // set when the file was read (it may hold no fix)
  GpsLoadReport report;
  bool loaded() const { return table && table->GPS_coords > 0; }
};

// Reads a GPS .raw file. The count is checked against the file's size before anything is read.
// Records whose position lies off the Earth give no fix (counted, the first named as a line is).
GpsLoad load_gps_raw_file(const std::filesystem::path& path);
// Builds the table from raw records (a .raw file's or a GPS tag's): decoding, the day counter,
// the time differences over midnight and the common tail.
FixTable fix_table_from_records(std::vector<GpsRecord> records, GpsLoadReport* report);
// GPS CSV (bab = false) or GPS environment file (bab = true).
GpsLoad load_gps_csv_file(const std::filesystem::path& path, bool bab, const GpsProgress& progress = {});
// The same from the file's text: the lines are parsed in parts on several threads, then the
// rules that depend on the lines before (date order, the separator switch) run over them in order.
// The multi-file loader reads each .bab file the same way.
GpsLoad load_gps_csv_text(std::string_view text, bool bab, const GpsProgress& progress = {});
// The same load one line after another: the reference that the load in parts must equal (for
// the tests).
GpsLoad load_gps_csv_text_line_by_line(std::string_view text, bool bab, const GpsProgress& progress = {});
// The columns a dead-reckoning CSV is read from. Files of other tools hold latitude, longitude and
// three more numbers per line; the program's own export starts with a header naming its columns
// (X longitude, Y latitude, Z altitude, then the time), and a first line naming "X" and "Y" makes
// the reader take those by name, the other columns in their order as the three more.
struct DrColumns {
  std::size_t latitude = 0, longitude = 1;
  std::vector<std::size_t> more{2, 3, 4};
  std::size_t fields = 6;  // fields a line is split into
};
DrColumns dr_columns(std::string_view text);
// The first line of the program's own DR export ("Export dead-reckoned track") in degrees, and in
// the view's metres display mode, where X and Y are metres east and north of the track's first
// event. A file in metres holds no positions; the reader refuses it with the message below (after
// the file's name) rather than place metres as degrees. Files in metres written before the metres
// header had the degrees header and their first event at 0, 0, 0.
inline constexpr std::string_view kDrExportColumns = "X,Y,Z,Hour,Minute,Second,Decimal,Day,Month,Year";
inline constexpr std::string_view kDrExportColumnsMetres =
    "X metres east,Y metres north,Z,Hour,Minute,Second,Decimal,Day,Month,Year";
inline constexpr const char* kDrMetresExportRefused =
    " is a dead-reckoned track written by \"Export dead-reckoned track\": its X and Y are metres east and north "
    "of the track's first point, not longitude and latitude, so it cannot be loaded as GPS positions. The loaded "
    "GPS data are kept. Export it with the view's row \"Positions in\" at degrees to read it back.";
// True for the program's own DR export in metres: its first line is kDrExportColumnsMetres, or
// kDrExportColumns with a first data line of X, Y and Z at 0 (spaces and line ends aside) and a
// later X beyond +-180 or Y beyond +-90 (metres no degrees can be). A degrees export whose start
// is 0, 0, 0 stays within those and reads as positions.
bool dr_export_in_metres(std::string_view text);
// True when the text's first line is kDrExportColumns or kDrExportColumnsMetres: the program's own
// DR export, in metres or degrees. Its lines hold no date or time columns, so a GPS CSV load would reject every one of
// them; that loader refuses it with the message below (after the file's name) instead.
bool dr_export_header(std::string_view text);
inline constexpr const char* kDrExportNotGpsRefused =
    " is a dead-reckoned track written by \"Export dead-reckoned track\", not a GPS file: its lines hold no date "
    "and time, so no line gives a fix. The loaded GPS data are kept. A track exported with \"Positions in\" at "
    "degrees is read by \"Preload DR data file\" before a tag file is chosen.";
// Dead-reckoning CSV.
GpsLoad load_dr_file(const std::filesystem::path& path, const GpsProgress& progress = {});

enum class MultiGpsKind { Bab, Rugby };
// Several .bab or .rug files into blocks of one table. `colour_seed` seeds the generator of
// the per-file colours. Files without data lines are skipped (and named in the report).
GpsLoad load_multi_gps_files(const std::vector<std::filesystem::path>& paths, MultiGpsKind kind,
                             std::uint32_t colour_seed, const GpsProgress& progress = {});

// "12:34.5" (minutes, ':', seconds with a fraction) in seconds; nothing when it does not parse.
std::optional<double> parse_rugby_clock(std::string_view field);

}  // namespace trevant
