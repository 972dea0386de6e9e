// SAS-style dated CSV files: dated series, one row per day, in which each value column carries
// its own date column. The first line names the columns; every other line holds pairs of fields,
// a date and then a value, separated by commas:
//
//   Date A,A,Date B,B
//   03/01/2022,12.5,2022-01-03,7
//
// A date is day/month/year (characters 0-1, 3-4, 6-9) when its fifth character is a digit, else
// year-month-day (0-3, 5-6, 8-9). A value is a number when every character is a digit or '.'
// (a minus sign included, anything else makes it not a number); a value that is not a number
// repeats the column's value of the line before (0 on the first line).
//
// The reader keeps, per data line and slot (the C columns, their day-to-day and their
// week-to-week differences), the date and value, and lays every slot onto one
// axis of working days, Monday to Friday, counted by `get_year_in_days` (`quillan_store_in_days`):
// a line sits at its own working day, weekend lines are left out, and a missing working day stays
// empty (0).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/control.h"

namespace trevant {

class App;

inline constexpr int kSasMaxSlots = 50;
inline constexpr int kSasMaxValueColumns = kSasMaxSlots / 3;  // 16
inline constexpr int kSasValuesPerEntry = 5;
// The widest span of working days a file may cover (about 3,800 years).
inline constexpr std::int64_t kSasMaxWorkingDays = 1000000;
// The working-day table may take this many bytes for each byte of the file, and this many
// whatever the file's size.
inline constexpr std::uint64_t kSasTableBytesPerFileByte = 64;
inline constexpr std::uint64_t kSasTableFloorBytes = 64ull << 20;
inline constexpr const char* kSasRefusedPrefix = "That SAS CSV file cannot be read: ";
inline constexpr const char* kSasTimeJump = "Time jump!";

// One slot of a SAS-style file: its name and the number of leading data lines that carry a date.
struct SAS_cols {
  std::string name;
  std::int32_t lines = 0;
};

// A date field as day, month and year; nothing when it is not a date.
struct SasDate {
  int day = 0, month = 0, year = 0;
};
std::optional<SasDate> parse_sas_date(std::string_view field);
// The value of a field when it is a number by the rule above.
std::optional<double> parse_sas_value(std::string_view field);

struct SasData {
  int value_columns = 0;             // C
  std::int64_t lines = 0;            // L, data lines
  std::array<SAS_cols, kSasMaxSlots> cols;  // `quillan_cols`
  int max_cols = 0;                  // `quillan_max_cols` = 3C
  std::vector<double> store;         // `quillan_store`: (l * 3C + s) * 5 + {day, month, year, value, spare}
  std::int64_t max_array_length = 0; // `quillan_max_array_length`
  std::vector<double> in_days;       // `quillan_store_in_days`: (s * length + w) * 5 + {number, value, day, month, year}
  int first_day = 0, last_day = 0;   // working-day numbers of the first and last dates
  std::int64_t values_not_numbers = 0;  // value fields that repeated the line before
  std::int64_t dates_not_dates = 0;     // non-empty date fields that are not dates
  std::int64_t lines_with_extra_fields = 0;
  std::vector<std::string> console;     // the reader's console lines, in order

  double at(std::int64_t line, int slot, int k) const {
    return store[static_cast<std::size_t>((line * max_cols + slot) * kSasValuesPerEntry + k)];
  }
  double day_at(int slot, std::int64_t w, int k) const {
    return in_days[static_cast<std::size_t>((slot * max_array_length + w) * kSasValuesPerEntry + k)];
  }
};

// Reads a whole file's text (LF or CRLF line ends). Lines after the last one that carries a date
// at the head of any column are left out (`lines` counts those kept). Nothing, with the reason in
// *error, for a file without value columns or dated lines, with more value columns than the
// slots hold, whose dates span more than kSasMaxWorkingDays working days or a working-day table
// beyond kSasTableBytesPerFileByte times the file's size (kSasTableFloorBytes at least), or whose
// stores would take more than memory_limit bytes.
std::optional<SasData> read_sas_csv(std::string_view text, std::string* error,
                                    std::uint64_t memory_limit = UINT64_MAX);

// ---- the application object ----

// How a slot is drawn on the trace image (`quillan_drawing_mode`, cycled 0 to 3 by Ctrl + Alt +
// left on the slot's row of the values overlay).
enum SasDrawingMode : int { kSasHidden = 0, kSasLine = 1, kSasPoints = 2, kSasBars = 3 };
const char* sas_drawing_mode_name(int mode);

// The values overlay's SAS table: these rows (the working days and dates at the white lines, the
// difference amplification) come first, then one row per slot.
inline constexpr int kSasOverlayHeaderRows = 4;

struct SasState {
  explicit SasState(platform::ControlRegistry& r);
  std::array<SAS_cols, kSasMaxSlots> quillan_cols;
  // The per-line store is the reader's own (SasData::store): only the working-day store is kept.
  std::vector<double> quillan_store_in_days;
  int quillan_max_cols = 0;
  std::int64_t quillan_max_array_length = 0;
  int quillan_first_day = 0;  // working-day number of the first working day of the axis
  // Per slot, how it is drawn (SasDrawingMode); a load draws the columns as read as lines and
  // hides their differences.
  std::array<int, kSasMaxSlots> quillan_drawing_mode{};
  // The daily and weekly differences are drawn about a zero line, magnified by this (1 or more;
  // Ctrl + Shift + wheel and Ctrl + Shift + Alt + wheel step it by 10).
  int quillan_diffs_amplitude_coeff = 1;
  platform::TextBox quillan_loading_progress_tb;

  // Whether working day w of the axis holds a value of slot s, and the value.
  bool has_day(int s, std::int64_t w) const;
  double value_at(int s, std::int64_t w) const;
};

// The date of working day number n (counted as get_year_in_days counts them).
SasDate sas_date_of_working_day(int n);

// Ctrl + Alt + left on row `overlay_row` of the values overlay: the slot of that row, when it is
// one, takes its next drawing mode (0, 1, 2, 3, 0, ...). True when a slot changed.
bool cycle_quillan_drawing_mode(App& app, int overlay_row);
// Ctrl + Shift (+ Alt) + wheel: the difference amplification moves by 10 per step, not below 1.
void step_quillan_diffs_amplitude(App& app, int direction);
// The loaded split's calendar channels (day, month, year; times 0) from the working-day axis:
// event i is working day first + i.
void fill_sas_day_calendar(App& app);

// The SAS branch of analyse_textfile. A refused file changes nothing.
bool analyse_sas_csv(App& app);
void install_sas_reader(App& app);

}  // namespace trevant
